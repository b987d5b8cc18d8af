/*
 * Reads the window's text fields into run values. Number fields are parsed leniently and held to a
 * range. Time parts are shown as two digits. Both folder texts are converted to UTF-8 and read as
 * pasted Windows paths.
 */
#include "app_win32/run_request_fields.h"

#include <algorithm>

#include "app_win32/wide_text.h"
#include "run/pasted_path.h"

namespace kladr::win32 {

int SpinFieldValue(std::wstring_view text, int minimum, int maximum, int fallback) {
  long long value = 0;
  bool anyDigit = false;
  for (const wchar_t ch : text) {
    // Blanks are skipped anywhere, so "1 2" reads as 12.
    if (ch == L' ' || ch == L'\t') continue;
    // Any other character, a minus sign included, makes the whole text count as no number, so "-3"
    // gives the clamped fallback.
    if (ch < L'0' || ch > L'9') return std::clamp(fallback, minimum, maximum);
    anyDigit = true;
    // Any number above the range ends up at the maximum: stop growing early.
    value = std::min<long long>(value * 10 + (ch - L'0'), 1'000'000'000LL);
  }
  if (!anyDigit) return std::clamp(fallback, minimum, maximum);
  // With range 0..59, "75" gives 59, and empty text gives the fallback.
  return static_cast<int>(std::clamp<long long>(value, minimum, maximum));
}

std::wstring SpinFieldText(int value) {
  std::wstring text = std::to_wstring(value);
  // Only single digits are padded: 9 becomes "09", and 123 stays "123".
  if (text.size() < 2) text.insert(0, 2 - text.size(), L'0');
  return text;
}

RunRequest MakeRunRequest(std::wstring_view sourceFolder, std::wstring_view destinationFolder,
                          const MomentFields& moment) {
  RunRequest request;
  request.sourceFolder = PathFromPastedText(Utf8FromWide(sourceFolder), PathStyle::kWindows);
  request.destinationFolder = PathFromPastedText(Utf8FromWide(destinationFolder), PathStyle::kWindows);
  request.year = moment.year;
  request.month = moment.month;
  request.day = moment.day;
  request.hour = moment.hour;
  request.minute = moment.minute;
  request.second = moment.second;
  return request;
}

}  // namespace kladr::win32
