// Whole runs on a release that gathers the classifier's awkward cases.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_sandbox.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/text_lines.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

// Regions in record order: 22 Алтай край, 04 Алтай Респ (equal names), 01
// Адыгея Респ, 77 Москва г with an older record, 50 Московская обл, 03
// "Бурятия; Респ" without streets, houses or code changes; the vanished region
// 80 with two non-actual records and two objects.
ReleaseFixture EdgeRelease() {
  // The fixture's header comment names each case; the tests below trace their results through
  // regions.csv, the per-region files, the summaries and the log.
  ReleaseFixture r;
  // Seventeen records, the count the KLADR.DBF control line expects. The region rows come in the
  // order 22, 04, 01, 77, 50, 03, which the sort must rearrange. The four records whose codes
  // start with 80 have no region row of their own.
  r.kladr = {
      RegionRow("22", "Алтай", "край"),
      {"Барнаул", "г", "2200000100000", "", "", "", "", "0"},
      RegionRow("04", "Алтай", "Респ"),
      {"Горно-Алтайск", "г", "0400000100000", "", "", "", "", "0"},
      RegionRow("01", "Адыгея", "Респ"),
      {"Майкоп", "г", "0100000100000", "", "", "", "", "0"},
      RegionRow("77", "Москва", "г"),
      {"Москва", "г", "7700000000051", "", "", "", "", "0"},
      {"Зеленоград", "г", "7700000100000", "", "", "", "", "0"},
      RegionRow("50", "Московская", "обл"),
      {"Химки", "г", "5000000100000", "", "", "", "", "0"},
      RegionRow("03", "Бурятия; \"Респ\"", "Респ"),
      {"Улан-Удэ", "г", "0300000100000", "", "", "", "", "0"},
      {"Агинский Бурятский", "АО", "8000000000051", "687000", "8001", "0801", "76100000000", "2"},
      {"Агинский Бурятский", "АО", "8000000000099", "", "", "", "", "0"},
      {"Агинское", "п", "8000000000100", "", "", "", "", "0"},
      {"Могойтуйский", "р-н", "8000100000000", "", "", "", "", "0"},
  };
  // Each street carries one awkward field: a semicolon, embedded quotes, a line break, or
  // characters with no Windows-1251 code. Region 03 has no street, so its street file is written
  // empty.
  r.street = {
      {"Ленина", "ул", "22000001000000100", "", "", "", ""},
      {"Чуйская; трасса", "ул", "04000001000000100", "", "", "", ""},
      {"Совхоз \"Красный Октябрь\"", "ул", "01000001000000100", "", "", "", ""},
      {"Двух\nстрочная", "ул", "77000001000000100", "", "", "", ""},
      {"Рамка ═╬═ √ ■ конец", "пер", "77000001000000200", "", "", "", ""},
      {"Садовая", "ул", "50000001000000100", "", "", "", ""},
  };
  // Houses exist only under 22, 77 and 50, so region 03 gets no doma file at all.
  r.doma = {
      {"1,3,5", "", "ДОМ", "2200000100000010001", "", "", "", ""},
      {"Н(2-10)", "1", "ДОМ", "7700000100000010001", "", "", "", ""},
      {"7", "", "ДОМ", "5000000100000010001", "", "", "", ""},
  };
  r.altnames = {
      {"5000000100000", "7700000100000", "3"},  // moved from 50 to 77: in both files
      {"2200000100000", "2200000200000", "3"},
      {"8000100000000", "0100000100000", "2"},  // from the vanished region to 01
  };
  // Three entries share the abbreviation г, at levels 1, 3 and 4. Sorting by level puts the level
  // 1 Город first, and that entry gives Москва its full type name.
  r.socrbase = {{"3", "г", "город", "302"}, {"1", "Респ", "Республика", "104"}, {"1", "край", "Край", "105"},
                {"1", "обл", "Область", "102"}, {"1", "г", "Город", "103"}, {"4", "г", "городок", "401"},
                {"3", "р-н", "Район", "301"}};
  return r;
}

// Google Test builds a fresh fixture for each test, so every test below makes its own whole run on
// the same release.
class EdgeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    release = EdgeRelease();
    release.Write(sandbox.source);
    // Snapshots the bytes of every source table before the run, for the check that the run leaves
    // them unchanged.
    for (const auto& e : fs::directory_iterator(sandbox.source))
      tablesBefore[e.path().filename().string()] = ReadBytes(e.path());
    sandbox.Run();
  }
  ReleaseFixture release;
  RunSandbox sandbox;
  std::map<std::string, std::string> tablesBefore;
};

