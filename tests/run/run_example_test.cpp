// A complete run on the worked example, compared entry by entry and byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/platform.h"
#include "kladr_settings.h"
#include "tests/support/example_release.h"
#include "tests/support/run_sandbox.h"
#include "tests/support/dbf_writer.h"

namespace kladr::test {
namespace {

// Joins the messages the way the run writes its log: each message followed by a blank line, CRLF
// twice.
std::string Utf8Log(const std::vector<std::string>& messages) {
  std::string log;
  for (const std::string& m : messages) log += m + "\r\n\r\n";
  return log;
}

// Sizes are counted on the Windows-1251 text, where each Cyrillic letter is one byte, so Ленина
// counts 6 bytes, not 12.
std::string Bytes(const std::string& utf8) { return std::to_string(Cp1251(utf8).size()); }

class ExampleRun : public ::testing::Test {
 protected:
  // A run that does not complete fails SetUp fatally, so the test body is skipped and the log is
  // shown.
  void SetUp() override { ASSERT_EQ(sandbox.Run(ExampleRelease()), RunOutcome::kCompleted) << sandbox.observer.log; }
  RunSandbox sandbox;
};

// Expected lines in UTF-8; each data file holds one of them after conversion to Windows-1251.
const std::string kKladr77 = "Зеленоград;г;7700000100000;124460;7735;0735;45272000000;0\n";
const std::string kStreet77 = "Ленина;ул;77000000000123400;;7710;0103;45286560000\n";
const std::string kKladr50 = "Балашихинский;р-н;5000100000000;143900;5001;;46204000000;0\n";
const std::string kDoma50 = "1;2;ДОМ;5000100000000000100;143900;5001;0201;46204000000\n";
const std::string kAltnames50 = "50001000000000001;50001000001000001;5\n";

// Four header lines: the timestamp, a version, and two notices linking to the maker's site. Then
// one line per region, Москва before Московская, ending with the byte sizes of its kladr, street,
// doma and altnames files, or 0.
std::string ExpectedRegions() {
  const std::string site = settings::kMakerUrl;
  const std::string link = "<a href='" + site + "'>" + site + "</a>";
  return "1274087100\n1.0.0\n"
         "Для обновления базы данных КЛАДР необходимо обновление модуля Классификатор адресов. "
         "Обратитесь по адресу " + link + "\n"
         "This database update required newer version of Address classifier module. Please go to " + link + "\n"
         "77;Москва;г;7700000000000;101000;7700;;45000000000;0;" + Bytes(kKladr77) + ";" + Bytes(kStreet77) + ";0;0\n"
         "50;Московская;обл;5000000000000;;5000;;46000000000;0;" + Bytes(kKladr50) + ";0;" + Bytes(kDoma50) +
         ";" + Bytes(kAltnames50) + "\n";
}

// Sorted by level, then by full name. Cyrillic capitals are not folded, so at level 3 Район comes
// before город.
const std::string kSocrbase =
    "1;г;Город;103\n1;обл;Область;102\n3;р-н;Район;301\n3;г;город;302\n4;г;городок;401\n";
// A language line, Russia as the country line, then the regions with short type names; the full
// variant swaps in the level 1 full names.
const std::string kLocations = "en\nS;en;Russia;ru;Россия\nT;en;Moskva g;ru;Москва г\n"
                               "T;en;Moskovskaya obl;ru;Московская обл\n";
const std::string kFullLocations = "en\nS;en;Russia;ru;Россия\nT;en;Moskva Gorod;ru;Москва Город\n"
                                   "T;en;Moskovskaya Oblast;ru;Московская Область\n";

TEST_F(ExampleRun, DataFilesHoldExactlyTheExpectedBytes) {
  // Per-region files come in region order, then the summary files, with log.txt last.
  EXPECT_EQ(sandbox.DataFileNames(),
            (std::vector<std::string>{"region_77_kladr.csv", "region_77_street.csv", "region_50_kladr.csv",
                                      "region_50_street.csv", "region_50_doma.csv", "region_50_altnames.csv",
                                      "regions.csv", "socrbase.csv", "sale_standard_loc.csv",
                                      "sale_standard_loc_full.csv", "log.txt"}));
  EXPECT_EQ(sandbox.DataFile("region_77_kladr.csv"), Cp1251(kKladr77));
  EXPECT_EQ(sandbox.DataFile("region_77_street.csv"), Cp1251(kStreet77));
  EXPECT_EQ(sandbox.DataFile("region_50_kladr.csv"), Cp1251(kKladr50));
  // Region 50 has no streets yet still gets an empty file, unlike 77's doma and altnames files,
  // which are never made.
  EXPECT_EQ(sandbox.DataFile("region_50_street.csv"), "");
  EXPECT_EQ(sandbox.DataFile("region_50_doma.csv"), Cp1251(kDoma50));
  EXPECT_EQ(sandbox.DataFile("region_50_altnames.csv"), Cp1251(kAltnames50));
  EXPECT_EQ(sandbox.DataFile("regions.csv"), Cp1251(ExpectedRegions()));
  EXPECT_EQ(sandbox.DataFile("socrbase.csv"), Cp1251(kSocrbase));
  EXPECT_EQ(sandbox.DataFile("sale_standard_loc.csv"), Cp1251(kLocations));
  EXPECT_EQ(sandbox.DataFile("sale_standard_loc_full.csv"), Cp1251(kFullLocations));
}

TEST_F(ExampleRun, PackageIsNamedAfterTheMomentAndLiesUnderTheRootFolder) {
  EXPECT_EQ(sandbox.DestFiles(), (std::vector<std::string>{kExamplePackage}));
  ASSERT_GE(sandbox.entries.size(), 27u);
  // Entry 0 is the root folder, a directory by tar's type flag '5'.
  EXPECT_EQ(sandbox.entries[0].name, kExampleRoot);
  EXPECT_EQ(sandbox.entries[0].typeflag, '5');
  // The fixed layout has 27 entries, ending with the upload folder at index 26. One entry per data
  // file follows, log.txt last, 38 entries in all here.
  EXPECT_EQ(sandbox.entries[26].name, std::string(kExampleRoot) + "upload");
  for (const TarEntry& e : sandbox.entries) EXPECT_TRUE(e.name.starts_with(kExampleRoot)) << e.name;
  EXPECT_EQ(sandbox.entries.size(), 27u + sandbox.DataFileNames().size());
  EXPECT_EQ(sandbox.entries.back().name, std::string(kExampleRoot) + "source/log.txt");
}

TEST_F(ExampleRun, LogTellsTheWholeRunAndIsStoredAsLogTxt) {
  DateTimeParts moment;
  moment.year = 2010;
  moment.month = 5;
  moment.day = 17;
  moment.hour = 9;
  moment.minute = 5;
  // The date in the first message is built with the platform formatting functions rather than
  // spelled out.
  const std::string date = platform::FormatShortDate(moment) + " " + platform::FormatLongTime(moment);
  const std::string expected = Utf8Log({
      "Создание мастера с обновлением КЛАДР, дата обновления: " + date + " GMT (timestamp: 1274087100)",
      "Количество записей в таблицах:",
      "ALTNAMES.DBF: 1\r\nDOMA.DBF: 1\r\nKLADR.DBF: 4\r\nSOCRBASE.DBF: 5\r\nSTREET.DBF: 1",
      "Найдено актуальных регионов: 2, неактуальных регионов: 0, из них 0 удалено",
      "Обработан регион \"Москва г\", созданы файлы\r\n"
      "region_77_kladr.csv: 1 записей, " + Bytes(kKladr77) + " байт\r\n"
      "region_77_street.csv: 1 записей, " + Bytes(kStreet77) + " байт",
      "Обработан регион \"Московская обл\", созданы файлы\r\n"
      "region_50_kladr.csv: 1 записей, " + Bytes(kKladr50) + " байт\r\n"
      "region_50_street.csv: 0 записей, 0 байт\r\n"
      "region_50_doma.csv: 1 записей, " + Bytes(kDoma50) + " байт\r\n"
      "region_50_altnames.csv: 1 записей, " + Bytes(kAltnames50) + " байт",
      "Создан файл со списком регионов (regions.csv, " + Bytes(ExpectedRegions()) + " байт)",
      "Создан файл сокращенных наименований типов объектов (socrbase.csv, 5 записей, " + Bytes(kSocrbase) +
          " байт)",
      "Создан файл для импорта страндартных местоположений интернет-магазина Битрикс с сокращенными "
      "наименованиями типов объектов (sale_standard_loc.csv, " + Bytes(kLocations) + " байт)",
      "Создан файл для импорта страндартных местоположений интернет-магазина Битрикс с полными "
      "наименованиями типов объектов (sale_standard_loc_full.csv, " + Bytes(kFullLocations) + " байт)",
      "Контрольные значения:\r\n"
      "Таблица ALTNAMES.DBF: 1 записей, 1 сохранено\r\n"
      "Таблица DOMA.DBF: 1 записей, 1 сохранено\r\n"
      "Таблица KLADR.DBF: 4 записей, 4 сохранено + 0 устаревших = 4\r\n"
      "Таблица STREET.DBF: 1 записей, 1 сохранено",
      "Все действия выполнены.",
  });
  const std::string& log = sandbox.observer.log;
  // Everything up to the time line is fixed text; the duration varies, so it is checked apart.
  ASSERT_TRUE(log.starts_with(expected)) << log;
  const std::string last = log.substr(expected.size());
  EXPECT_TRUE(last.starts_with("Время выполнения: ")) << last;
  EXPECT_TRUE(last.ends_with("\r\n\r\n"));
  // The time message has no line break of its own: its first CRLF is the closing blank line.
  EXPECT_EQ(last.find("\r\n"), last.size() - 4);
  EXPECT_EQ(sandbox.outcome, RunOutcome::kCompleted);
  // log.txt inside the package holds the whole log, time line included, in Windows-1251.
  EXPECT_EQ(sandbox.DataFile("log.txt"), Cp1251(log));
}

TEST_F(ExampleRun, ProgressEndsFull) {
  // Four steps for each of the two regions plus three more give 11.
  EXPECT_EQ(sandbox.observer.overall.maximum, 4 * 2 + 3);
  EXPECT_EQ(sandbox.observer.overall.position, 4 * 2 + 3);
  // Empty at the start, then one step per file and per stage, never backwards.
  std::vector<int> expected = {0};
  // The recorded positions are 0, then 0 through 11: thirteen values, never going backwards.
  for (int i = 0; i <= 11; ++i) expected.push_back(i);
  EXPECT_EQ(sandbox.observer.overallPositions, expected);
  EXPECT_EQ(sandbox.observer.current.maximum, 4);
  EXPECT_EQ(sandbox.observer.current.position, 4);
  // No package existed before the run, so no overwrite question was asked.
  EXPECT_TRUE(sandbox.observer.questions.empty());
}

}  // namespace
}  // namespace kladr::test
