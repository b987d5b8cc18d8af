// The classifier's codes, the full type lookup and the table access routines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kladr/kladr_tables.h"
#include "tests/kladr/dbf_test_util.h"

namespace kladr::test {
namespace {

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

TEST(KladrCodesTest, CodePartCountsFromOneAndStopsAtTheEnd) {
  EXPECT_EQ(CodePart("7712345678901", 3, 5), "123");
  EXPECT_EQ(CodePart("7712345678901", 12, 13), "01");
  EXPECT_EQ(CodePart("771", 1, 2), "77");
  EXPECT_EQ(CodePart("771", 2, 13), "71");
  EXPECT_EQ(CodePart("77", 3, 13), "");
  EXPECT_EQ(CodePart("", 1, 2), "");
  EXPECT_EQ(RegionCodeOf("5000000100000"), "50");
  EXPECT_EQ(RegionCodeOf("5"), "5");
}

TEST(KladrSocrBaseTest, FullTypeOfTheFirstMatchingAbbreviation) {
  const std::vector<TKladrSocrBaseEntry> entries = {
      {"1", "г", "Город", "103"},
      {"3", "г", "город", "301"},
      {"1", "обл", "Область", "105"},
  };
  EXPECT_EQ(GetFullType(entries, "г"), "Город");
  EXPECT_EQ(GetFullType(entries, "обл"), "Область");
  EXPECT_EQ(GetFullType(entries, "Г"), "");
  EXPECT_EQ(GetFullType(entries, "г "), "");
  EXPECT_EQ(GetFullType(entries, ""), "");
  EXPECT_EQ(GetFullType({}, "г"), "");
}

TEST(KladrTableSetTest, FileNamesInProcessingOrder) {
  std::vector<std::string> names;
  for (int i = 0; i < kKladrTableCount; ++i) names.push_back(TableFileName(static_cast<KladrTableId>(i)));
  EXPECT_EQ(names, (std::vector<std::string>{"ALTNAMES.DBF", "DOMA.DBF", "KLADR.DBF", "SOCRBASE.DBF", "STREET.DBF"}));
}

class KladrTableAccessTest : public TempFolderTest {
 protected:
  // A STREET.DBF as the classifier lays it out, names stored in CP866.
  std::filesystem::path WriteStreet(bool withUno = true) {
    DbfTableSpec spec;
    spec.fields = {{"NAME", 'C', 40}, {"SOCR", 'C', 10}, {"CODE", 'C', 17}, {"INDEX", 'C', 6},
                   {"GNINMB", 'C', 4}, {"OCATD", 'C', 11}};
    if (withUno) spec.fields.insert(spec.fields.begin() + 5, {"UNO", 'C', 4});
    const auto row = [&](const std::string& name, const std::string& code, bool deleted = false) {
      DbfRecordSpec r{{Utf8ToCp866(name), Utf8ToCp866("ул"), code, "101000", "7701"}, deleted};
      if (withUno) r.values.push_back("");
      r.values.push_back("45286555000");
      return r;
    };
    spec.records = {row("Москва", "77000000000000100"), row("старое", "77000000000000200", true),
                    row("  Арбат", "77000000000000300")};
    return Write("STREET.DBF", spec);
  }

  KladrTableAccess access_;
};

TEST_F(KladrTableAccessTest, GetFieldGivesUtf8WithoutTrailingBlanks) {
  access_.OpenKladrTable(WriteStreet());
  ASSERT_NE(access_.KLDB(), nullptr);
  EXPECT_EQ(access_.KLDB()->PhysicalRecordCount(), 3);
  EXPECT_EQ(access_.GetField("name"), "Москва");
  EXPECT_EQ(access_.GetField("socr"), "ул");
  EXPECT_EQ(access_.GetField("code"), access_.GetField("CODE"));
  EXPECT_EQ(access_.GetField("Code"), "77000000000000100");
  EXPECT_EQ(access_.GetField("uno"), "");
  access_.KLDB()->Next();  // the deleted record is not seen
  EXPECT_EQ(access_.GetField("name"), "  Арбат");
  EXPECT_EQ(access_.GetField("code"), "77000000000000300");
  access_.KLDB()->Next();
  EXPECT_TRUE(access_.KLDB()->Eof());
  access_.CloseKladrTable();
  EXPECT_EQ(access_.KLDB(), nullptr);
}

TEST_F(KladrTableAccessTest, MissingFieldNamesTheFieldAsAsked) {
  access_.OpenKladrTable(WriteStreet(/*withUno=*/false));
  EXPECT_EQ(ErrorOf([&] { access_.GetField("uno"); }), "Field not found : \"uno\"");
  EXPECT_EQ(access_.GetField("ocatd"), "45286555000");  // the table stays usable
  access_.CloseKladrTable();
  EXPECT_EQ(ErrorOf([&] { access_.GetField("code"); }), "Field not found : \"code\"");
}

TEST_F(KladrTableAccessTest, FailedOpenLeavesNoTableOpen) {
  access_.OpenKladrTable(WriteStreet());
  const auto missing = dir_ / "KLADR.DBF";
  EXPECT_EQ(ErrorOf([&] { access_.OpenKladrTable(missing); }),
            "Open: file not found: \"" + missing.string() + "\".");
  EXPECT_EQ(access_.KLDB(), nullptr);

  WriteRaw("DOMA.DBF", "not a table");
  EXPECT_EQ(ErrorOf([&] { access_.OpenKladrTable(dir_ / "DOMA.DBF"); }), "Invalid DBF file.");
  EXPECT_EQ(access_.KLDB(), nullptr);
}

TEST_F(KladrTableAccessTest, PathSplitsIntoFolderAndTableName) {
  access_.OpenKladrTable(WriteStreet());
  const TDbf* reader = access_.KLDB();
  EXPECT_EQ(reader->TableName, "STREET.DBF");
  EXPECT_EQ((reader->FilePath / reader->TableName), dir_ / "STREET.DBF");
  EXPECT_EQ(reader->FilePath.string().back(), std::filesystem::path::preferred_separator);
}

TEST_F(KladrTableAccessTest, EveryOpenGetsAFreshReader) {
  DbfTableSpec other;
  other.fields = {{"CODE", 'C', 2}, {"NAME", 'C', 5}};
  other.records = {{{"50", "X"}}};
  const auto otherPath = Write("ALTNAMES.DBF", other);
  const auto street = WriteStreet();

  access_.OpenKladrTable(street);
  EXPECT_EQ(access_.GetField("code"), "77000000000000100");
  access_.KLDB()->Next();
  access_.CloseKladrTable();
  access_.OpenKladrTable(otherPath);
  EXPECT_EQ(access_.GetField("code"), "50");  // no field or position carried over
  EXPECT_EQ(access_.GetField("name"), "X");
  access_.CloseKladrTable();
  access_.OpenKladrTable(street);
  EXPECT_EQ(access_.GetField("name"), "Москва");
  access_.CloseKladrTable();
  access_.CloseKladrTable();
  EXPECT_EQ(access_.KLDB(), nullptr);
}

}  // namespace
}  // namespace kladr::test
