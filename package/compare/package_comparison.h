// What changed from one package to the next (kladr-pack --compare), region by
// region and kind by kind. Both packages are read at once, in step, so that
// the keys of only about one region's file pair are held at a time.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "package/format/data_files.h"
#include "package/compare/record_key_table.h"

namespace kladr {

// One kind of a region's files (kladr, street, doma, altnames).
struct KindComparison {
  bool inOld = false, inNew = false;  // the package holds the file
  uint64_t oldRecords = 0, newRecords = 0;
  RecordDifference difference;
  bool Held() const { return inOld || inNew; }
  bool Changed() const { return difference.added || difference.removed || difference.changed; }
};

struct RegionComparison {
  std::string code;  // two digits
  // "Name Socr" from regions.csv (UTF-8); empty where the region is not listed.
  std::string oldName, newName;
  bool inOldList = false, inNewList = false;  // a line in regions.csv
  std::array<KindComparison, kRegionFileKindCount> kinds;
  bool Changed() const;
};

struct PackageComparison {
  // The update moments of regions.csv (Unix seconds), when line 1 holds one.
  std::optional<int64_t> oldMoment, newMoment;
  std::vector<RegionComparison> regions;  // every region either package has, in code order
};

// Compares the packages. A package that cannot be read, or whose data files
// are damaged, raises KladrError (kInput) with one message per problem, each
// starting with the package's file name. `progress` gets the compressed bytes
// read from both files and their total size.
PackageComparison ComparePackages(const std::filesystem::path& older, const std::filesystem::path& newer,
                                  const std::function<void(uint64_t, uint64_t)>& progress = {});

}  // namespace kladr
