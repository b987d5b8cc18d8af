// The names of a region's four data files in the package: "region_XX_kladr.csv"
// and likewise "_street", "_doma" and "_altnames".
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kladr {

// The four kinds in the order of the region's columns in regions.csv.
inline constexpr std::array<const char*, 4> kRegionFileKinds = {"kladr", "street", "doma", "altnames"};
inline constexpr int kRegionFileKindCount = 4;

struct RegionFileName {
  std::string region;  // the two-digit code XX
  int kind = 0;        // index into kRegionFileKinds
};

// The region and kind of a data file's name (below source/); nullopt for any
// other file.
inline std::optional<RegionFileName> ParseRegionFileName(std::string_view name) {
  constexpr std::string_view kPrefix = "region_", kSuffix = ".csv";
  if (name.size() <= kPrefix.size() + 3 + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix) ||
      name[kPrefix.size() + 2] != '_')
    return std::nullopt;
  const std::string_view kind = name.substr(kPrefix.size() + 3, name.size() - kPrefix.size() - 3 - kSuffix.size());
  for (int k = 0; k < kRegionFileKindCount; ++k) {
    if (kind == kRegionFileKinds[k]) return RegionFileName{std::string(name.substr(kPrefix.size(), 2)), k};
  }
  return std::nullopt;
}

}  // namespace kladr
