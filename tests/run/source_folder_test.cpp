// The release's folder as operators hand it over: table names in any case, and
// what the log tells when the folder is not what the run needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include "base/platform.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/example_release.h"
#include "tests/support/release_archive.h"
#include "tests/support/run_sandbox.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

// Index i here pairs with index i of each renaming case below, so both must list the same tables
// in the same order.
const std::vector<std::string> kStandardNames = {"ALTNAMES.DBF", "DOMA.DBF", "KLADR.DBF", "SOCRBASE.DBF",
                                                 "STREET.DBF"};

// The log and the data files of a run, without the execution time.
struct RunResult {
  RunOutcome outcome;
  std::vector<std::string> messages;
  // Each entry is the file name, a newline, then its content, so a failed EXPECT_EQ shows which
  // file differs.
  std::vector<std::string> dataFiles;
};

RunResult Summary(RunSandbox& sandbox) {
  RunResult result{sandbox.outcome, sandbox.Messages(), {}};
  // Only the last message is checked for the execution time, which varies from run to run and
  // would make equal runs compare unequal.
  if (!result.messages.empty() && result.messages.back().starts_with("Время выполнения: "))
    result.messages.pop_back();
  for (const std::string& name : sandbox.DataFileNames())
    if (name != "log.txt") result.dataFiles.push_back(name + "\n" + sandbox.DataFile(name));
  return result;
}

TEST(SourceFolder, TablesAreFoundWhateverTheCaseOfTheirNames) {
  RunSandbox standard;
  standard.Run(ExampleRelease());
  // The standard names give the reference that every renamed case must reproduce exactly: the same
  // outcome, messages and data files.
  const RunResult expected = Summary(standard);
  ASSERT_EQ(expected.outcome, RunOutcome::kCompleted) << standard.observer.log;

  const std::vector<std::vector<std::string>> cases = {
      {"altnames.dbf", "doma.dbf", "kladr.dbf", "socrbase.dbf", "street.dbf"},
      {"Altnames.Dbf", "DOMA.dbf", "kladr.DBF", "SOCRBASE.DBF", "sTrEeT.dBf"},
  };
  for (const std::vector<std::string>& names : cases) {
    SCOPED_TRACE(names[0]);
    RunSandbox sandbox;
    ExampleRelease().Write(sandbox.source);
    // Renaming pairs kStandardNames[i] with names[i].
    for (size_t i = 0; i < names.size(); ++i) fs::rename(sandbox.source / kStandardNames[i], sandbox.source / names[i]);
    // A folder of a table's name is not taken for the table.
    fs::create_directory(sandbox.source / "Kladr.dbf.d");
    sandbox.Run();
    const RunResult result = Summary(sandbox);
    EXPECT_EQ(result.outcome, expected.outcome) << sandbox.observer.log;
    EXPECT_EQ(result.messages, expected.messages);
    EXPECT_EQ(result.dataFiles, expected.dataFiles);
  }
}