TEST_F(EdgeRun, CompletesWithBalancedControlValuesAndLeavesTheTablesAsTheyWere) {
  EXPECT_EQ(sandbox.outcome, RunOutcome::kCompleted) << sandbox.observer.log;
  // The link between two regions is one record, counted once.
  EXPECT_NE(sandbox.observer.log.find("Таблица ALTNAMES.DBF: 3 записей, 3 сохранено\r\n"), std::string::npos)
      << sandbox.observer.log;
  // Fifteen saved plus two obsolete must add back up to the 17 records read.
  EXPECT_NE(sandbox.observer.log.find("Таблица KLADR.DBF: 17 записей, 15 сохранено + 2 устаревших = 17"),
            std::string::npos);
  // Six actual regions: 22, 04, 01, 77, 50 and 03. The three non-actual records are 77's older one
  // and the two of 80. The two deleted ones match region 80's, which has no actual row and gets no
  // files.
  EXPECT_NE(sandbox.observer.log.find("Найдено актуальных регионов: 6, неактуальных регионов: 3, из них 2 удалено"),
            std::string::npos);
  // A source table whose bytes changed fails with that table's name.
  for (const auto& [name, bytes] : tablesBefore) EXPECT_EQ(ReadBytes(sandbox.source / name), bytes) << name;
}

TEST_F(EdgeRun, RegionsFollowTheExchangeSortOfTheirNames) {
  // 22 and 04 share the name Алтай; the exchange sort puts 04 first.
  const std::vector<std::string> lines = Lines(sandbox.DataFile("regions.csv"));
  // Four header lines, as in the example's regions.csv, then one line per actual region, six here.
  ASSERT_EQ(lines.size(), 10u);
  std::vector<std::string> codes;
  // The first two characters of each region line are the region code.
  for (size_t i = 4; i < lines.size(); ++i) codes.push_back(lines[i].substr(0, 2));
  // The order is Адыгея, the two Алтай, Бурятия, then Москва before Московская, since a name that
  // is a prefix of another sorts first.
  EXPECT_EQ(codes, (std::vector<std::string>{"01", "04", "22", "03", "77", "50"}));
  // The per-region processing messages in the log follow the same sorted order.
  const size_t first = sandbox.observer.log.find("Обработан регион \"Алтай Респ\"");
  const size_t second = sandbox.observer.log.find("Обработан регион \"Алтай край\"");
  EXPECT_LT(first, second);
}

TEST_F(EdgeRun, RegionsWithoutRecordsGetEmptyOrNoFiles) {
  // 03 has no streets (stored empty), no houses and no code changes (no files).
  EXPECT_EQ(sandbox.DataFile("region_03_street.csv"), "");
  EXPECT_FALSE(sandbox.HasDataFile("region_03_doma.csv"));
  EXPECT_FALSE(sandbox.HasDataFile("region_03_altnames.csv"));
  EXPECT_FALSE(sandbox.HasDataFile("region_80_kladr.csv"));
  // The empty street file is still reported, with zero records and zero bytes, while the absent
  // doma file is never named.
  EXPECT_NE(sandbox.observer.log.find("region_03_street.csv: 0 записей, 0 байт\r\n\r\n"), std::string::npos);
  EXPECT_EQ(sandbox.observer.log.find("region_03_doma.csv"), std::string::npos);
  // The name holds a semicolon and quotes, so it is quoted and its quotes are doubled. After the
  // region's own fields come the sizes of its kladr, street, doma and altnames files, the last
  // three being 0 here.
  const std::string regions = Cp1251("03;\"Бурятия; \"\"Респ\"\"\";Респ;0300000000000;;;;03000000000;0;");
  // The kladr size is taken from the written file rather than fixed.
  EXPECT_NE(sandbox.DataFile("regions.csv").find(regions + std::to_string(sandbox.DataFile("region_03_kladr.csv").size()) + ";0;0;0\n"),
            std::string::npos);
}

// In Windows-1251 each Cyrillic letter is one byte, so 6 + 2 + 17 + 6 + 1 gives 32. The same line
// in UTF-8 would be 40, since its eight letters take two bytes each.
TEST_F(EdgeRun, FileSizesAreWindows1251Sizes) {
  // Ленина, ул, a 17-digit code and four empty fields: 6 + 2 + 17 characters,
  // six separators and the line end.
  EXPECT_EQ(sandbox.DataFile("region_22_street.csv").size(), 32u);
  // The log reports the same byte count as the file itself.
  EXPECT_NE(sandbox.observer.log.find("region_22_street.csv: 1 записей, 32 байт\r\n"), std::string::npos);
}

TEST_F(EdgeRun, ARecordLinkingTwoRegionsIsInBothFiles) {
  // One record links 50 and 77, so the same line is written to both regions' files, while the log
  // counts the record once.
  const std::string line = "5000000100000;7700000100000;3\n";
  EXPECT_EQ(sandbox.DataFile("region_50_altnames.csv"), line);
  EXPECT_EQ(sandbox.DataFile("region_77_altnames.csv"), line);
  // A record whose two codes both lie in 22 lands only in 22's file.
  EXPECT_EQ(sandbox.DataFile("region_22_altnames.csv"), "2200000100000;2200000200000;3\n");
}

