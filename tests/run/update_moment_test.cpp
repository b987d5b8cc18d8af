#include <gtest/gtest.h>

#include "base/date_time.h"
#include "package/wizard_package.h"
#include "run/package_file.h"
#include "run/update_moment.h"

namespace kladr {
namespace {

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
    int32_t timestamp;
  } cases[] = {
      {Moment(2010, 5, 17, 9, 5, 0), 1274087100},
      {Moment(1970, 1, 1, 0, 0, 0), 0},
      {Moment(2011, 1, 1, 0, 0, 0), 1293840000},
      {Moment(1969, 12, 31, 23, 59, 59), -1},
      {Moment(2038, 1, 19, 3, 14, 7), 2147483647},
      {Moment(1901, 12, 13, 20, 45, 52), -2147483647 - 1},
  };
  for (const Case& c : cases) {
    const auto moment = ComputeUpdateMoment(c.input);
    ASSERT_TRUE(moment.has_value()) << c.timestamp;
    EXPECT_EQ(moment->timestamp, c.timestamp);
    EXPECT_EQ(DateTimeToUnix(moment->dateTime), c.timestamp);
  }
}

TEST(UpdateMoment, MomentsBeyondThe32BitTimestampAreRefused) {
  EXPECT_FALSE(ComputeUpdateMoment(Moment(2038, 1, 19, 3, 14, 8)).has_value());
  EXPECT_FALSE(ComputeUpdateMoment(Moment(2100, 1, 1, 0, 0, 0)).has_value());
  EXPECT_FALSE(ComputeUpdateMoment(Moment(1901, 12, 13, 20, 45, 51)).has_value());
}

TEST(UpdateMoment, OnlyRealDatesAndTimesAreMoments) {
  for (const RunRequest& real : {Moment(2012, 2, 29, 0, 0, 0), Moment(2000, 2, 29, 23, 59, 59),
                                 Moment(2010, 12, 31, 0, 0, 0), Moment(1, 1, 1, 0, 0, 0)})
    EXPECT_TRUE(IsRealMoment(real)) << real.year << "-" << real.month << "-" << real.day;
  for (const RunRequest& unreal : {Moment(1900, 2, 29, 0, 0, 0), Moment(2010, 13, 1, 0, 0, 0),
                                   Moment(2010, 6, 31, 0, 0, 0), Moment(2010, 1, 0, 0, 0, 0),
                                   Moment(2010, 1, 1, 0, 0, -1), Moment(0, 1, 1, 0, 0, 0),
                                   Moment(10000, 1, 1, 0, 0, 0)})
    EXPECT_FALSE(IsRealMoment(unreal)) << unreal.year << "-" << unreal.month << "-" << unreal.day;
}

TEST(UpdateMoment, PackageNameCarriesTheStamp) {
  const auto moment = ComputeUpdateMoment(Moment(2010, 5, 17, 9, 5, 0));
  ASSERT_TRUE(moment.has_value());
  EXPECT_EQ(PackageFileNameFor(moment->dateTime), "zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz");
}

}  // namespace
}  // namespace kladr
