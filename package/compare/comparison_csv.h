// A package comparison as CSV (kladr-pack --compare --format=csv): UTF-8, LF,
// ";" between fields, the header line then one line per region and kind that
// either package holds, unchanged ones too, regions in code order.
#pragma once

#include <string>

#include "package/compare/package_comparison.h"

namespace kladr {

inline constexpr char kComparisonCsvHeader[] = "region;kind;old;new;added;removed;changed";

std::string FormatComparisonCsv(const PackageComparison& comparison);

}  // namespace kladr
