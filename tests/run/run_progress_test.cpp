// What a front end sees of a long run: the current bar moves every 3636
// records, the front end may breathe once per record and while a large data
// file is compressed, the overall bar ends full.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/platform.h"
#include "package/write/gzip_file_stream.h"
#include "tests/support/example_release.h"
#include "tests/support/release_archive.h"
#include "tests/support/run_sandbox.h"

namespace kladr::test {
namespace {

using Steps = std::vector<std::pair<std::string, int>>;

// The current bar's positions under one action, between its start at 0 and its end full.
Steps StepsDuring(const RecordingObserver& observer, const std::string& action, int full) {
  Steps found;
  for (const auto& p : observer.currentPositions)
    if (p.first == action && p.second != 0 && p.second != full) found.push_back(p);
  return found;
}

size_t AllSteps(const RecordingObserver& observer) {
  size_t steps = 0;
  for (const auto& p : observer.currentPositions) steps += p.second > 0 && p.second % 3636 == 0;
  return steps;
}

TEST(RunProgress, CurrentBarMovesEvery3636RecordsAndTheWindowBreathesPerRecord) {
  ReleaseFixture release = ExampleRelease();
  for (int i = 0; i < 8000; ++i)
    release.street.push_back({"Улица " + std::to_string(i), "ул", "770000000000" + std::to_string(10000 + i),
                              "", "", "", ""});
  RunSandbox sandbox;
  std::map<std::string, long> breathsAtAction;
  sandbox.observer.onAction = [&](std::string_view action) {
    breathsAtAction[std::string(action)] = sandbox.observer.breaths;
  };
  ASSERT_EQ(sandbox.Run(release), RunOutcome::kCompleted) << sandbox.observer.log;

  // STREET.DBF is the largest table here, so its grouping pass is read beside
  // the others; its bar still takes every step.
  const int streetRecords = static_cast<int>(release.street.size());
  const std::string grouping = "Распределение записей таблицы STREET.DBF по регионам";
  EXPECT_EQ(StepsDuring(sandbox.observer, grouping, streetRecords), (Steps{{grouping, 3636}, {grouping, 7272}}));
  const std::string export77 = "Обработка региона \"Москва г\", создание файла \"region_77_street.csv\"";
  EXPECT_EQ(StepsDuring(sandbox.observer, export77, 8000 + 1), (Steps{{export77, 3636}, {export77, 7272}}));
  EXPECT_EQ(AllSteps(sandbox.observer), 4u);

  // Every written record lets the window breathe.
  const std::string doma77 = "Обработка региона \"Москва г\", создание файла \"region_77_doma.csv\"";
  ASSERT_TRUE(breathsAtAction.count(export77) && breathsAtAction.count(doma77));
  EXPECT_GE(breathsAtAction[doma77] - breathsAtAction[export77], 8001);
  EXPECT_EQ(sandbox.observer.overall.position, sandbox.observer.overall.maximum);
}

// A house list of several MB is compressed in one piece when its file is
// stored; the pump must keep running through that, not only through the loop
// over the records.
TEST(RunProgress, TheWindowBreathesWhileALargeDataFileIsCompressed) {
  ReleaseFixture release = ExampleRelease();
  constexpr int kHouses = 40000;
  uint32_t noise = 12345;
  for (int i = 0; i < kHouses; ++i) {
    std::string name;
    for (int c = 0; c < 40; ++c) {
      noise = noise * 1664525u + 1013904223u;
      name += static_cast<char>('0' + (noise >> 24) % 10);
    }
    release.doma.push_back({name, "", "ДОМ", "50001000000" + std::to_string(10000000 + i), "143900", "5001", "",
                            "46204000000"});
  }
  RunSandbox sandbox;
  std::map<std::string, long> cyclesAtAction;
  sandbox.observer.onAction = [&](std::string_view action) { cyclesAtAction[std::string(action)] = sandbox.observer.breaths; };
  ASSERT_EQ(sandbox.Run(release), RunOutcome::kCompleted) << sandbox.observer.log;

  const std::string doma = "Обработка региона \"Московская обл\", создание файла \"region_50_doma.csv\"";
  const std::string altnames = "Обработка региона \"Московская обл\", создание файла \"region_50_altnames.csv\"";
  ASSERT_TRUE(cyclesAtAction.count(doma) && cyclesAtAction.count(altnames));
  const size_t fileSize = sandbox.DataFile("region_50_doma.csv").size();
  ASSERT_GT(fileSize, 3'000'000u);

  // Between the two actions: one call per house record, then the storing of the file.
  const long records = kHouses + 1;
  const long whileStoring = cyclesAtAction[altnames] - cyclesAtAction[doma] - records;
  EXPECT_GE(whileStoring, static_cast<long>(fileSize / GzipFileStream::kObserverInterval) - 1);
}

// From an archive, unpacking is the first stage of the overall bar: the bar
// never falls back when the conversion begins its own count, and ends full.
TEST(RunProgress, TheOverallBarOnlyMovesForwardThroughUnpackingAndConversion) {
  RunSandbox sandbox;
  const std::filesystem::path tables = sandbox.root / "tables";
  std::filesystem::create_directory(tables);
  ExampleRelease().Write(tables);
  const std::filesystem::path archive = sandbox.source / "BASE.zip";
  if (!WriteZip(archive, TableMembers(tables, ""))) GTEST_SKIP() << "built without libarchive";
  sandbox.request.sourceFolder = platform::PathToUtf8(archive);
  double fullAtConversionStart = -1;
  sandbox.observer.onAction = [&](std::string_view action) {
    const RecordingObserver::Bar& bar = sandbox.observer.overall;
    if (fullAtConversionStart < 0 && !action.starts_with("Распаковка") && bar.maximum > bar.minimum)
      fullAtConversionStart = double(bar.position - bar.minimum) / (bar.maximum - bar.minimum);
  };
  ASSERT_EQ(sandbox.Run(), RunOutcome::kCompleted) << sandbox.observer.log;

  const std::vector<double>& fractions = sandbox.observer.overallFractions;
  ASSERT_FALSE(fractions.empty());
  EXPECT_EQ(fractions.front(), 0.0);
  EXPECT_EQ(fractions.back(), 1.0);
  for (size_t i = 1; i < fractions.size(); ++i)
    EXPECT_GE(fractions[i], fractions[i - 1]) << "step " << i << " of " << fractions.size();
  // Unpacking has filled part of it when the conversion's first action comes.
  EXPECT_GT(fullAtConversionStart, 0.0);
  EXPECT_LT(fullAtConversionStart, 0.5);
}

// A run starts with both bars empty: one declined at its question does not
// leave them full from the run before.
TEST(RunProgress, BothBarsStartEmptyEvenWhenTheRunEndsAtTheQuestion) {
  RunSandbox sandbox;
  ASSERT_EQ(sandbox.Run(ExampleRelease()), RunOutcome::kCompleted) << sandbox.observer.log;
  ASSERT_GT(sandbox.observer.overall.position, 0);
  ASSERT_GT(sandbox.observer.current.position, 0);
  sandbox.observer.answerYes = false;
  ASSERT_EQ(sandbox.Run(), RunOutcome::kDeclined) << sandbox.observer.log;
  EXPECT_EQ(sandbox.observer.overall.position, 0);
  EXPECT_EQ(sandbox.observer.current.position, 0);
}

}  // namespace
}  // namespace kladr::test
