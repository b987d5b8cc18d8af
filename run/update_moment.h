// The update moment entered by the operator, read as GMT.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/date_time.h"
#include "package/format/package_names.h"
#include "run/run_conversion.h"

namespace kladr {

struct UpdateMoment {
  double dateTime = 0;    // days since 1899-12-30
  int32_t timestamp = 0;  // Unix seconds
};

// The first moment the wizard on a site accepts (its update times start at
// 1200000000), and the last one whose Unix seconds fit a 32-bit signed integer.
inline constexpr int64_t kFirstTimestamp = kFirstWizardUpdateTime;  // 2008-01-10 21:20:00
inline constexpr int64_t kLastTimestamp = 2147483647LL;              // 2038-01-19 03:14:07

// A moment further ahead of the machine's clock than this is taken for a
// mistake: a site that loads it will not offer any later package dated earlier.
inline constexpr int64_t kFutureAllowance = 24 * 3600;

// Whether the request's moment is a real date and time (year 1 to 9999); a
// library caller may pass anything.
bool IsRealMoment(const RunRequest& input);

// Empty when the moment lies outside kFirstTimestamp..kLastTimestamp. The
// moment must be real (IsRealMoment).
std::optional<UpdateMoment> ComputeUpdateMoment(const RunRequest& input);

// The calendar dates of kFirstTimestamp and kLastTimestamp (GMT): the range a
// window's date field offers.
DateTimeParts FirstMomentDate();
DateTimeParts LastMomentDate();

// The warning for a moment more than kFutureAllowance after `clockNow` (Unix
// seconds); empty when the moment is not that far ahead.
std::string FutureMomentWarning(int32_t timestamp, int64_t clockNow);

}  // namespace kladr
