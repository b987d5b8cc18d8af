// The classifier's codes, the full type lookup and the table access routines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kladr/kladr_tables.h"
#include "tests/kladr/dbf_test_util.h"

namespace kladr::test {
namespace {

// Positions count from 1. If positions 3 to 11 are nine '0' bytes, positions 12 to 13 decide: "00"
// is an actual region, anything else, even a short string, is a non-actual region. Otherwise the
// code is below region level. Each case sets exactly one of the three flags.
TEST(KladrCodesTest, RegionRecordTests) {
  const struct {
    const char* code;
    bool actualRegion;
    bool nonActualRegion;
    bool belowRegion;
  } cases[] = {
      {"7700000000000", true, false, false},
      {"7700000000051", false, true, false},
      {"7700100000000", false, false, true},
      {"7700000000100", false, false, true},
      {"7700000100000", false, false, true},
      {"77000000000", false, true, false},     // 12-13 empty, so not "00"
      {"770000000000", false, true, false},    // 12-13 is "0"
      {"77000000000000", true, false, false},  // only 3-13 is looked at
      {"7700000000", false, false, true},      // 3-11 too short
      {"77", false, false, true},
      {"", false, false, true},
      {"77 000000000000", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(IsActualRegionRecord(c.code), c.actualRegion);
    EXPECT_EQ(IsNonActualRegionRecord(c.code), c.nonActualRegion);
    EXPECT_EQ(IsBelowRegionLevel(c.code), c.belowRegion);
  }
}

// CodePart takes 1-based inclusive positions clipped to the end of the code: ("771", 2, 13) gives
// "71", and a start past the end gives "".
TEST(KladrCodesTest, CodePartCountsFromOneAndStopsAtTheEnd) {
  EXPECT_EQ(CodePart("7712345678901", 3, 5), "123");
  EXPECT_EQ(CodePart("7712345678901", 12, 13), "01");
  EXPECT_EQ(CodePart("771", 1, 2), "77");
  EXPECT_EQ(CodePart("771", 2, 13), "71");
  EXPECT_EQ(CodePart("77", 3, 13), "");
  EXPECT_EQ(CodePart("", 1, 2), "");
  // RegionCodeOf returns positions 1 to 2, or less when the code is shorter.
  EXPECT_EQ(RegionCodeOf("5000000100000"), "50");
  EXPECT_EQ(RegionCodeOf("5"), "5");
}

// "г" occurs twice; the first entry's full name "Город" wins over the later "город".
TEST(KladrSocrBaseTest, FullTypeOfTheFirstMatchingAbbreviation) {
  const std::vector<SocrBaseEntry> entries = {
      {"1", "г", "Город", "103"},
      {"3", "г", "город", "301"},
      {"1", "обл", "Область", "105"},
  };
  EXPECT_EQ(FullTypeName(entries, "г"), "Город");
  EXPECT_EQ(FullTypeName(entries, "обл"), "Область");
  // Matching is exact: a different case, a trailing blank, an empty abbreviation or an empty list
  // gives "".
  EXPECT_EQ(FullTypeName(entries, "Г"), "");
  EXPECT_EQ(FullTypeName(entries, "г "), "");
  EXPECT_EQ(FullTypeName(entries, ""), "");
  EXPECT_EQ(FullTypeName({}, "г"), "");
}

TEST(KladrTableSetTest, FileNamesInProcessingOrder) {
  std::vector<std::string> names;
  // Ids 0 to kKladrTableCount - 1 are cast in turn, so this pins both the count and the order of
  // the names.
  for (int i = 0; i < kKladrTableCount; ++i) names.push_back(TableFileName(static_cast<KladrTableId>(i)));
  EXPECT_EQ(names, (std::vector<std::string>{"ALTNAMES.DBF", "DOMA.DBF", "KLADR.DBF", "SOCRBASE.DBF", "STREET.DBF"}));
}

class FieldTextTest : public TempFolderTest {
 protected:
  // A STREET.DBF as the classifier lays it out, names stored in CP866.
  std::filesystem::path WriteStreet(bool withUno = true) {
    // The fields follow the classifier's STREET layout; UNO is optional so a table without it can
    // be tried.
    DbfTableSpec spec;
    spec.fields = {{"NAME", 'C', 40}, {"SOCR", 'C', 10}, {"CODE", 'C', 17}, {"INDEX", 'C', 6},
                   {"GNINMB", 'C', 4}, {"OCATD", 'C', 11}};
    // UNO goes before OCATD, at index 5, matching the order in which row appends the values.
    if (withUno) spec.fields.insert(spec.fields.begin() + 5, {"UNO", 'C', 4});
    const auto row = [&](const std::string& name, const std::string& code, bool deleted = false) {
      // NAME and SOCR are stored in CP866, so FieldText must convert them back to UTF-8.
      DbfRecordSpec r{{Utf8ToCp866(name), Utf8ToCp866("ул"), code, "101000", "7701"}, deleted};
      if (withUno) r.values.push_back("");
      r.values.push_back("45286555000");
      return r;
    };
    // The second record is deleted; the third keeps two leading blanks, which must survive
    // trimming.
    spec.records = {row("Москва", "77000000000000100"), row("старое", "77000000000000200", true),
                    row("  Арбат", "77000000000000300")};
    return Write("STREET.DBF", spec);
  }

};

TEST_F(FieldTextTest, FieldTextGivesUtf8WithoutTrailingBlanks) {
  // The constructor taking a path opens the table and positions it on record 1.
  DbfTable table(WriteStreet());
  EXPECT_EQ(table.PhysicalRecordCount(), 3);
  EXPECT_EQ(FieldText(table, "name"), "Москва");
  EXPECT_EQ(FieldText(table, "socr"), "ул");
  // Lookup ignores ASCII case, so "code" and "CODE" read the same field.
  EXPECT_EQ(FieldText(table, "code"), FieldText(table, "CODE"));
  EXPECT_EQ(FieldText(table, "Code"), "77000000000000100");
  EXPECT_EQ(FieldText(table, "uno"), "");
  // Next skips deleted record 2 and goes straight to record 3.
  table.Next();  // the deleted record is not seen
  EXPECT_EQ(FieldText(table, "name"), "  Арбат");
  EXPECT_EQ(FieldText(table, "code"), "77000000000000300");
  table.Next();
  EXPECT_TRUE(table.Eof());
}

TEST_F(FieldTextTest, MissingFieldNamesTheFieldAsAsked) {
  DbfTable table(WriteStreet(/*withUno=*/false));
  // The message keeps the field name as asked, in lower case.
  EXPECT_EQ(ErrorOf([&] { FieldText(table, "uno"); }), "Field not found : \"uno\"");
  EXPECT_EQ(FieldText(table, "ocatd"), "45286555000");  // the table stays usable
  table.Close();
  // After Close the table has no fields, so every name gives the same not-found error.
  EXPECT_EQ(ErrorOf([&] { FieldText(table, "code"); }), "Field not found : \"code\"");
}

TEST_F(FieldTextTest, FailedOpenLeavesNoTableOpen) {
  DbfTable table(WriteStreet());
  const auto missing = dir_ / "KLADR.DBF";
  // A failed Open on a table that already had STREET.DBF open leaves it inactive, not still on the
  // old file.
  EXPECT_EQ(ErrorOf([&] { table.Open(missing); }), "Open: file not found: \"" + missing.string() + "\".");
  EXPECT_FALSE(table.Active());

  WriteRaw("DOMA.DBF", "not a table");
  // The path constructor throws the same error as Open for a file that is not a table.
  EXPECT_EQ(ErrorOf([&] { DbfTable doma(dir_ / "DOMA.DBF"); }), "Invalid DBF file.");
}

}  // namespace
}  // namespace kladr::test
