#include "package/compare/comparison_csv.h"

namespace kladr {
namespace {

// Region codes are two digits in any package the program writes; a stranger
// one is quoted so that the line keeps its fields.
std::string Field(const std::string& text) {
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

std::string FormatComparisonCsv(const PackageComparison& comparison) {
  std::string out = std::string(kComparisonCsvHeader) + "\n";
  for (const RegionComparison& region : comparison.regions) {
    for (int k = 0; k < kRegionFileKindCount; ++k) {
      const KindComparison& kind = region.kinds[k];
      if (!kind.Held()) continue;
      out += Field(region.code) + ";" + kRegionFileKinds[k].name + ";" + std::to_string(kind.oldRecords) + ";" +
             std::to_string(kind.newRecords) + ";" + std::to_string(kind.difference.added) + ";" +
             std::to_string(kind.difference.removed) + ";" + std::to_string(kind.difference.changed) + "\n";
    }
  }
  return out;
}

}  // namespace kladr
