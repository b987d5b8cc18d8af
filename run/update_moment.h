// The update moment entered by the operator, read as GMT.
#pragma once

#include <cstdint>
#include <optional>

#include "run/run_conversion.h"

namespace kladr {

struct UpdateMoment {
  double dateTime = 0;    // days since 1899-12-30
  int32_t timestamp = 0;  // Unix seconds
};

// The first and last moments whose Unix seconds fit a 32-bit signed integer.
inline constexpr int64_t kFirstTimestamp = -2147483648LL;  // 1901-12-13 20:45:52
inline constexpr int64_t kLastTimestamp = 2147483647LL;    // 2038-01-19 03:14:07

// Whether the request's moment is a real date and time (year 1 to 9999); a
// library caller may pass anything.
bool IsRealMoment(const RunRequest& input);

// Empty when the moment lies outside the range of the 32-bit timestamp. The
// moment must be real (IsRealMoment).
std::optional<UpdateMoment> ComputeUpdateMoment(const RunRequest& input);

}  // namespace kladr
