#include "run/run_driver.h"

#include <chrono>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "base/platform.h"
#include "package/wizard_package.h"
#include "run/control_values.h"
#include "run/elapsed_time.h"
#include "run/package_file.h"
#include "run/region_export.h"
#include "run/region_list.h"
#include "run/run_log.h"
#include "run/run_state.h"
#include "run/source_check.h"
#include "run/store_locations.h"
#include "run/summary_lists.h"
#include "run/update_moment.h"

namespace kladr {
namespace {

constexpr const char* kMomentOutOfRange =
    "дата обновления должна лежать в пределах от 1901-12-13 20:45:52 до 2038-01-19 03:14:07 GMT";

RunOutcome Stop(RunView& view) {
  view.EnableDisableControls(true);
  return RunOutcome::kStopped;
}

RunOutcome Run(RunView& view, const RunInput& input, WizardPackage& package) {
  ClearLogMessageDisplay(view);
  view.EnableDisableControls(false);
  const auto startTime = std::chrono::steady_clock::now();
  RunState state(view, package);  // all counters start at 0

  // The folder texts stay UTF-8: the platform layer opens files by their wide
  // names on Windows, and a narrow code page would lose Cyrillic folder names.
  state.SourceFolder = input.sourceFolder;
  state.DestFolder = input.destinationFolder;
  const bool sourceFound = platform::DirectoryExists(platform::PathFromUtf8(state.SourceFolder));
  const bool destFound = platform::DirectoryExists(platform::PathFromUtf8(state.DestFolder));
  if (!sourceFound || !destFound) {
    if (!sourceFound) AddLogMessage(view, "папка с исходными файлами не найдена", true);
    if (!destFound) AddLogMessage(view, "папка назначения не найдена", true);
    return Stop(view);
  }

  if (!RunTableTests(state)) return Stop(view);

  // The moment must fit the 32-bit timestamp of regions.csv and of the log.
  const std::optional<UpdateMoment> moment = ComputeUpdateMoment(input);
  if (!moment) {
    AddLogMessage(view, kMomentOutOfRange, true);
    return Stop(view);
  }
  state.UpdateDateTime = moment->UpdateDateTime;
  state.UpdateTimestamp = moment->UpdateTimestamp;

  switch (OpenPackage(state, package)) {
    case PackageOpening::kOpened: break;
    case PackageOpening::kDeclined:
      view.EnableDisableControls(true);
      return RunOutcome::kDeclined;
    case PackageOpening::kFailed: return Stop(view);
  }

  // From here on a run that stops takes its unfinished package with it.
  if (!RunTableCheck(state) || !BuildRegionList(state)) {
    package.Abandon();
    return Stop(view);
  }
  ExportRegions(state);
  WriteSummaryLists(state);
  WriteStoreLocations(state);

  const bool mismatch = LogControlValues(view, state.counters);
  AddLogMessage(view,
                "Время выполнения: " + FormatElapsedTime(std::chrono::steady_clock::now() - startTime), false);
  if (!CompletePackage(state, package)) return Stop(view);

  view.EnableDisableControls(true);
  return mismatch ? RunOutcome::kCompletedWithMismatch : RunOutcome::kCompleted;
}

}  // namespace

RunOutcome StartButtonClick(RunView& view, const RunInput& input) {
  // An error that no stage turned into its own message ends the run here: the
  // unfinished package is removed, the error's text is logged and the window
  // returns to idle.
  WizardPackage package;
  // Compressing a large data file takes a good part of a second; the window
  // breathes in between as it does during the record loops.
  package.SetProgressObserver([&view] { view.CycleProcessMessages(); });
  std::string message;
  try {
    return Run(view, input, package);
  } catch (const std::bad_alloc&) {
    message = "недостаточно памяти";
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "непредвиденная ошибка";
  }
  try {
    package.Abandon();
    AddLogMessage(view, message, true);
    view.EnableDisableControls(true);
  } catch (...) {
    // The front end failed as well; there is nobody left to tell.
  }
  return RunOutcome::kStopped;
}

}  // namespace kladr
