/*
 * Adapts the run session's log entries and end-of-run colours from ui/ to this window: each
 * message is converted from UTF-8 to UTF-16, and each colour is turned into an Rgb.
 */
#include "app_win32/log_text.h"

#include "app_win32/wide_text.h"
#include "ui/log_entry.h"

namespace kladr::win32 {

std::wstring LogEntryText(std::string_view message) { return WideFromUtf8(ui::LogEntryText(message)); }

Rgb LogColourAfter(RunOutcome outcome) { return ui::RgbOf(ui::LogColourAfter(outcome)); }

}  // namespace kladr::win32
