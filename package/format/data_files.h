// The package's data files, below source/: the four files of each region, the
// summary lists and the log. The run writes them by this table, the package
// check and the comparison read them by it; the wizard's scripts hold the same
// list of region file kinds (package/templates/scripts/, checked by a test).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kladr/kladr_tables.h"

namespace kladr {

// How many fields the lines of one kind of data file have: the first
// `headLines` lines `headFields` each, every other line `bodyFields`.
struct DataFileShape {
  int headLines = 0;
  int headFields = 0;
  int bodyFields = 0;
  int FieldsOfLine(uint64_t lineIndex) const {
    return lineIndex < static_cast<uint64_t>(headLines) ? headFields : bodyFields;
  }
};

// One kind of a region's data files: "region_XX_<name>.csv", a line for each of
// the region's records of `table`, its fields `columns` in that order.
struct RegionFileKind {
  const char* name;
  KladrTableId table;
  std::span<const char* const> columns;
  // The columns (from 0) whose texts identify a record when two packages are
  // compared: `firstKey`..`lastKey`.
  int firstKey, lastKey;
  // kladr and street files exist for every region; doma and altnames files only
  // when the region has such records (regions.csv then gives the size 0).
  bool storedWhenEmpty;

  int ColumnCount() const { return static_cast<int>(columns.size()); }
  DataFileShape Shape() const { return {0, 0, ColumnCount()}; }
};

namespace region_file_columns {
inline constexpr const char* kKladr[] = {"name", "socr", "code", "index", "gninmb", "uno", "ocatd", "status"};
inline constexpr const char* kStreet[] = {"name", "socr", "code", "index", "gninmb", "uno", "ocatd"};
inline constexpr const char* kDoma[] = {"name", "korp", "socr", "code", "index", "gninmb", "uno", "ocatd"};
inline constexpr const char* kAltnames[] = {"oldcode", "newcode", "level"};
}  // namespace region_file_columns

// In the order of the regions' size columns in regions.csv, which is also the
// order the run writes a region's files in.
inline constexpr int kRegionFileKindCount = 4;
inline constexpr std::array<RegionFileKind, kRegionFileKindCount> kRegionFileKinds = {{
    {"kladr", KladrTableId::kKladr, region_file_columns::kKladr, 2, 2, true},
    {"street", KladrTableId::kStreet, region_file_columns::kStreet, 2, 2, true},
    {"doma", KladrTableId::kDoma, region_file_columns::kDoma, 3, 3, false},
    {"altnames", KladrTableId::kAltnames, region_file_columns::kAltnames, 0, 1, false},
}};

// "region_" + XX + "_" + kind's name + ".csv".
std::string RegionFileName(std::string_view region, int kind);

struct RegionFileOfName {
  std::string region;  // the two-digit code XX
  int kind = 0;        // index into kRegionFileKinds
};
// The region and kind of a data file's name (below source/); nullopt for any
// other file.
std::optional<RegionFileOfName> ParseRegionFileName(std::string_view name);

// The package's other data files, in the order the run stores them.
struct ListFile {
  const char* name;
  DataFileShape shape;
  bool required;  // every complete package holds it
};
inline constexpr char kRegionsFile[] = "regions.csv";
inline constexpr char kDeletedRegionsFile[] = "deleted_regions.csv";
inline constexpr char kSocrBaseFile[] = "socrbase.csv";
inline constexpr char kLocationsFile[] = "sale_standard_loc.csv";
inline constexpr char kFullLocationsFile[] = "sale_standard_loc_full.csv";
inline constexpr char kLogFile[] = "log.txt";

// regions.csv: the update time, the module version and two messages, one field
// each, then a line per region: its code, the eight fields of its KLADR record
// and the sizes of its four files (kRegionFileKinds' order).
inline constexpr size_t kRegionsHeadLines = 4;
inline constexpr size_t kRegionLineFields = 13;
inline constexpr size_t kRegionSizeColumn = 9;  // the kladr file's size; the others follow
static_assert(kRegionSizeColumn + kRegionFileKindCount == kRegionLineFields);

// log.txt is no CSV file: it has no shape, and stands last in the package.
inline constexpr std::array<ListFile, 6> kListFiles = {{
    {kRegionsFile, {kRegionsHeadLines, 1, kRegionLineFields}, true},
    {kDeletedRegionsFile, {0, 0, 9}, false},  // only when there are non-actual regions
    {kSocrBaseFile, {0, 0, 4}, true},
    {kLocationsFile, {1, 1, 5}, true},
    {kFullLocationsFile, {1, 1, 5}, true},
    {kLogFile, {}, true},
}};

}  // namespace kladr
