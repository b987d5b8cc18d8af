// What the log display shows: every message followed by an empty line, and the
// display's background colour, which tells how the run ended.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "run/run_conversion.h"

namespace kladr::win32 {

struct Rgb {
  uint8_t red, green, blue;
  bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kLogWhite{255, 255, 255};
inline constexpr Rgb kLogLightRed{255, 203, 191};
inline constexpr Rgb kLogLightGreen{192, 255, 191};
inline constexpr Rgb kLogLightYellow{255, 250, 191};

// The text appended to the display for one message (UTF-16, CR LF line breaks;
// a lone LF inside the message becomes CR LF, as the edit control needs).
std::wstring LogEntryText(std::string_view message);

// The log's colour once a run has ended that way.
Rgb LogColourAfter(RunOutcome outcome);

}  // namespace kladr::win32
