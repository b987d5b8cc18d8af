/*
 * Maps how a run ended to the log's background colour, and that colour to its RGB value; the
 * window passes LogColourAfter's result to RgbOf.
 */
#include "ui/log_colour.h"

namespace kladr::ui {

Rgb RgbOf(LogColour colour) {
  switch (colour) {
    case LogColour::kLightRed:
      return kLogLightRed;
    case LogColour::kLightGreen:
      return kLogLightGreen;
    case LogColour::kLightYellow:
      return kLogLightYellow;
    // White, and any value not listed, falls through to the white RGB after the switch.
    case LogColour::kWhite:
      break;
  }
  return kLogWhite;
}

LogColour LogColourAfter(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kCompleted:
      return LogColour::kLightGreen;
    case RunOutcome::kCompletedWithMismatch:
    case RunOutcome::kCompletedAheadOfClock:
      return LogColour::kLightYellow;
    case RunOutcome::kStopped:
      return LogColour::kLightRed;
    // A declined overwrite leaves the log white.
    case RunOutcome::kDeclined:
      break;
  }
  return LogColour::kWhite;
}

}  // namespace kladr::ui
