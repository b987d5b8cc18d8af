/*
 * Formats a steady-clock duration as whole-second "H:MM:SS" with unwrapped hours, so 93790 seconds
 * gives "26:03:10".
 */
#include "run/elapsed_time.h"

#include <cstdio>

namespace kladr {

std::string FormatElapsedTime(std::chrono::steady_clock::duration elapsed) {
  long long seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  if (seconds < 0) seconds = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

}  // namespace kladr
