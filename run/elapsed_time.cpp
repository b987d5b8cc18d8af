#include "run/elapsed_time.h"

#include "base/platform.h"

namespace kladr {

std::string FormatElapsedTime(std::chrono::steady_clock::duration elapsed) {
  using namespace std::chrono;
  int64_t seconds = duration_cast<std::chrono::seconds>(elapsed).count();
  if (seconds < 0) seconds = 0;
  seconds %= 86400;
  DateTimeParts parts;  // the time of day on the zero date
  parts.hour = static_cast<int>(seconds / 3600);
  parts.minute = static_cast<int>(seconds / 60 % 60);
  parts.second = static_cast<int>(seconds % 60);
  return platform::FormatLongTime(parts);
}

}  // namespace kladr
