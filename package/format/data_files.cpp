/*
 * Builds and parses region data file names of the form region_XX_<kind>.csv, with the kind looked
 * up by name in kRegionFileKinds.
 */
#include "package/format/data_files.h"

namespace kladr {
namespace {

constexpr std::string_view kRegionFilePrefix = "region_", kRegionFileSuffix = ".csv";

}  // namespace

std::string RegionFileName(std::string_view region, int kind) {
  std::string name(kRegionFilePrefix);
  name.append(region).append("_").append(kRegionFileKinds[kind].name).append(kRegionFileSuffix);
  return name;
}

std::optional<RegionFileOfName> ParseRegionFileName(std::string_view name) {
  constexpr std::string_view kPrefix = kRegionFilePrefix, kSuffix = kRegionFileSuffix;
  // The length test leaves room for a non-empty kind. For "region_77_doma.csv" (18 bytes), the '_'
  // sits at index 9, the region is "77" and the kind is "doma", index 2.
  if (name.size() <= kPrefix.size() + 3 + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix) ||
      name[kPrefix.size() + 2] != '_')
    return std::nullopt;
  const std::string_view kind = name.substr(kPrefix.size() + 3, name.size() - kPrefix.size() - 3 - kSuffix.size());
  for (int k = 0; k < kRegionFileKindCount; ++k) {
    if (kind == kRegionFileKinds[k].name) return RegionFileOfName{std::string(name.substr(kPrefix.size(), 2)), k};
  }
  return std::nullopt;
}

}  // namespace kladr
