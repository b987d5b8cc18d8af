#include "app_win32/log_text.h"

#include "app_win32/wide_text.h"

namespace kladr::win32 {

std::wstring LogEntryText(std::string_view message) {
  const std::wstring wide = WideFromUtf8(message);
  std::wstring text;
  text.reserve(wide.size() + 8);
  for (size_t i = 0; i < wide.size(); ++i) {
    const wchar_t ch = wide[i];
    if (ch == L'\n' && (i == 0 || wide[i - 1] != L'\r')) {
      text += L"\r\n";
    } else if (ch == L'\r' && (i + 1 == wide.size() || wide[i + 1] != L'\n')) {
      text += L"\r\n";
    } else {
      text += ch;
    }
  }
  text += L"\r\n\r\n";
  return text;
}

Rgb LogColourAfter(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kCompleted:
      return kLogLightGreen;
    case RunOutcome::kCompletedWithMismatch:
    case RunOutcome::kCompletedAheadOfClock:
      return kLogLightYellow;
    case RunOutcome::kStopped:
      return kLogLightRed;
    case RunOutcome::kDeclined:
      break;
  }
  return kLogWhite;
}

}  // namespace kladr::win32