#ifndef _WIN32  // names that differ only in case are one name on Windows
// A folder that holds no table but the release's archive is read from it (the
// log says so); with several archives the error names them; tables beside an
// archive are the release.
TEST(SourceFolder, AFolderHoldingOnlyTheArchiveIsReadFromIt) {
  RunSandbox standard;
  standard.Run(ExampleRelease());
  const RunResult expected = Summary(standard);
  ASSERT_EQ(expected.outcome, RunOutcome::kCompleted) << standard.observer.log;

  // The zip holds the tables under BASE/ and carries a mixed-case extension, so the run must find
  // it whatever the case of its extension and read the tables from a folder inside it.
  RunSandbox fromArchive;
  const fs::path tables = fromArchive.root / "tables";
  fs::create_directory(tables);
  ExampleRelease().Write(tables);
  // A failed WriteZip skips the test instead of failing it.
  if (!WriteZip(fromArchive.source / "Base.ZIP", TableMembers(tables, "BASE/")))
    GTEST_SKIP() << "built without libarchive";
  fromArchive.Run();
  RunResult result = Summary(fromArchive);
  ASSERT_EQ(result.outcome, RunOutcome::kCompleted) << fromArchive.observer.log;
  ASSERT_FALSE(result.messages.empty());
  EXPECT_EQ(result.messages.front(),
            "В папке с исходными файлами нет таблиц выпуска, они берутся из архива Base.ZIP");
  // Once the line naming the archive is removed, the remaining messages must match the run on
  // plain tables.
  result.messages.erase(result.messages.begin());
  EXPECT_EQ(result.messages, expected.messages);
  EXPECT_EQ(result.dataFiles, expected.dataFiles);

  RunSandbox several;
  // Base.ZIP and the .7z file count as archives and the folder named folder.rar does not, so the
  // error lists exactly two names, 2024-04.7z before Base.ZIP.
  fs::copy_file(fromArchive.source / "Base.ZIP", several.source / "Base.ZIP");
  WriteBytes(several.source / "2024-04.7z", "an older release");
  fs::create_directory(several.source / "folder.rar");  // a folder is no archive
  several.Run();
  EXPECT_EQ(several.outcome, RunOutcome::kStopped);
  EXPECT_EQ(several.observer.log, "Ошибка: в папке " + platform::PathToUtf8(several.source) +
                                      " нет таблиц выпуска, но есть несколько архивов: 2024-04.7z, Base.ZIP; "
                                      "укажите нужный архив\r\n\r\n");
  // A stopped run must leave the destination empty.
  EXPECT_TRUE(several.DestFiles().empty());

  RunSandbox beside;
  ExampleRelease().Write(beside.source);
  fs::copy_file(fromArchive.source / "Base.ZIP", beside.source / "Base.ZIP");
  // With the tables beside it the archive goes unmentioned: the messages equal the reference, with
  // no leading archive line.
  beside.Run();
  EXPECT_EQ(Summary(beside).messages, expected.messages);
}

TEST(SourceFolder, TwoFilesWhoseNamesDifferOnlyInCaseStopTheRunNamingBoth) {
  RunSandbox sandbox;
  ExampleRelease().Write(sandbox.source);
  fs::copy_file(sandbox.source / "KLADR.DBF", sandbox.source / "kladr.dbf");
  sandbox.Run();
  // The error names the table once, then both spellings, the upper-case one first.
  EXPECT_EQ(sandbox.observer.log, "Ошибка: папка " + platform::PathToUtf8(sandbox.source) +
                                      " содержит таблицу KLADR.DBF дважды: KLADR.DBF и kladr.dbf\r\n\r\n");
  ExpectStoppedCleanly(sandbox);
}
#endif

