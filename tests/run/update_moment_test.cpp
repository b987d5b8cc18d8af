/*
 * Tests how a requested update moment becomes the package's stamp. The six date and time fields of
 * a RunRequest are read as GMT and turned into 32-bit Unix seconds. Moments outside the range the
 * sites accept are refused, and so are impossible dates. A moment more than a day past the clock
 * draws a warning, and the package file name spells out the moment.
 */
#include <gtest/gtest.h>

#include "base/date_time.h"
#include "package/write/wizard_package.h"
#include "run/package_file.h"
#include "run/update_moment.h"

namespace kladr {
namespace {

// Builds a RunRequest with only the six date and time fields set; every other field keeps its
// default.
RunRequest Moment(int y, int mo, int d, int h, int mi, int s) {
  RunRequest input;
  input.year = y;
  input.month = mo;
  input.day = d;
  input.hour = h;
  input.minute = mi;
  input.second = s;
  return input;
}

TEST(UpdateMoment, TimestampIsTheUnixTimeOfTheMomentReadAsGmt) {
  struct Case {
    RunRequest input;
    // Expected seconds since 1970-01-01 00:00:00 GMT. 2147483647 is the largest int32_t, so
    // 2038-01-19 03:14:07 is the last moment that fits.
    int32_t timestamp;
  } cases[] = {
      {Moment(2010, 5, 17, 9, 5, 0), 1274087100},
      {Moment(2011, 1, 1, 0, 0, 0), 1293840000},
      {Moment(2038, 1, 19, 3, 14, 7), 2147483647},
      {Moment(2008, 1, 10, 21, 20, 0), 1200000000},
  };
  for (const Case& c : cases) {
    const auto moment = ComputeUpdateMoment(c.input);
    ASSERT_TRUE(moment.has_value()) << c.timestamp;
    EXPECT_EQ(moment->timestamp, c.timestamp);
    // The dateTime kept in the moment must convert back to the same seconds, so both halves of the
    // result agree.
    EXPECT_EQ(DateTimeToUnix(moment->dateTime), c.timestamp);
  }
}

// After 2038-01-19 03:14:07 the timestamp no longer fits 32 bits; before
// 2008-01-10 21:20:00 (1200000000) the wizard on a site refuses the package.
TEST(UpdateMoment, MomentsOutsideWhatTheSitesAcceptAreRefused) {
  // Each limit is tried one second beyond it, next to moments far outside. 1970-01-01 is timestamp
  // 0, and 1901-12-13 20:45:52 is -2147483648, the smallest int32_t.
  for (const RunRequest& outside : {Moment(2038, 1, 19, 3, 14, 8), Moment(2100, 1, 1, 0, 0, 0),
                                    Moment(2008, 1, 10, 21, 19, 59), Moment(2007, 4, 10, 0, 0, 0),
                                    Moment(1970, 1, 1, 0, 0, 0), Moment(1901, 12, 13, 20, 45, 52)})
    EXPECT_FALSE(ComputeUpdateMoment(outside).has_value()) << outside.year << "-" << outside.month;
}

// A moment more than a day ahead of the clock is warned against; up to a day
// ahead (time zones, a clock a little behind) it is not.
TEST(UpdateMoment, OnlyAMomentMoreThanADayAheadOfTheClockIsWarnedAgainst) {
  const int64_t clock = 1700000000;  // 2023-11-14 22:13:20
  EXPECT_EQ(FutureMomentWarning(1700000000, clock), "");
  // Exactly 86400 seconds (one day) ahead is still silent: the bound is inclusive.
  EXPECT_EQ(FutureMomentWarning(1700000000 + 86400, clock), "");
  // A moment in the past never warns.
  EXPECT_EQ(FutureMomentWarning(1200000000, clock), "");
  // One second more, 86401, warns. The text shows both moments as GMT dates.
  EXPECT_EQ(FutureMomentWarning(1700000000 + 86401, clock),
            "Внимание: дата обновления 2023-11-15 22:13:21 GMT позже даты на часах компьютера "
            "(2023-11-14 22:13:20 GMT) больше чем на сутки: сайты, загрузившие этот пакет, не примут следующий "
            "пакет с более ранней датой");
  // The largest accepted moment is far ahead of this clock and warns too.
  EXPECT_NE(FutureMomentWarning(2147483647, clock), "");
}

TEST(UpdateMoment, OnlyRealDatesAndTimesAreMoments) {
  // 2012 and 2000 (divisible by 400) have a 29 February; year 1 still counts as real.
  for (const RunRequest& real : {Moment(2012, 2, 29, 0, 0, 0), Moment(2000, 2, 29, 23, 59, 59),
                                 Moment(2010, 12, 31, 0, 0, 0), Moment(1, 1, 1, 0, 0, 0)})
    EXPECT_TRUE(IsRealMoment(real)) << real.year << "-" << real.month << "-" << real.day;
  // 1900 is divisible by 100 but not by 400, so it has no 29 February. Month 13, June 31, day 0, a
  // negative second, year 0 and the five-digit year 10000 are also refused.
  for (const RunRequest& unreal : {Moment(1900, 2, 29, 0, 0, 0), Moment(2010, 13, 1, 0, 0, 0),
                                   Moment(2010, 6, 31, 0, 0, 0), Moment(2010, 1, 0, 0, 0, 0),
                                   Moment(2010, 1, 1, 0, 0, -1), Moment(0, 1, 1, 0, 0, 0),
                                   Moment(10000, 1, 1, 0, 0, 0)})
    EXPECT_FALSE(IsRealMoment(unreal)) << unreal.year << "-" << unreal.month << "-" << unreal.day;
}

TEST(UpdateMoment, PackageNameCarriesTheStamp) {
  const auto moment = ComputeUpdateMoment(Moment(2010, 5, 17, 9, 5, 0));
  ASSERT_TRUE(moment.has_value());
  // All six fields appear, joined by hyphens and zero-padded to two digits: 9:05:00 becomes
  // 09-05-00.
  EXPECT_EQ(PackageFileNameFor(moment->dateTime), "zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz");
}

}  // namespace
}  // namespace kladr
