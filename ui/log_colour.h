// The log display's background colour, which tells how the last run ended, as
// values both windows turn into their toolkit's colours.
#pragma once

#include <cstdint>

#include "run/run_conversion.h"

namespace kladr::ui {

enum class LogColour { kWhite, kLightRed, kLightGreen, kLightYellow };

struct Rgb {
  uint8_t red, green, blue;
  bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kLogWhite{255, 255, 255};
inline constexpr Rgb kLogLightRed{255, 203, 191};
inline constexpr Rgb kLogLightGreen{192, 255, 191};
inline constexpr Rgb kLogLightYellow{255, 250, 191};

Rgb RgbOf(LogColour colour);

// Green for a package whose control values match, yellow for one with a
// warning, red for a stopped run, white when the overwrite was declined.
LogColour LogColourAfter(RunOutcome outcome);

}  // namespace kladr::ui