// What follows "not found": the path looked at, what lies there instead of a
// folder, the folder searched for the tables and the subfolder that holds them.
TEST(SourceFolder, NotFoundLinesSayWhereTheRunLookedAndWhatToDo) {
  // Each case arranges one wrong folder on top of a complete release and gives the whole log it
  // must produce.
  struct Case {
    const char* what;
    std::function<void(RunSandbox&)> arrange;
    std::string log;  // SOURCE and DEST stand for the sandbox's folders
  };
  // Appended only to the last not-found line, it names the folder searched and the one subfolder,
  // 2024-05, that holds all five tables.
  const std::string subfolderHint = "\r\nтаблицы искали в папке SOURCE\r\nтаблицы найдены в подпапке 2024-05: укажите её";
  const Case cases[] = {
      {"a missing source folder", [](RunSandbox& s) { fs::remove_all(s.source); },
       "Ошибка: папка с исходными файлами не найдена\r\nпуть: SOURCE\r\n\r\n"},
      {"no source given", [](RunSandbox& s) { s.request.sourceFolder.clear(); },
       "Ошибка: папка с исходными файлами не найдена\r\nпуть не указан\r\n\r\n"},
      {"a single table as the source",
       [](RunSandbox& s) {
         // Lower-casing the name makes the path equal to the one the TABLE placeholder is replaced
         // with.
         fs::rename(s.source / "KLADR.DBF", s.source / "kladr.dbf");
         s.request.sourceFolder = platform::PathToUtf8(s.source / "kladr.dbf");
       },
       "Ошибка: папка с исходными файлами не найдена\r\nпуть: TABLE - это таблица, а не папка: укажите "
       "папку с таблицами или архив выпуска\r\n\r\n"},
      {"an archive that is not there",
       [](RunSandbox& s) { s.request.sourceFolder = platform::PathToUtf8(s.source / "BASE.7z"); },
       "Ошибка: архив выпуска не найден\r\nпуть: ARCHIVE\r\n\r\n"},
      {"a file as the destination",
       [](RunSandbox& s) {
         // The destination path is replaced by a file of the same name.
         fs::remove_all(s.dest);
         WriteBytes(s.dest, "not a folder");
       },
       "Ошибка: папка назначения не найдена\r\nпуть: DEST - это файл, а не папка\r\n\r\n"},
      {"one table missing",
       [](RunSandbox& s) { fs::remove(s.source / "STREET.DBF"); },
       "Ошибка: не найден файл: STREET.DBF\r\nтаблицы искали в папке SOURCE\r\n\r\n"},
      {"the release's parent folder",
       [](RunSandbox& s) {
         // 2024-04 gets copies and 2024-05 the originals, then 2024-04 loses STREET.DBF, so only
         // 2024-05 is complete and is the subfolder the hint names; the parent itself lacks all
         // five tables, giving five not-found errors.
         fs::create_directory(s.source / "2024-04");  // an older release, without STREET.DBF
         for (const std::string& name : kStandardNames) {
           fs::copy_file(s.source / name, s.source / "2024-04" / name);
           fs::create_directories(s.source / "2024-05");
           fs::rename(s.source / name, s.source / "2024-05" / name);
         }
         fs::remove(s.source / "2024-04" / "STREET.DBF");
       },
       "Ошибка: не найден файл: ALTNAMES.DBF\r\n\r\nОшибка: не найден файл: DOMA.DBF\r\n\r\n"
       "Ошибка: не найден файл: KLADR.DBF\r\n\r\nОшибка: не найден файл: SOCRBASE.DBF\r\n\r\n"
       "Ошибка: не найден файл: STREET.DBF" + subfolderHint + "\r\n\r\n"},
      {"another product's tables, and one of them not a table at all",
       [](RunSandbox& s) {
         // Only ADDROB77.DBF is named as another table: the .txt file is not a .DBF, and OLD.DBF
         // is a folder, so neither is listed.
         for (const std::string& name : kStandardNames) fs::remove(s.source / name);
         WriteBytes(s.source / "ADDROB77.DBF", "x");
         WriteBytes(s.source / "ADDROB77.txt", "x");
         fs::create_directory(s.source / "OLD.DBF");  // a folder, not a table
       },
       "Ошибка: не найден файл: ALTNAMES.DBF\r\n\r\nОшибка: не найден файл: DOMA.DBF\r\n\r\n"
       "Ошибка: не найден файл: KLADR.DBF\r\n\r\nОшибка: не найден файл: SOCRBASE.DBF\r\n\r\n"
       "Ошибка: не найден файл: STREET.DBF\r\nтаблицы искали в папке SOURCE\r\n\r\n"
       "Ошибка: это не выпуск КЛАДР 4.0: в папке лежат другие таблицы: ADDROB77.DBF\r\n\r\n"},
      {"a table of the release among other tables: only the missing ones are told",
       [](RunSandbox& s) {
         // With four release tables present, the foreign table draws no error about another
         // product; only STREET.DBF is reported.
         fs::remove(s.source / "STREET.DBF");
         WriteBytes(s.source / "ADDROB77.DBF", "x");
       },
       "Ошибка: не найден файл: STREET.DBF\r\nтаблицы искали в папке SOURCE\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunSandbox sandbox;
    ExampleRelease().Write(sandbox.source);
    c.arrange(sandbox);
    sandbox.Run();
    std::string expected = c.log;
    // Each placeholder is replaced at every occurrence by its path in UTF-8, each search starting
    // again from the front of the string.
    for (const auto& [name, folder] : {std::pair{"TABLE", sandbox.source / "kladr.dbf"}, std::pair{"ARCHIVE", sandbox.source / "BASE.7z"},
                                       std::pair{"SOURCE", sandbox.source}, std::pair{"DEST", sandbox.dest}})
      for (size_t at; (at = expected.find(name)) != std::string::npos;)
        expected.replace(at, std::string_view(name).size(), platform::PathToUtf8(folder));
    // The whole log is compared, so an extra or reordered message fails the case.
    EXPECT_EQ(sandbox.observer.log, expected);
    EXPECT_EQ(sandbox.outcome, RunOutcome::kStopped);
    // No stopped case may leave anything in the destination folder.
    EXPECT_TRUE(sandbox.DestFiles().empty());
  }
}

}  // namespace
}  // namespace kladr::test
