#include "run/run_driver.h"

#include <chrono>
#include <exception>
#include <new>
#include <string>

#include "base/platform.h"
#include "run/control_values.h"
#include "run/elapsed_time.h"
#include "run/run_counters.h"
#include "run/run_log.h"
#include "run/update_moment.h"

namespace kladr {
namespace {

RunOutcome Run(RunView& view, const RunInput& input) {
  ClearLogMessageDisplay(view);
  view.EnableDisableControls(false);
  const auto startTime = std::chrono::steady_clock::now();
  RunCounters counters;

  const std::string sourceFolder = platform::Utf8ToSystem(input.sourceFolder);
  const std::string destFolder = platform::Utf8ToSystem(input.destinationFolder);
  const bool sourceFound = platform::DirectoryExists(platform::PathFromUtf8(sourceFolder));
  const bool destFound = platform::DirectoryExists(platform::PathFromUtf8(destFolder));
  if (!sourceFound || !destFound) {
    if (!sourceFound) AddLogMessage(view, "папка с исходными файлами не найдена", true);
    if (!destFound) AddLogMessage(view, "папка назначения не найдена", true);
    view.EnableDisableControls(true);
    return RunOutcome::kStopped;
  }

  const std::optional<UpdateMoment> moment = ComputeUpdateMoment(input);
  if (!moment) {
    AddLogMessage(view,
                  "дата обновления не может быть позже 2038-01-19 03:14:07 GMT "
                  "и раньше 1901-12-13 20:45:52 GMT",
                  true);
    view.EnableDisableControls(true);
    return RunOutcome::kStopped;
  }

  const bool mismatch = LogControlValues(view, counters);
  AddLogMessage(view, "Время выполнения: " + FormatElapsedTime(std::chrono::steady_clock::now() - startTime),
                false);
  view.EnableDisableControls(true);
  return mismatch ? RunOutcome::kCompletedWithMismatch : RunOutcome::kCompleted;
}

}  // namespace

RunOutcome StartButtonClick(RunView& view, const RunInput& input) {
  // An error that no stage turned into its own message ends the run here, with
  // its text in the log, and the window returns to idle.
  try {
    return Run(view, input);
  } catch (const std::bad_alloc&) {
    AddLogMessage(view, "недостаточно памяти", true);
  } catch (const std::exception& e) {
    AddLogMessage(view, e.what(), true);
  } catch (...) {
    AddLogMessage(view, "непредвиденная ошибка", true);
  }
  view.EnableDisableControls(true);
  return RunOutcome::kStopped;
}

}  // namespace kladr
