#include <gtest/gtest.h>

#include "run/run_log.h"
#include "tests/run/recording_view.h"

namespace kladr {
namespace {

TEST(RunLog, MessagesAreFollowedByOneEmptyLineAndErrorsArePrefixedAndRed) {
  test::RecordingView view;
  view.colour = LogColour::kLightGreen;
  ClearLogMessageDisplay(view);
  EXPECT_EQ(view.colour, LogColour::kWhite);
  EXPECT_EQ(view.log, "");

  AddLogMessage(view, "A", false);
  AddLogMessage(view, "line 1\r\nline 2", false);
  AddLogMessage(view, "", false);
  EXPECT_EQ(view.colour, LogColour::kWhite);
  AddLogMessage(view, "B", true);
  EXPECT_EQ(view.log, "A\r\n\r\nline 1\r\nline 2\r\n\r\n\r\n\r\nОшибка: B\r\n\r\n");
  EXPECT_EQ(view.colour, LogColour::kLightRed);

  // A later ordinary message keeps the error colour.
  AddLogMessage(view, "C", false);
  EXPECT_EQ(view.colour, LogColour::kLightRed);
}

TEST(RunLog, PlaceholdersAreReplacedEverywhereLeftToRightAndCaseSensitively) {
  struct Case {
    const char* text;
    const char* placeholder;
    const char* value;
    const char* expected;
  } cases[] = {
      {"#A# and #A#", "#A#", "x", "x and x"},
      {"#a# stays", "#A#", "x", "#a# stays"},
      {"#A#A#", "#A#", "#A", "#AA#"},  // the value is not looked at again
      {"", "#A#", "x", ""},
      {"no placeholder", "#A#", "x", "no placeholder"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplacePlaceholder(c.text, c.placeholder, c.value), c.expected) << c.text;
}

}  // namespace
}  // namespace kladr
