// What the log display shows, in the edit control's UTF-16: every message
// followed by an empty line, and the display's background colour, which tells
// how the run ended (both from the run session, ui/).
#pragma once

#include <string>
#include <string_view>

#include "run/run_conversion.h"
#include "ui/log_colour.h"

namespace kladr::win32 {

using Rgb = ui::Rgb;
using ui::kLogLightGreen;
using ui::kLogLightRed;
using ui::kLogLightYellow;
using ui::kLogWhite;

// The text appended to the display for one message (UTF-16, CR LF line breaks;
// a lone LF inside the message becomes CR LF, as the edit control needs).
std::wstring LogEntryText(std::string_view message);

// The log's colour once a run has ended that way.
Rgb LogColourAfter(RunOutcome outcome);

}  // namespace kladr::win32
