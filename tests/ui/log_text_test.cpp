// What the windows' log display shows: each message's entry and the colours.
#include <gtest/gtest.h>

#include <string>

#include "ui/log_colour.h"
#include "ui/log_entry.h"

namespace kladr::ui {
namespace {

TEST(LogEntry, EveryMessageIsFollowedByAnEmptyLineWithCrLfBreaks) {
  struct Case {
    const char* message;
    const char* shown;
  };
  const Case cases[] = {
      {"Все действия выполнены.", "Все действия выполнены.\r\n\r\n"},
      {"", "\r\n\r\n"},
      {"KLADR: 4\r\nSTREET: 1", "KLADR: 4\r\nSTREET: 1\r\n\r\n"},
      // Lone breaks are completed, at the start, inside and at the end.
      {"a\nb\rc", "a\r\nb\r\nc\r\n\r\n"},
      {"\nx\r", "\r\nx\r\n\r\n\r\n"},
      {"\r\r\n\n", "\r\n\r\n\r\n\r\n\r\n"},
      // A no-break space and a tab stay as they are.
      {"Таблица A:\xC2\xA0" "1\tзаписей", "Таблица A:\xC2\xA0" "1\tзаписей\r\n\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LogEntryText(c.message), c.shown) << c.message;
  }
}

TEST(LogColour, TheColourTellsHowTheRunEnded) {
  struct Case {
    RunOutcome outcome;
    LogColour colour;
    Rgb rgb;
  };
  const Case cases[] = {
      {RunOutcome::kCompleted, LogColour::kLightGreen, {192, 255, 191}},
      {RunOutcome::kCompletedWithMismatch, LogColour::kLightYellow, {255, 250, 191}},
      {RunOutcome::kCompletedAheadOfClock, LogColour::kLightYellow, {255, 250, 191}},
      {RunOutcome::kStopped, LogColour::kLightRed, {255, 203, 191}},
      {RunOutcome::kDeclined, LogColour::kWhite, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LogColourAfter(c.outcome), c.colour) << static_cast<int>(c.outcome);
    EXPECT_EQ(RgbOf(LogColourAfter(c.outcome)), c.rgb) << static_cast<int>(c.outcome);
  }
}

}  // namespace
}  // namespace kladr::ui
