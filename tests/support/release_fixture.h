// Small classifier releases for tests: the five tables of KLADR 4.0 written
// from rows of UTF-8 texts, stored in CP866 as the real tables are.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kladr::test {

struct KladrRow {
  std::string name, socr, code, index, gninmb, uno, ocatd, status;
  bool deleted = false;
};
struct StreetRow {
  std::string name, socr, code, index, gninmb, uno, ocatd;
  bool deleted = false;
};
struct DomaRow {
  std::string name, korp, socr, code, index, gninmb, uno, ocatd;
  bool deleted = false;
};
struct AltnamesRow {
  std::string oldcode, newcode, level;
  bool deleted = false;
};
struct SocrbaseRow {
  std::string level, scname, socrname, kod_t_st;
};

struct ReleaseFixture {
  std::vector<KladrRow> kladr;
  std::vector<StreetRow> street;
  std::vector<DomaRow> doma;
  std::vector<AltnamesRow> altnames;
  std::vector<SocrbaseRow> socrbase;

  // Writes ALTNAMES.DBF, DOMA.DBF, KLADR.DBF, SOCRBASE.DBF and STREET.DBF.
  void Write(const std::filesystem::path& folder) const;
};

// UTF-8 to CP866 for every character CP866 has (box drawing, √, ■ included);
// throws for any other.
std::string ToCp866(const std::string& utf8);

// A region record and a record below it, the common case of fixtures.
KladrRow RegionRow(const std::string& code2, const std::string& name, const std::string& socr);

}  // namespace kladr::test
