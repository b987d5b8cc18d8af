#include "run/update_moment.h"

#include "base/date_time.h"

namespace kladr {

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
  if (unixSeconds < kFirstTimestamp || unixSeconds > kLastTimestamp) return std::nullopt;
  moment.timestamp = static_cast<int32_t>(unixSeconds);
  return moment;
}

}  // namespace kladr
