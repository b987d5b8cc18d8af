#include <gtest/gtest.h>

#include "run/run_log.h"
#include "tests/support/recording_observer.h"

namespace kladr {
namespace {

TEST(RunLog, MessagesAreFollowedByOneEmptyLineAndErrorsArePrefixed) {
  test::RecordingObserver observer;
  RunLog log(observer);
  EXPECT_EQ(log.Text(), "");

  log.Add("A");
  log.Add("line 1\r\nline 2");
  log.Add("");
  EXPECT_EQ(observer.errors, 0);
  log.AddError("B");
  EXPECT_EQ(log.Text(), "A\r\n\r\nline 1\r\nline 2\r\n\r\n\r\n\r\nОшибка: B\r\n\r\n");
  EXPECT_EQ(observer.errors, 1);

  // The front end gets each message as it comes, the error flagged, and shows
  // the same text.
  log.Add("C");
  EXPECT_EQ(observer.log, log.Text());
  EXPECT_EQ(observer.errors, 1);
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
