/*
 * Tests how each table's initial record count is compared with its saved count. ControlValuesText
 * renders one line per table and sets a mismatch flag. LogControlValues writes the same lines
 * through a RunLog to the observer, adds the green completion line or the yellow warning, and
 * returns true when any line differs. KLADR.DBF is compared against saved plus old records, and
 * SOCRBASE.DBF is not compared.
 */
#include <gtest/gtest.h>

#include "run/control_values.h"
#include "tests/support/recording_observer.h"

namespace kladr {
namespace {

// KLADR matches because 8 saved plus 2 old equals the 10 initial records. The socrbase count of 99
// would turn a line yellow if it were compared.
TEST(ControlValues, MatchingCountsGiveTheGreenCompletion) {
  RunCounters c;
  c.initial.altnames = c.saved.altnames = 5;
  c.initial.doma = c.saved.doma = 7;
  c.initial.kladr = 10;
  c.saved.kladr = 8;
  c.saved.kladrOld = 2;
  c.initial.street = c.saved.street = 3;
  c.initial.socrbase = 99;  // never compared
  test::RecordingObserver view;
  RunLog log(view);
  EXPECT_FALSE(LogControlValues(log, c));
  EXPECT_EQ(view.log,
            "Контрольные значения:\r\n"
            "Таблица ALTNAMES.DBF: 5 записей, 5 сохранено\r\n"
            "Таблица DOMA.DBF: 7 записей, 7 сохранено\r\n"
            "Таблица KLADR.DBF: 10 записей, 8 сохранено + 2 устаревших = 10\r\n"
            "Таблица STREET.DBF: 3 записей, 3 сохранено\r\n\r\n"
            "Все действия выполнены.\r\n\r\n");
}

// Each pass sets one saved count to 1 against an initial 0, so exactly one line must carry the
// mark.
TEST(ControlValues, EachDifferingLineIsMarkedAndTheRunEndsYellow) {
  // One case per line that can differ.
  for (int line = 0; line < 4; ++line) {
    RunCounters c;
    // The KLADR line is reached through kladrOld, which enters its sum: 0 + 1 against 0 initial.
    int32_t* saved[] = {&c.saved.altnames, &c.saved.doma, &c.saved.kladrOld, &c.saved.street};
    *saved[line] = 1;
    bool mismatch = false;
    const std::string text = ControlValuesText(c, &mismatch);
    EXPECT_TRUE(mismatch) << line;
    size_t marks = 0;
    for (size_t pos = 0; (pos = text.find(" (значения не совпадают)", pos)) != std::string::npos; ++pos) ++marks;
    EXPECT_EQ(marks, 1u) << text;

    test::RecordingObserver view;
    RunLog log(view);
    EXPECT_TRUE(LogControlValues(log, c));
    EXPECT_NE(view.log.find("\r\n\r\nВыполнено, но с предупреждениями - контрольные значения не совпадают.\r\n\r\n"),
              std::string::npos);
  }
  // Worked sum: 1 saved plus 2 old gives 3 against 4 initial, printed with its total and the mark.
  RunCounters kladr;
  kladr.initial.kladr = 4;
  kladr.saved.kladr = 1;
  kladr.saved.kladrOld = 2;
  bool mismatch = false;
  EXPECT_NE(ControlValuesText(kladr, &mismatch)
                .find("Таблица KLADR.DBF: 4 записей, 1 сохранено + 2 устаревших = 3 (значения не совпадают)\r\n"),
            std::string::npos);
  EXPECT_TRUE(mismatch);
}

TEST(ControlValues, AllZeroCountersMatch) {
  // The flag starts true, so the test proves the function clears it rather than leaving it as it
  // was.
  bool mismatch = true;
  const std::string text = ControlValuesText(RunCounters{}, &mismatch);
  EXPECT_FALSE(mismatch);
  // The text ends right after the STREET line with no line break; the blank lines seen in the
  // first test come from logging.
  EXPECT_TRUE(text.ends_with("\r\nТаблица STREET.DBF: 0 записей, 0 сохранено")) << text;
}

}  // namespace
}  // namespace kladr
