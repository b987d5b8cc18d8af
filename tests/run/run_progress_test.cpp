// The window's view of a long run: the current bar is repainted every 3636
// records, the message pump runs once per record, the global bar ends full.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

}  // namespace
}  // namespace kladr::test
