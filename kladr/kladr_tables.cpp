#include "kladr/kladr_tables.h"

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
  return "";
}

const std::vector<std::string>& RequiredFields(KladrTableId id) {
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
  if (first < 1 || first > code.size() || last < first) return {};
  return code.substr(first - 1, last - first + 1);
}

std::string_view RegionCodeOf(std::string_view code) { return CodePart(code, 1, 2); }

bool IsActualRegionRecord(std::string_view code) { return CodePart(code, 3, 13) == kRegionRest; }

bool IsNonActualRegionRecord(std::string_view code) {
  return CodePart(code, 3, 11) == kRegionLevel && CodePart(code, 12, 13) != kActualVersion;
}

bool IsBelowRegionLevel(std::string_view code) { return CodePart(code, 3, 11) != kRegionLevel; }

std::string GetFullType(const std::vector<TKladrSocrBaseEntry>& entries, std::string_view shortName) {
  for (const TKladrSocrBaseEntry& entry : entries)
    if (entry.ScName == shortName) return entry.SocrName;
  return {};
}

KladrTableAccess::KladrTableAccess() = default;
KladrTableAccess::~KladrTableAccess() = default;

void KladrTableAccess::OpenKladrTable(const std::filesystem::path& fileName) {
  kldb_.reset();
  // Folder part: everything up to and including the last separator; the rest is the table name.
  const std::filesystem::path::string_type& full = fileName.native();
  const std::filesystem::path::string_type name = fileName.filename().native();
  auto reader = std::make_unique<TDbf>();
  reader->FilePath = std::filesystem::path(full.substr(0, full.size() - name.size()));
  reader->TableName = platform::PathToUtf8(std::filesystem::path(name));
  reader->Open();
  reader->First();
  kldb_ = std::move(reader);
}

void KladrTableAccess::CloseKladrTable() {
  if (kldb_) kldb_->Close();
  kldb_.reset();
}

std::string KladrTableAccess::GetField(std::string_view fieldName) const {
  if (!kldb_) throw KladrError("Field not found : \"" + std::string(fieldName) + "\"");
  return Cp866ToUtf8(kldb_->FieldBytes(kldb_->LookupField(fieldName)));
}

}  // namespace kladr
