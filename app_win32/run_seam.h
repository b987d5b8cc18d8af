// The run as the window sees it: the request, the outcome, the observer that the
// run reports to, and the call that runs it. (Stands in for run/run_observer.h and
// run/run_conversion.h until they arrive; see run_seam_adapter.cpp.)
#pragma once

#include <string_view>

#include "run/run_driver.h"

namespace kladr {

enum class ProgressBar { kOverall, kCurrent };

// What a conversion run tells its front end, and the one question it asks.
// All calls come from the thread that called RunConversion.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // One log message as the run logged it (an error carries the "Ошибка: " prefix;
  // may hold CR LF inside; no trailing line break).
  virtual void OnLogMessage(std::string_view text, bool isError) = 0;
  virtual void OnCurrentAction(std::string_view text) = 0;
  virtual void OnProgressRange(ProgressBar bar, int minimum, int maximum) = 0;
  virtual void OnProgressPosition(ProgressBar bar, int position) = 0;  // repaint now
  // Once per record of a long loop and while compressing.
  virtual void Breathe() = 0;
  // The overwrite question (UTF-8); true only for Yes.
  virtual bool ConfirmOverwrite(std::string_view question) = 0;
};

using RunRequest = RunInput;

// The whole run. Never throws.
RunOutcome RunConversion(const RunRequest& request, RunObserver& observer);

}  // namespace kladr
