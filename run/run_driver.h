// The conversion run: one synchronous call that checks the source, converts it
// and writes the package, reporting through a RunView.
#pragma once

#include <string>

#include "run/run_view.h"

namespace kladr {

// What the window shows when the start button is pressed.
struct RunInput {
  std::string sourceFolder;       // UTF-8, as typed
  std::string destinationFolder;  // UTF-8, as typed
  int year = 1970, month = 1, day = 1;  // the update moment, read as GMT
  int hour = 0, minute = 0, second = 0;
};

enum class RunOutcome {
  kCompleted,              // package complete, all control values match
  kCompletedWithMismatch,  // package complete, a control value differs
  kStopped,                // an error was logged; no package under the final name
  kDeclined,               // the package exists and the overwrite was declined
};

// StartButtonClick: the whole run. Never throws: an unexpected error is logged
// with the error prefix and the run stops.
RunOutcome StartButtonClick(RunView& view, const RunInput& input);

}  // namespace kladr
