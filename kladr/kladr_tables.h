// The classifier's table set, its fields and code structure, and the table
// access every stage goes through (OpenKladrTable / GetField / CloseKladrTable).
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kladr/dbf_table.h"

namespace kladr {

enum class KladrTableId { kAltnames = 0, kDoma, kKladr, kSocrbase, kStreet };
inline constexpr int kKladrTableCount = 5;

// "ALTNAMES.DBF", "DOMA.DBF", "KLADR.DBF", "SOCRBASE.DBF", "STREET.DBF", in that order.
const char* TableFileName(KladrTableId id);
// The fields the system reads from a table, in the order the table check reads them.
const std::vector<std::string>& RequiredFields(KladrTableId id);

// Characters `first`..`last` (from 1) of a text; fewer when the text is shorter.
std::string_view CodePart(std::string_view code, size_t first, size_t last);
std::string_view RegionCodeOf(std::string_view code);   // characters 1-2
bool IsActualRegionRecord(std::string_view code);        // 3-13 == 11 zeros
bool IsNonActualRegionRecord(std::string_view code);     // 3-11 == 9 zeros, 12-13 != "00"
bool IsBelowRegionLevel(std::string_view code);          // 3-11 != 9 zeros

struct TKladrSocrBaseEntry {
  std::string Level;
  std::string ScName;
  std::string SocrName;
  std::string KodTSt;
};

// SocrName of the first entry whose ScName equals shortName byte for byte; empty otherwise.
std::string GetFullType(const std::vector<TKladrSocrBaseEntry>& entries, std::string_view shortName);

// Holder of KLDB, the one open table. Every open gets a fresh reader.
class KladrTableAccess {
 public:
  KladrTableAccess();
  ~KladrTableAccess();

  // Opens the table at fileName (folder part / file name), positioned on the
  // first record. Reader errors pass to the caller; afterwards no table is open.
  void OpenKladrTable(const std::filesystem::path& fileName);
  void CloseKladrTable();
  TDbf* KLDB() const { return kldb_.get(); }

  // Field value on the current record, CP866 converted to UTF-8. An unknown name
  // raises "Field not found : \"%s\"".
  std::string GetField(std::string_view fieldName) const;

 private:
  std::unique_ptr<TDbf> kldb_;
};

}  // namespace kladr
