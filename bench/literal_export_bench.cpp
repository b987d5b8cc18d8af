// The whole conversion run with the per-region export done the literal way
// (four full table scans per region, the reference kept with the tests) next
// to the same run with the grouped export of kladr-pack. The release folder
// comes from KLADR_BENCH_SOURCE (see bench/run_benchmark.sh, which makes the
// releases with tools/make_release.py); each run writes a real package.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "package/write/wizard_package.h"
#include "run/control_values.h"
#include "run/package_file.h"
#include "run/region_export.h"
#include "run/region_list.h"
#include "run/run_context.h"
#include "run/source_check.h"
#include "run/store_locations.h"
#include "run/summary_lists.h"
#include "run/update_moment.h"
#include "tests/support/literal_region_export.h"

namespace {

using namespace kladr;

// Answers yes to the overwrite; the run keeps its own log.
class QuietObserver : public RunObserver {
 public:
  void OnLogMessage(std::string_view, bool) override {}
  void OnCurrentAction(std::string_view) override {}
  void OnProgressRange(ProgressBar, int, int) override {}
  void OnProgressPosition(ProgressBar, int) override {}
  void Breathe() override {}
  bool ConfirmOverwrite(std::string_view) override { return true; }
};

std::string SourceFolder() {
  const char* source = std::getenv("KLADR_BENCH_SOURCE");
  return source ? source : "";
}

// The stages of a run in the driver's order, with the given per-region export.
template <typename Export>
void ConvertOnce(const std::string& source, const std::filesystem::path& dest, Export exportRegions) {
  QuietObserver observer;
  WizardPackage package;
  RunContext run(observer, package);
  const FolderTables found = FindTablesInFolder(source);
  TestTablesOpen(found, {source, false});
  const TablePaths& tables = found.paths;
  RunRequest request;
  request.year = 2014;
  request.month = 1;
  request.day = 15;
  const std::optional<UpdateMoment> moment = ComputeUpdateMoment(request);
  const std::optional<PackageTarget> target = ChoosePackageTarget(dest.string(), *moment, run);
  if (!target) throw std::runtime_error("package not opened");
  CreatePackage(*target, *moment, package, run);
  RunCounters counters;
  counters.initial = CheckTableContents(tables, run);
  RegionList regions = BuildRegionList(tables[KladrTableId::kKladr], run);
  counters.saved = exportRegions(tables, regions.actual, run);
  const SummaryLists summary = WriteSummaryLists(tables[KladrTableId::kSocrbase], regions, moment->timestamp, run);
  WriteStoreLocations(regions.actual, summary.socrBase, run);
  LogControlValues(run.log, counters);
  CompletePackage(*target, package, run);
}

template <typename Export>
void ConvertRelease(benchmark::State& st, Export exportRegions) {
  const std::string source = SourceFolder();
  if (source.empty()) {
    st.SkipWithError("set KLADR_BENCH_SOURCE to a release folder (tools/make_release.py)");
    return;
  }
  const std::filesystem::path dest =
      std::filesystem::temp_directory_path() / ("kladr-literal-bench-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(dest);
  for (auto _ : st) ConvertOnce(source, dest, exportRegions);
  std::filesystem::remove_all(dest);
}

void BM_LiteralExport(benchmark::State& st) { ConvertRelease(st, kladr::test::ExportRegionsByRescans); }
void BM_GroupedExport(benchmark::State& st) {
  ConvertRelease(st, [](const kladr::TablePaths& tables, std::vector<kladr::Region>& regions, kladr::RunContext& run) {
    return kladr::ExportRegions(tables, regions, run);
  });
}

BENCHMARK(BM_LiteralExport)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_GroupedExport)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
