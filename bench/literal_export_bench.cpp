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

#include "package/wizard_package.h"
#include "run/control_values.h"
#include "run/package_file.h"
#include "run/region_export.h"
#include "run/region_list.h"
#include "run/run_state.h"
#include "run/source_check.h"
#include "run/store_locations.h"
#include "run/summary_lists.h"
#include "run/update_moment.h"
#include "tests/support/literal_region_export.h"

namespace {

using namespace kladr;

// Keeps the log (it goes into the package) and answers yes to the overwrite.
class QuietView : public RunView {
 public:
  void ClearLog() override { log_.clear(); }
  void AppendLogText(std::string_view text) override { log_.append(text); }
  std::string LogText() const override { return log_; }
  void SetLogColour(LogColour) override {}
  void SetCurrentAction(std::string_view) override {}
  void SetProgressRange(ProgressBarId, int, int) override {}
  void SetProgressPosition(ProgressBarId, int) override {}
  void RepaintProgress(ProgressBarId) override {}
  void EnableDisableControls(bool) override {}
  void CycleProcessMessages() override {}
  bool AskOverwrite(const std::string&, const std::string&) override { return true; }

 private:
  std::string log_;
};

std::string SourceFolder() {
  const char* source = std::getenv("KLADR_BENCH_SOURCE");
  return source ? source : "";
}

// The stages of a run in the driver's order, with the given per-region export.
template <typename Export>
void ConvertOnce(const std::string& source, const std::filesystem::path& dest, Export exportRegions) {
  QuietView view;
  WizardPackage package;
  RunState state(view, package);
  state.SourceFolder = source;
  state.DestFolder = dest.string();
  if (!RunTableTests(state)) throw std::runtime_error("the release folder fails the table tests");
  RunInput input;
  input.year = 2014;
  input.month = 1;
  input.day = 15;
  const std::optional<UpdateMoment> moment = ComputeUpdateMoment(input);
  state.UpdateDateTime = moment->UpdateDateTime;
  state.UpdateTimestamp = moment->UpdateTimestamp;
  if (OpenPackage(state, package) != PackageOpening::kOpened) throw std::runtime_error("package not opened");
  if (!RunTableCheck(state) || !BuildRegionList(state)) throw std::runtime_error("table check failed");
  exportRegions(state);
  WriteSummaryLists(state);
  WriteStoreLocations(state);
  LogControlValues(view, state.counters);
  if (!CompletePackage(state, package)) throw std::runtime_error("package not completed");
}

template <typename Export>
void RunConversion(benchmark::State& st, Export exportRegions) {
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

void BM_LiteralExport(benchmark::State& st) { RunConversion(st, kladr::test::ExportRegionsByRescans); }
void BM_GroupedExport(benchmark::State& st) { RunConversion(st, kladr::ExportRegions); }

BENCHMARK(BM_LiteralExport)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_GroupedExport)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
