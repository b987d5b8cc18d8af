// The alarms of a package comparison: what makes a new release suspect
// however well it converted and verified.
#pragma once

#include <string>
#include <vector>

#include "package/compare/package_comparison.h"

namespace kladr {

inline constexpr double kDefaultMaxDropPercent = 20;

enum class ComparisonAlarmKind {
  kNotNewer,        // the new update moment is not later than the old one
  kRegionVanished,  // listed in the old regions.csv, not in the new one
  kKindEmptied,     // a kind of a region had records and has none
  kRecordsDropped,  // a kind of a region lost more than the allowed share
};

struct ComparisonAlarm {
  ComparisonAlarmKind kind;
  std::string region;  // empty for the packages' moments
  int fileKind = -1;   // index into kRegionFileKinds; -1 for a vanished region or the moments
  std::string text;   // one line, in the log's language
};

// First a new package that is not newer than the old one (the sites that
// loaded the old one will not offer it); then in region code order, a
// region's kinds in file order. A vanished region gives its one alarm and no
// other.
std::vector<ComparisonAlarm> FindComparisonAlarms(const PackageComparison& comparison, double maxDropPercent);

}  // namespace kladr
