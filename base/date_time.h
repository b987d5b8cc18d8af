// Date-time values as the run keeps them: days since 1899-12-30 00:00 with the
// time of day as the fraction, plus the conversions the run and the package need.
#pragma once

#include <cstdint>
#include <string>

namespace kladr {

struct DateTimeParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Whole days from 1970-01-01 to the given civil date (negative before it).
int64_t DaysFromCivil(int year, int month, int day);

double EncodeDateTime(const DateTimeParts& parts);
// Rounds to the nearest millisecond first, so encoded whole seconds come back exact.
DateTimeParts DecodeDateTime(double dateTime);

// Unix seconds of a date-time value read as UTC: (value - 25569) * 86400, rounded.
int64_t DateTimeToUnix(double dateTime);
double UnixToDateTime(int64_t unixSeconds);

// Patterns in the style the package uses: yyyy mm dd hh nn ss are replaced,
// every other character is copied. "yyyy-mm-dd-hh-nn-ss" gives 2010-05-17-09-05-00.
std::string FormatDateTime(const std::string& pattern, double dateTime);

}  // namespace kladr
