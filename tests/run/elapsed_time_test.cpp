// The execution time is a duration: hours, minutes and seconds, whatever the
// user's clock format.
#include <gtest/gtest.h>

#include <chrono>

#include "run/elapsed_time.h"

namespace kladr::test {
namespace {

TEST(ElapsedTime, IsWrittenAsHoursMinutesAndSeconds) {
  using namespace std::chrono;
  const struct {
    steady_clock::duration elapsed;
    const char* text;
  } cases[] = {
      {milliseconds(0), "0:00:00"},
      {milliseconds(999), "0:00:00"},
      {seconds(7), "0:00:07"},
      {minutes(12) + seconds(5), "0:12:05"},
      {hours(1) + minutes(1) + seconds(1), "1:01:01"},
      {hours(13), "13:00:00"},  // never a clock's 1 PM
      {hours(26) + minutes(3) + seconds(10), "26:03:10"},  // no wrap at a day
      {seconds(-5), "0:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatElapsedTime(c.elapsed), c.text);
}

}  // namespace
}  // namespace kladr::test
