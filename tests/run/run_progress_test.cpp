// The window's view of a long run: the current bar is repainted every 3636
// records, the message pump runs once per record and while a large data file
// is compressed, the global bar ends full.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "package/gz_file_stream.h"
#include "tests/run/example_release.h"
#include "tests/run/run_sandbox.h"

namespace kladr::test {
namespace {

using Repaints = std::vector<std::pair<std::string, int>>;

Repaints RepaintsDuring(const RecordingView& view, const std::string& action) {
  Repaints found;
  for (const auto& r : view.currentRepaints)
    if (r.first == action) found.push_back(r);
  return found;
}

TEST(RunProgress, CurrentBarMovesEvery3636RecordsAndTheWindowBreathesPerRecord) {
  ReleaseFixture release = ExampleRelease();
  for (int i = 0; i < 8000; ++i)
    release.street.push_back({"Улица " + std::to_string(i), "ул", "770000000000" + std::to_string(10000 + i),
                              "", "", "", ""});
  RunSandbox sandbox;
  ASSERT_EQ(sandbox.Run(release), RunOutcome::kCompleted) << sandbox.view.log;

  const std::string grouping = "Распределение записей таблицы STREET.DBF по регионам";
  EXPECT_EQ(RepaintsDuring(sandbox.view, grouping), (Repaints{{grouping, 3636}, {grouping, 7272}}));
  const std::string export77 = "Обработка региона \"Москва г\", создание файла \"region_77_street.csv\"";
  EXPECT_EQ(RepaintsDuring(sandbox.view, export77), (Repaints{{export77, 3636}, {export77, 7272}}));
  EXPECT_EQ(sandbox.view.currentRepaints.size(), 4u);

  // Every visited and every written record lets the window breathe.
  EXPECT_GE(sandbox.view.cycles, 2 * 8001);
  EXPECT_EQ(sandbox.view.global.position, sandbox.view.global.maximum);
  EXPECT_EQ(sandbox.view.action, "Текущее действие");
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
  sandbox.view.onAction = [&](std::string_view action) { cyclesAtAction[std::string(action)] = sandbox.view.cycles; };
  ASSERT_EQ(sandbox.Run(release), RunOutcome::kCompleted) << sandbox.view.log;

  const std::string doma = "Обработка региона \"Московская обл\", создание файла \"region_50_doma.csv\"";
  const std::string altnames = "Обработка региона \"Московская обл\", создание файла \"region_50_altnames.csv\"";
  ASSERT_TRUE(cyclesAtAction.count(doma) && cyclesAtAction.count(altnames));
  const size_t fileSize = sandbox.DataFile("region_50_doma.csv").size();
  ASSERT_GT(fileSize, 3'000'000u);

  // Between the two actions: one call per house record, then the storing of the file.
  const long records = kHouses + 1;
  const long whileStoring = cyclesAtAction[altnames] - cyclesAtAction[doma] - records;
  EXPECT_GE(whileStoring, static_cast<long>(fileSize / TGZFileStream::kObserverInterval) - 1);
}

}  // namespace
}  // namespace kladr::test
