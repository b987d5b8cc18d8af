// The classifier's table set, its fields and code structure, and the table
// field texts every stage reads.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kladr/dbf_table.h"

namespace kladr {

enum class KladrTableId { kAltnames = 0, kDoma, kKladr, kSocrbase, kStreet };
inline constexpr int kKladrTableCount = 5;

// "ALTNAMES.DBF", "DOMA.DBF", "KLADR.DBF", "SOCRBASE.DBF", "STREET.DBF", in that order.
const char* TableFileName(KladrTableId id);
// The table whose file name this is, in any case ("kladr.dbf" is KLADR.DBF).
std::optional<KladrTableId> TableOfFileName(std::string_view fileName);
// A dBase table's file name: one that ends in ".DBF" in any case.
bool IsDbfFileName(std::string_view fileName);
// The fields the system reads from a table, in the order the table check reads them.
const std::vector<std::string>& RequiredFields(KladrTableId id);

// Characters `first`..`last` (from 1) of a text; fewer when the text is shorter.
std::string_view CodePart(std::string_view code, size_t first, size_t last);
std::string_view RegionCodeOf(std::string_view code);   // characters 1-2
bool IsActualRegionRecord(std::string_view code);        // 3-13 == 11 zeros
bool IsNonActualRegionRecord(std::string_view code);     // 3-11 == 9 zeros, 12-13 != "00"
bool IsBelowRegionLevel(std::string_view code);          // 3-11 != 9 zeros

// One object type of SOCRBASE.DBF.
struct SocrBaseEntry {
  std::string level;
  std::string scName;
  std::string socrName;
  std::string kodTSt;
};

// socrName of the first entry whose scName equals shortName byte for byte; empty otherwise.
std::string FullTypeName(const std::vector<SocrBaseEntry>& entries, std::string_view shortName);

// The paths of the five tables of one release, by table.
class TablePaths {
 public:
  // The table files in `folder` (UTF-8, as typed: one separator is added, none removed).
  static TablePaths InFolder(std::string_view folder);

  const std::filesystem::path& operator[](KladrTableId id) const { return paths_[static_cast<size_t>(id)]; }
  std::filesystem::path& operator[](KladrTableId id) { return paths_[static_cast<size_t>(id)]; }

 private:
  std::array<std::filesystem::path, kKladrTableCount> paths_;
};

// Text of a field on the table's current record, CP866 converted to UTF-8. An
// unknown name raises KladrError (kTable) "Field not found : \"%s\"".
std::string FieldText(const DbfTable& table, std::string_view fieldName);

}  // namespace kladr