TEST_F(EdgeRun, FieldsAreQuotedAndCharactersWithoutACodeAreLeftOut) {
  // The line break forces the field into quotes. The box-drawing, root and square characters have
  // no Windows-1251 code and drop out, leaving the spaces around them.
  EXPECT_EQ(sandbox.DataFile("region_77_street.csv"),
            Cp1251("\"Двух\nстрочная\";ул;77000001000000100;;;;\n"
                   "Рамка    конец;пер;77000001000000200;;;;\n"));
  EXPECT_EQ(sandbox.DataFile("region_04_street.csv"), Cp1251("\"Чуйская; трасса\";ул;04000001000000100;;;;\n"));
  // Embedded quotes are doubled inside the quoted field.
  EXPECT_EQ(sandbox.DataFile("region_01_street.csv"),
            Cp1251("\"Совхоз \"\"Красный Октябрь\"\"\";ул;01000001000000100;;;;\n"));
  // The locations file quotes the transliterated and the Russian name alike, each followed by the
  // full type name.
  const std::string locations = sandbox.DataFile("sale_standard_loc_full.csv");
  EXPECT_NE(locations.find(Cp1251("T;en;\"Buryatiya; \"\"Resp\"\" Respublika\";ru;\"Бурятия; \"\"Респ\"\" Республика\"\n")),
            std::string::npos);
}

TEST_F(EdgeRun, NonActualRegionsAndTheirRecords) {
  // The older record of 77 and the two of the vanished region 80, in record order.
  const std::vector<std::string> deleted = Lines(sandbox.DataFile("deleted_regions.csv"));
  // Three lines in record order: 77's older record, then the two records of 80.
  ASSERT_EQ(deleted.size(), 3u);
  EXPECT_TRUE(deleted[0].starts_with("77;")) << deleted[0];
  // Each line is the region code followed by the record's own fields.
  EXPECT_EQ(deleted[1], Cp1251("80;Агинский Бурятский;АО;8000000000051;687000;8001;0801;76100000000;2"));
  EXPECT_TRUE(deleted[2].starts_with(Cp1251("80;Агинский Бурятский;АО;8000000000099;")));
  // Region records of any actuality stay out of the region's kladr file.
  EXPECT_EQ(sandbox.DataFile("region_77_kladr.csv"), Cp1251("Зеленоград;г;7700000100000;;;;;0\n"));
}

TEST_F(EdgeRun, FullTypeNamesComeFromTheFirstSortedEntry) {
  const std::vector<std::string> lines = Lines(sandbox.DataFile("sale_standard_loc_full.csv"));
  // Two header lines, then the six regions in sorted order, so index 2 is Адыгея and index 6 is
  // Москва.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[2], Cp1251("T;en;Adigeya Respublika;ru;Адыгея Республика"));
  EXPECT_EQ(lines[3], Cp1251("T;en;Altay Respublika;ru;Алтай Республика"));
  EXPECT_EQ(lines[4], Cp1251("T;en;Altay Kray;ru;Алтай Край"));
  // г takes Город from the level 1 entry, not город or городок from the later levels.
  EXPECT_EQ(lines[6], Cp1251("T;en;Moskva Gorod;ru;Москва Город"));
  // socrbase.csv keeps the sorted order, so the level 1 Город leads it.
  EXPECT_EQ(Lines(sandbox.DataFile("socrbase.csv")).front(), Cp1251("1;г;Город;103"));
}

// A street marked deleted in the DBF still counts in the table's 7 records but is not saved,
// leaving 6. The run names the reason, ends with the mismatch outcome, and still writes the
// package with log.txt.
TEST(RunWithDeletedRecords, CompletesWithTheMismatchWarning) {
  RunSandbox sandbox;
  ReleaseFixture release = EdgeRelease();
  StreetRow gone{"Снесенная", "ул", "77000001000000300", "", "", "", ""};
  gone.deleted = true;
  release.street.push_back(gone);
  EXPECT_EQ(sandbox.Run(release), RunOutcome::kCompletedWithMismatch);
  EXPECT_NE(sandbox.observer.log.find("Таблица STREET.DBF: 7 записей, 6 сохранено (значения не совпадают)\r\n\r\n"
                                  "Причины расхождения:\r\n"
                                  "Таблица STREET.DBF: 1 записей помечены в файле как удалённые\r\n\r\n"
                                  "Выполнено, но с предупреждениями - контрольные значения не совпадают.\r\n\r\n"
                                  "Время выполнения: "),
            std::string::npos)
      << sandbox.observer.log;
  EXPECT_TRUE(sandbox.HasDataFile("log.txt"));
  EXPECT_EQ(sandbox.DataFile("region_77_street.csv").find(Cp1251("Снесенная")), std::string::npos);
}

// Trailing separators on both folders must still lead to a package with entries in it.
TEST(RunWithFolderTexts, AFolderEndingInASeparatorWorks) {
  RunSandbox sandbox;
  sandbox.request.sourceFolder += "/";
  sandbox.request.destinationFolder += "/";
  EXPECT_EQ(sandbox.Run(EdgeRelease()), RunOutcome::kCompleted) << sandbox.observer.log;
  EXPECT_FALSE(sandbox.entries.empty());
}

}  // namespace
}  // namespace kladr::test
