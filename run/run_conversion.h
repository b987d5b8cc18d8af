// The conversion run: one synchronous call that checks a release, converts it
// and writes the package, telling a RunObserver what happens.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "run/run_observer.h"

namespace kladr {

// What the operator asks for: the two folders and the update moment.
struct RunRequest {
  std::string sourceFolder;       // UTF-8, as typed
  std::string destinationFolder;  // UTF-8, as typed
  int year = 1970, month = 1, day = 1;  // the update moment, read as GMT
  int hour = 0, minute = 0, second = 0;
  // The machine's clock in Unix seconds, which a moment far ahead of it is
  // warned against; empty: the system's clock.
  std::function<int64_t()> clock;
};

enum class RunOutcome {
  kCompleted,              // package complete, all control values match
  kCompletedWithMismatch,  // package complete, with a warning: a control value differs or a
                           // table disagrees with its header (the moment may lie ahead too)
  kCompletedAheadOfClock,  // package complete, with a warning: every control value matches,
                           // but the moment lies more than a day ahead of the machine's clock
  kStopped,                // an error was logged; no package under the final name
  kDeclined,               // the package exists and the overwrite was declined
};

// Whether the run left its package (green or yellow).
constexpr bool LeftPackage(RunOutcome outcome) {
  return outcome == RunOutcome::kCompleted || outcome == RunOutcome::kCompletedWithMismatch ||
         outcome == RunOutcome::kCompletedAheadOfClock;
}

// The whole run. Never throws: an error that ends the run is logged with the
// error prefix and the outcome is kStopped. The package stores the run's own
// log as log.txt.
RunOutcome RunConversion(const RunRequest& request, RunObserver& observer);

}  // namespace kladr
