/*
 * Holds the fixed facts about the five tables: their standard file names, the fields each one must
 * have, and how a record's code splits into parts by character positions counted from 1.
 * TableOfFileName and TablePaths::InFolder both loop over kKladrTableCount ids and call
 * TableFileName. The enum, the name switch and the count therefore have to agree. FieldText joins
 * field lookup, FieldBytes and the CP866 conversion for the per-record reads the stages make.
 */
#include "kladr/kladr_tables.h"

#include <algorithm>

#include "base/error.h"
#include "base/platform.h"
#include "kladr/cp866.h"

namespace kladr {
namespace {

constexpr std::string_view kRegionRest = "00000000000";   // characters 3-13 of an actual region
constexpr std::string_view kRegionLevel = "000000000";    // characters 3-11 of any region record
constexpr std::string_view kActualVersion = "00";         // characters 12-13 of a current object

}  // namespace

const char* TableFileName(KladrTableId id) {
  switch (id) {
    case KladrTableId::kAltnames: return "ALTNAMES.DBF";
    case KladrTableId::kDoma: return "DOMA.DBF";
    case KladrTableId::kKladr: return "KLADR.DBF";
    case KladrTableId::kSocrbase: return "SOCRBASE.DBF";
    case KladrTableId::kStreet: return "STREET.DBF";
  }
  // Reached only for a value outside the enum, which gets an empty name.
  return "";
}

bool IsDbfFileName(std::string_view fileName) {
  if (fileName.size() < 5) return false;
  const std::string_view ext = fileName.substr(fileName.size() - 4);
  // OR-ing with 0x20 folds ASCII upper case to lower: 'F' (0x46) becomes 'f' (0x66). The size test
  // asks for at least one character before ".dbf".
  return ext[0] == '.' && (ext[1] | 0x20) == 'd' && (ext[2] | 0x20) == 'b' && (ext[3] | 0x20) == 'f';
}

std::optional<KladrTableId> TableOfFileName(std::string_view fileName) {
  for (int i = 0; i < kKladrTableCount; ++i) {
    const auto id = static_cast<KladrTableId>(i);
    const std::string_view standard = TableFileName(id);
    // Only the candidate is folded, since the standard names are already upper case. "Kladr.dbf"
    // matches KLADR.DBF, while a name with a trailing blank does not.
    if (fileName.size() == standard.size() &&
        std::equal(fileName.begin(), fileName.end(), standard.begin(), [](char a, char b) {
          return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
        }))
      return id;
  }
  return std::nullopt;
}

const std::vector<std::string>& RequiredFields(KladrTableId id) {
  // The names are lower case. LookupField compares them ignoring ASCII case against the
  // upper-cased names stored in the fields.
  static const std::vector<std::string> kAltnames = {"oldcode", "newcode", "level"};
  static const std::vector<std::string> kDoma = {"name", "korp", "socr", "code", "index", "gninmb", "uno", "ocatd"};
  static const std::vector<std::string> kKladr = {"name", "socr", "code", "index", "gninmb", "uno", "ocatd", "status"};
  static const std::vector<std::string> kSocrbase = {"level", "scname", "socrname", "kod_t_st"};
  static const std::vector<std::string> kStreet = {"name", "socr", "code", "index", "gninmb", "uno", "ocatd"};
  switch (id) {
    case KladrTableId::kAltnames: return kAltnames;
    case KladrTableId::kDoma: return kDoma;
    case KladrTableId::kKladr: return kKladr;
    case KladrTableId::kSocrbase: return kSocrbase;
    case KladrTableId::kStreet: return kStreet;
  }
  static const std::vector<std::string> kNone;
  return kNone;
}

std::string_view CodePart(std::string_view code, size_t first, size_t last) {
  // A request out of range gives an empty view instead of throwing, and substr clips a range that
  // runs past the end. For a 13-character code, parts 3 to 13 are its last 11 characters. For a
  // 10-character code, the same request gives only characters 3 to 10.
  if (first < 1 || first > code.size() || last < first) return {};
  return code.substr(first - 1, last - first + 1);
}

std::string_view RegionCodeOf(std::string_view code) { return CodePart(code, 1, 2); }

bool IsActualRegionRecord(std::string_view code) { return CodePart(code, 3, 13) == kRegionRest; }

bool IsNonActualRegionRecord(std::string_view code) {
  // A code shorter than 12 characters has an empty part 12-13, which differs from "00". Such a
  // code counts here whenever characters 3 to 11 are nine zeros.
  return CodePart(code, 3, 11) == kRegionLevel && CodePart(code, 12, 13) != kActualVersion;
}

// A code shorter than 3 characters gives an empty part, which differs from nine zeros and so
// counts as below region level.
bool IsBelowRegionLevel(std::string_view code) { return CodePart(code, 3, 11) != kRegionLevel; }

std::string FullTypeName(const std::vector<SocrBaseEntry>& entries, std::string_view shortName) {
  // A linear scan: when short names repeat, the first entry in the list wins.
  for (const SocrBaseEntry& entry : entries)
    if (entry.scName == shortName) return entry.socrName;
  return {};
}

TablePaths TablePaths::InFolder(std::string_view folder) {
  TablePaths paths;
  for (int i = 0; i < kKladrTableCount; ++i) {
    const auto id = static_cast<KladrTableId>(i);
    paths[id] = platform::PathFromUtf8(platform::PathInFolder(folder, TableFileName(id)));
  }
  return paths;
}

std::string FieldText(const DbfTable& table, std::string_view fieldName) {
  // The view from FieldBytes is converted into a new string, so the result outlives the next
  // cursor move.
  return Cp866ToUtf8(table.FieldBytes(table.LookupField(fieldName)));
}

}  // namespace kladr
