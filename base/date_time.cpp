/*
 * Converts between calendar dates and a floating day count whose whole part counts days from
 * 1899-12-30 and whose fraction is the time of day. Unix seconds are converted to and from the
 * same day count, and FormatDateTime prints it by a pattern. DaysFromCivil and CivilFromDays count
 * days from 1970-01-01, and kUnixEpochDays shifts between the two origins.
 */
#include "base/date_time.h"

#include <cmath>
#include <cstdio>

namespace kladr {
namespace {

constexpr double kUnixEpochDays = 25569.0;  // 1899-12-30 to 1970-01-01
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kMillisPerDay = kSecondsPerDay * 1000;

// Civil date from days since 1970-01-01 (H. Hinnant's algorithm).
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

}  // namespace

int64_t DaysFromCivil(int year, int month, int day) {
  const int64_t y = year - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = month > 2 ? month - 3 : month + 9;
  const int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306, doe = 135080, so 4 * 146097 + 135080
  // - 719468 = 0.
  return era * 146097 + doe - 719468;
}

double EncodeDateTime(const DateTimeParts& p) {
  const double days = static_cast<double>(DaysFromCivil(p.year, p.month, p.day)) + kUnixEpochDays;
  // For 1970-01-01 12:00 this gives 25569 + 0.5 = 25569.5.
  const double millis = ((p.hour * 60.0 + p.minute) * 60.0 + p.second) * 1000.0 + p.millisecond;
  return days + millis / static_cast<double>(kMillisPerDay);
}

DateTimeParts DecodeDateTime(double dateTime) {
  const int64_t totalMillis =
      static_cast<int64_t>(std::llround((dateTime - kUnixEpochDays) * kMillisPerDay));
  int64_t days = totalMillis / kMillisPerDay;
  int64_t millisOfDay = totalMillis % kMillisPerDay;
  // Division truncates toward zero, so times before 1970 need this correction: -0.5 days gives
  // days = -1 and 12:00 of that day.
  if (millisOfDay < 0) {
    millisOfDay += kMillisPerDay;
    days -= 1;
  }
  DateTimeParts p;
  CivilFromDays(days, p.year, p.month, p.day);
  p.hour = static_cast<int>(millisOfDay / 3600000);
  p.minute = static_cast<int>(millisOfDay / 60000 % 60);
  p.second = static_cast<int>(millisOfDay / 1000 % 60);
  p.millisecond = static_cast<int>(millisOfDay % 1000);
  return p;
}

int64_t DateTimeToUnix(double dateTime) {
  return static_cast<int64_t>(std::llround((dateTime - kUnixEpochDays) * kSecondsPerDay));
}

double UnixToDateTime(int64_t unixSeconds) {
  return kUnixEpochDays + static_cast<double>(unixSeconds) / kSecondsPerDay;
}

std::string FormatDateTime(const std::string& pattern, double dateTime) {
  const DateTimeParts p = DecodeDateTime(dateTime);
  std::string out;
  char buf[16];
  for (size_t i = 0; i < pattern.size();) {
    // Tokens are matched case-sensitively and in this order: "mm" is always the month and "nn" the
    // minute. Any other character, a lone "yy" included, is copied as it stands.
    auto starts = [&](const char* token) { return pattern.compare(i, std::char_traits<char>::length(token), token) == 0; };
    if (starts("yyyy")) {
      std::snprintf(buf, sizeof buf, "%04d", p.year);
      out += buf;
      i += 4;
      continue;
    }
    int value = -1;
    if (starts("mm")) value = p.month;
    else if (starts("dd")) value = p.day;
    else if (starts("hh")) value = p.hour;
    else if (starts("nn")) value = p.minute;
    else if (starts("ss")) value = p.second;
    // Every date and time part is non-negative, so -1 marks that no token matched here. For
    // example, "yyyy-mm-dd hh:nn" turns 25569.5 into "1970-01-01 12:00".
    if (value >= 0) {
      std::snprintf(buf, sizeof buf, "%02d", value);
      out += buf;
      i += 2;
      continue;
    }
    out += pattern[i++];
  }
  return out;
}

}  // namespace kladr
