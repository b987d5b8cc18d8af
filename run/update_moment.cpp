/*
 * Validates and converts the operator's update moment, and builds the warning for a moment set too
 * far ahead. IsRealMoment must hold before ComputeUpdateMoment is called. ComputeUpdateMoment
 * encodes the date-time value and computes the Unix seconds separately, returning nothing outside
 * the accepted timestamp range. The first and last accepted moments are also turned back into
 * calendar dates.
 */
#include "run/update_moment.h"

#include "base/date_time.h"

namespace kladr {

bool IsRealMoment(const RunRequest& input) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Hours, minutes and seconds are checked last, once the month's day count is known.
  if (input.year < 1 || input.year > 9999 || input.month < 1 || input.month > 12 || input.day < 1) return false;
  // The Gregorian leap rule: 2000-02-29 passes, but 1900-02-29 fails because 1900 is divisible by
  // 100 and not by 400.
  const bool leap = (input.year % 4 == 0 && input.year % 100 != 0) || input.year % 400 == 0;
  const int days = input.month == 2 && leap ? 29 : kDays[input.month - 1];
  return input.day <= days && input.hour >= 0 && input.hour <= 23 && input.minute >= 0 && input.minute <= 59 &&
         input.second >= 0 && input.second <= 59;
}

std::optional<UpdateMoment> ComputeUpdateMoment(const RunRequest& input) {
  DateTimeParts parts;
  parts.year = input.year;
  parts.month = input.month;
  parts.day = input.day;
  parts.hour = input.hour;
  parts.minute = input.minute;
  parts.second = input.second;
  UpdateMoment moment;
  moment.dateTime = EncodeDateTime(parts);
  // Computed exactly from the calendar instead of through the floating value.
  const int64_t unixSeconds = DaysFromCivil(input.year, input.month, input.day) * 86400 +
                              input.hour * 3600LL + input.minute * 60LL + input.second;
  // The time terms are 64-bit, and a time of 21:20:00 adds 76800 seconds to the day's start. A
  // moment outside the accepted range yields no value rather than a clamped one.
  if (unixSeconds < kFirstTimestamp || unixSeconds > kLastTimestamp) return std::nullopt;
  moment.timestamp = static_cast<int32_t>(unixSeconds);
  return moment;
}

}  // namespace kladr

namespace kladr {

DateTimeParts FirstMomentDate() { return DecodeDateTime(UnixToDateTime(kFirstTimestamp)); }
DateTimeParts LastMomentDate() { return DecodeDateTime(UnixToDateTime(kLastTimestamp)); }

std::string FutureMomentWarning(int32_t timestamp, int64_t clockNow) {
  // Compared in 64 bits: a moment exactly 86400 seconds ahead gives no warning, while one second
  // more does.
  if (timestamp - clockNow <= kFutureAllowance) return {};
  const char* kPattern = "yyyy-mm-dd hh:nn:ss";
  return "Внимание: дата обновления " + FormatDateTime(kPattern, UnixToDateTime(timestamp)) +
         " GMT позже даты на часах компьютера (" + FormatDateTime(kPattern, UnixToDateTime(clockNow)) +
         " GMT) больше чем на сутки: сайты, загрузившие этот пакет, не примут следующий пакет с более ранней датой";
}

}  // namespace kladr
