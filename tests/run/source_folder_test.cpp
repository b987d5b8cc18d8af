// The release's folder as operators hand it over: table names in any case, and
// what the log tells when the folder is not what the run needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/platform.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/example_release.h"
#include "tests/support/run_sandbox.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kStandardNames = {"ALTNAMES.DBF", "DOMA.DBF", "KLADR.DBF", "SOCRBASE.DBF",
                                                 "STREET.DBF"};

// The log and the data files of a run, without the execution time.
struct RunResult {
  RunOutcome outcome;
  std::vector<std::string> messages;
  std::vector<std::string> dataFiles;
};

RunResult Summary(RunSandbox& sandbox) {
  RunResult result{sandbox.outcome, sandbox.Messages(), {}};
  if (!result.messages.empty() && result.messages.back().starts_with("Время выполнения: "))
    result.messages.pop_back();
  for (const std::string& name : sandbox.DataFileNames())
    if (name != "log.txt") result.dataFiles.push_back(name + "\n" + sandbox.DataFile(name));
  return result;
}

TEST(SourceFolder, TablesAreFoundWhateverTheCaseOfTheirNames) {
  RunSandbox standard;
  standard.Run(ExampleRelease());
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
TEST(SourceFolder, TwoFilesWhoseNamesDifferOnlyInCaseStopTheRunNamingBoth) {
  RunSandbox sandbox;
  ExampleRelease().Write(sandbox.source);
  fs::copy_file(sandbox.source / "KLADR.DBF", sandbox.source / "kladr.dbf");
  sandbox.Run();
  EXPECT_EQ(sandbox.observer.log, "Ошибка: папка " + platform::PathToUtf8(sandbox.source) +
                                      " содержит таблицу KLADR.DBF дважды: KLADR.DBF и kladr.dbf\r\n\r\n");
  ExpectStoppedCleanly(sandbox);
}
#endif

}  // namespace
}  // namespace kladr::test
