// The execution time of a run, shown in the user's long time format.
#pragma once

#include <chrono>
#include <string>

namespace kladr {

// Only the part below 24 hours is shown, as the long time format has no days.
std::string FormatElapsedTime(std::chrono::steady_clock::duration elapsed);

}  // namespace kladr
