// The execution time of a run, written as a duration.
#pragma once

#include <chrono>
#include <string>

namespace kladr {

// Hours, minutes and seconds, "H:MM:SS" ("0:00:07", "26:03:10"): a duration,
// so never through the clock format of the user's settings (no AM/PM, no
// wrap at 24 hours).
std::string FormatElapsedTime(std::chrono::steady_clock::duration elapsed);

}  // namespace kladr
