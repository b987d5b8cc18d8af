// A package comparison as the operator reads it (kladr-pack --compare, the
// default format), in Russian like the log: the alarms first, the two update
// moments, the regions added and vanished, a table per changed region with a
// line per changed kind, the totals, and the unchanged regions in one line.
#pragma once

#include <string>
#include <vector>

#include "package/compare/comparison_alarms.h"
#include "package/compare/package_comparison.h"

namespace kladr {

std::string FormatComparisonText(const PackageComparison& comparison, const std::vector<ComparisonAlarm>& alarms);

}  // namespace kladr
