/*
 * Writes a fixture release as five DBF tables. Each table is described as a list of fixed-width
 * character fields. Every row's UTF-8 values are converted to CP866 through ToCp866 and handed to
 * WriteDbf together with the row's deleted flag. ToCp866 inverts Cp866ToUtf8 over the bytes 0x80
 * to 0xFF, so it accepts exactly the characters those bytes decode to, plus ASCII, and throws for
 * anything else.
 */
#include "tests/support/release_fixture.h"

#include <map>
#include <stdexcept>

#include "kladr/cp866.h"
#include "tests/support/dbf_writer.h"

namespace kladr::test {
namespace {

DbfTableSpec TableSpec(const std::vector<std::pair<const char*, int>>& fields) {
  DbfTableSpec spec;
  // Every field gets type 'C' and 0 decimals. Only the name and width vary.
  for (const auto& [name, width] : fields) spec.fields.push_back({name, 'C', width, 0});
  return spec;
}

void AddRecord(DbfTableSpec& spec, const std::vector<std::string>& utf8Values, bool deleted) {
  DbfRecordSpec record;
  // Values are taken in the order of the table's fields, and their count is not checked here.
  for (const std::string& value : utf8Values) record.values.push_back(ToCp866(value));
  record.deleted = deleted;
  spec.records.push_back(std::move(record));
}

}  // namespace

std::string ToCp866(const std::string& utf8) {
  // The map is built once, on first use, by decoding each byte from 0x80 to 0xFF and mapping the
  // UTF-8 text back to that byte. If two bytes decode to the same text, the later byte wins.
  static const std::map<std::string, char> reverse = [] {
    std::map<std::string, char> m;
    for (int b = 0x80; b <= 0xFF; ++b) m[Cp866ToUtf8(std::string(1, static_cast<char>(b)))] = static_cast<char>(b);
    return m;
  }();
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // ASCII bytes are copied unchanged.
    if (lead < 0x80) {
      out += utf8[i++];
      continue;
    }
    // The sequence length comes from the lead byte: 0xF0 and above gives 4, 0xE0 and above gives
    // 3, and anything else gives 2. Cyrillic "А" (D0 90) therefore takes 2 bytes.
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const auto found = reverse.find(utf8.substr(i, length));
    // Any sequence missing from the map throws, including one cut short at the end of the text,
    // where substr returns fewer bytes.
    if (found == reverse.end()) throw std::invalid_argument("no CP866 code for a character of " + utf8);
    out += found->second;
    i += length;
  }
  return out;
}

KladrRow RegionRow(const std::string& code2, const std::string& name, const std::string& socr) {
  // For code2 "77" this gives CODE "7700000000000" (13 chars, filling the CODE field) and OCATD
  // "77000000000" (11 chars). INDEX, GNINMB and UNO are empty, and STATUS is "0".
  return {name, socr, code2 + "00000000000", "", "", "", code2 + "000000000", "0"};
}

void ReleaseFixture::Write(const std::filesystem::path& folder) const {
  // The field order must match the order of values passed to AddRecord just below, because values
  // are matched to fields by position.
  DbfTableSpec k = TableSpec({{"NAME", 60}, {"SOCR", 10}, {"CODE", 13}, {"INDEX", 6}, {"GNINMB", 4},
                              {"UNO", 4}, {"OCATD", 11}, {"STATUS", 1}});
  for (const KladrRow& r : kladr)
    AddRecord(k, {r.name, r.socr, r.code, r.index, r.gninmb, r.uno, r.ocatd, r.status}, r.deleted);
  WriteDbf(folder / "KLADR.DBF", k);

  DbfTableSpec s = TableSpec(
      {{"NAME", 60}, {"SOCR", 10}, {"CODE", 17}, {"INDEX", 6}, {"GNINMB", 4}, {"UNO", 4}, {"OCATD", 11}});
  for (const StreetRow& r : street)
    AddRecord(s, {r.name, r.socr, r.code, r.index, r.gninmb, r.uno, r.ocatd}, r.deleted);
  WriteDbf(folder / "STREET.DBF", s);

  DbfTableSpec d = TableSpec({{"NAME", 60}, {"KORP", 10}, {"SOCR", 10}, {"CODE", 19}, {"INDEX", 6},
                              {"GNINMB", 4}, {"UNO", 4}, {"OCATD", 11}});
  for (const DomaRow& r : doma)
    AddRecord(d, {r.name, r.korp, r.socr, r.code, r.index, r.gninmb, r.uno, r.ocatd}, r.deleted);
  WriteDbf(folder / "DOMA.DBF", d);

  DbfTableSpec a = TableSpec({{"OLDCODE", 19}, {"NEWCODE", 19}, {"LEVEL", 1}});
  for (const AltnamesRow& r : altnames) AddRecord(a, {r.oldcode, r.newcode, r.level}, r.deleted);
  WriteDbf(folder / "ALTNAMES.DBF", a);

  DbfTableSpec b = TableSpec({{"LEVEL", 5}, {"SCNAME", 10}, {"SOCRNAME", 29}, {"KOD_T_ST", 3}});
  // SocrbaseRow has no deleted flag, so every SOCRBASE record is written as live.
  for (const SocrbaseRow& r : socrbase) AddRecord(b, {r.level, r.scname, r.socrname, r.kod_t_st}, false);
  WriteDbf(folder / "SOCRBASE.DBF", b);
}

}  // namespace kladr::test
