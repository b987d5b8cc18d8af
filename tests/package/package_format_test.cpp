// The package's contract: the names of the region files and the notes in
// log.txt, written by the run and read back by the package check.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "kladr/kladr_tables.h"
#include "output/cp1251.h"
#include "package/write/embedded_files.h"
#include "package/format/data_files.h"
#include "package/format/log_lines.h"
#include "package/format/package_names.h"

namespace kladr {
namespace {

TEST(PackageFormat, RegionFileNamesAreReadBackAsTheyAreMade) {
  for (int kind = 0; kind < kRegionFileKindCount; ++kind) {
    const std::string name = RegionFileName("77", kind);
    const std::optional<RegionFileOfName> parsed = ParseRegionFileName(name);
    ASSERT_TRUE(parsed) << name;
    EXPECT_EQ(parsed->region, "77") << name;
    EXPECT_EQ(parsed->kind, kind) << name;
  }
  EXPECT_EQ(RegionFileName("01", 0), "region_01_kladr.csv");
  EXPECT_EQ(RegionFileName("01", 3), "region_01_altnames.csv");
  for (const char* other : {"regions.csv", "region_01_houses.csv", "region_01_kladr.txt", "region_1_kladr.csv",
                            "region_01kladr.csv", "region_01_.csv", "region_01_kladr.csv.csv", "socrbase.csv", ""}) {
    EXPECT_FALSE(ParseRegionFileName(other)) << other;
  }
}

TEST(PackageFormat, TheTableFitsTheRegionsList) {
  // The optional kinds follow the ones every region has, and each key lies
  // inside its kind's columns.
  for (const RegionFileKind& kind : kRegionFileKinds) {
    EXPECT_LE(0, kind.firstKey) << kind.name;
    EXPECT_LE(kind.firstKey, kind.lastKey) << kind.name;
    EXPECT_LT(kind.lastKey, kind.ColumnCount()) << kind.name;
  }
  EXPECT_EQ(kMaxPackageEntries, 833u);  // the wizard's 27, 4 x 200 region files, 5 lists and the log
}

// The log as the run stores it: Windows-1251, CR LF between lines.
std::string StoredLog(const std::vector<std::string>& messages) {
  std::string text;
  for (const std::string& message : messages) text += message + "\r\n\r\n";
  return Utf8ToWindows1251(text);
}

TEST(PackageFormat, TheCheckReadsEveryNoteTheRunWrites) {
  const std::string log = StoredLog({
      "Обработан регион \"Москва г\", созданы файлы\r\n" + RegionFileLogLine("region_77_kladr.csv", 12, "3456") +
          "\r\n" + RegionFileLogLine("region_77_doma.csv", 0, "0"),
      "Создан файл со списком регионов " + ListFileLogNote("regions.csv", std::nullopt, 789),
      "Создан файл сокращенных наименований типов объектов " + ListFileLogNote("socrbase.csv", 5, 120),
  });
  const std::vector<LoggedDataFile> read = ReadLoggedDataFiles(log);
  ASSERT_EQ(read.size(), 4u);
  const struct {
    const char* name;
    std::optional<std::string> records;
    const char* bytes;
  } expected[] = {{"region_77_kladr.csv", "12", "3456"},
                  {"region_77_doma.csv", "0", "0"},
                  {"regions.csv", std::nullopt, "789"},
                  {"socrbase.csv", "5", "120"}};
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].name, expected[i].name);
    EXPECT_EQ(read[i].records, expected[i].records) << expected[i].name;
    EXPECT_EQ(read[i].bytes, expected[i].bytes) << expected[i].name;
  }
}

TEST(PackageFormat, TextOfAnyOtherFormIsPassedOver) {
  const std::vector<std::string> others = {
      "region_77_kladr.csv: 12 записей, 3456 байт и ещё",  // more after the note
      "region_77_kladr.csv: 3456 байт",                     // no record count
      "region_77_kladr.txt: 12 записей, 3456 байт",
      "Создан файл (regions.csv, 789 байт",                 // not closed
      "Создан файл (regions.csv, много байт)",
      "Создан файл (log.txt, 789 байт)",                    // no data file
      "Таблица KLADR: 12 записей, 10 сохранено",
  };
  for (const std::string& message : others)
    EXPECT_TRUE(ReadLoggedDataFiles(StoredLog({message})).empty()) << message;
}

// The wizard's scripts as the program embeds them hold the shared code once,
// and its list of region file kinds is the table's: name, table, and whether
// the file exists when the region has no such records.
TEST(PackageFormat, TheWizardsListOfFileKindsIsTheTable) {
  const std::regex kind(R"re(array\("([a-z]+)", "([A-Z]+)", (true|false)\))re");
  for (const char* script : {"wizard.php", "scripts/loader.php", "scripts/import.php"}) {
    const std::string text(EmbeddedFile(script));
    EXPECT_EQ(text.find("#KLADR_SHARED_PHP#"), std::string::npos) << script << ": the shared code is not spliced in";
    const size_t list = text.find("function WzkladrRegionFileKinds()");
    ASSERT_NE(list, std::string::npos) << script;
    EXPECT_EQ(text.find("function WzkladrRegionFileKinds()", list + 1), std::string::npos) << script;
    const std::string body = text.substr(list, text.find("\r\n}\r\n", list) - list);
    std::vector<std::smatch> kinds;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), kind); it != std::sregex_iterator(); ++it)
      kinds.push_back(*it);
    ASSERT_EQ(kinds.size(), kRegionFileKinds.size()) << script;
    for (size_t k = 0; k < kinds.size(); ++k) {
      EXPECT_EQ(kinds[k][1].str(), kRegionFileKinds[k].name) << script;
      EXPECT_EQ(kinds[k][2].str() + ".DBF", TableFileName(kRegionFileKinds[k].table)) << script;
      EXPECT_EQ(kinds[k][3].str() == "true", kRegionFileKinds[k].storedWhenEmpty) << script;
    }
  }
}

}  // namespace
}  // namespace kladr
