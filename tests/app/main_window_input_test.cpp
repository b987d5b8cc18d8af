// The inputs of the window: the proposed update moment (GMT), the date picked
// only from the calendar, and the two folder dialogs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include "app/date_edit.h"
#include "app/folder_dialog.h"
#include "app/main_window.h"
#include "tests/app/window_test_support.h"

namespace kladr::test {
namespace {

// Rebuilds the moment the window proposes from its four inputs, the date from the DateEdit and
// hour, minute and second from the three spin boxes, read as UTC so that it compares directly with
// currentDateTimeUtc.
QDateTime ProposedMoment(const MainWindow& window) {
  const QDate date = Find<DateEdit>(window, "DateDate")->Date();
  const QTime time(Find<QSpinBox>(window, "DateHour")->value(),
                   Find<QSpinBox>(window, "DateMin")->value(),
                   Find<QSpinBox>(window, "DateSec")->value());
  return QDateTime(date, time, QTimeZone::utc());
}

QDateTime WholeSecond(QDateTime moment) {
  return moment.addMSecs(-moment.time().msec());
}

// The local zone must be far from GMT, otherwise a window that proposed local time instead of GMT
// would pass unnoticed; at +14 h such a window lands hours past the bound checked below.
TEST(MainWindowStart, ProposesTheCurrentGmtMomentWhateverTheLocalZone) {
  // The tests run with TZ far from GMT (+14 h, as on Kiritimati).
  ASSERT_NE(QDateTime::currentDateTime().offsetFromUtc(), 0)
      << "the local time zone must differ from GMT for this test";
  // before is cut to the whole second and after is not. Together they bracket any whole-second
  // moment taken while the window was being built.
  const QDateTime before = WholeSecond(QDateTime::currentDateTimeUtc());
  MainWindow window;
  const QDateTime after = QDateTime::currentDateTimeUtc();
  const QDateTime proposed = ProposedMoment(window);
  EXPECT_LE(before, proposed) << proposed.toString(Qt::ISODate).toStdString();
  EXPECT_LE(proposed, after) << proposed.toString(Qt::ISODate).toStdString();

  // The run gets the same moment.
  const RunRequest input = window.CurrentRunRequest();
  // The run request's six fields, put back together as a UTC moment, must equal what the inputs
  // show, so the run uses exactly the displayed moment.
  EXPECT_EQ(QDateTime(QDate(input.year, input.month, input.day),
                      QTime(input.hour, input.minute, input.second), QTimeZone::utc()),
            proposed);
}

TEST(DateDate, TakesNoTypingAndShowsTheShortDate) {
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* date = Find<DateEdit>(window, "DateDate");
  date->SetDate(QDate(2010, 5, 17));
  // The field's text must match the helper's short-date form, and must at least contain the day
  // number.
  const QString shown = date->Field()->text();
  EXPECT_EQ(shown, ShortDateText(QDate(2010, 5, 17)));
  EXPECT_TRUE(shown.contains(QLatin1String("17"))) << shown.toStdString();

  // Typing a whole date and then Backspace must change neither the date nor the text, because the
  // field takes no keyboard editing.
  date->Field()->setFocus();
  QTest::keyClicks(date->Field(), QStringLiteral("01.01.2000"));
  QTest::keyClick(date->Field(), Qt::Key_Backspace);
  EXPECT_EQ(date->Date(), QDate(2010, 5, 17));
  EXPECT_EQ(date->Field()->text(), shown);
}

#ifndef _WIN32
TEST(DateDate, WithoutAChosenLocaleTheDateReadsTheRussianWay) {
  // Both the value and whether LC_ALL was set at all are saved. This lets the end of the test
  // restore the variable to exactly set or unset for the tests that follow in this process.
  const QByteArray saved = qgetenv("LC_ALL");
  const bool wasSet = qEnvironmentVariableIsSet("LC_ALL");
  qputenv("LC_ALL", "C");
  // The window is built only after LC_ALL is changed, so it formats dates under the C locale. Even
  // so, 7 May 2010 must read as day.month.year with leading zeros.
  MainWindow window;
  auto* date = Find<DateEdit>(window, "DateDate");
  date->SetDate(QDate(2010, 5, 7));
  EXPECT_EQ(date->Field()->text(), QStringLiteral("07.05.2010"));
  if (wasSet) qputenv("LC_ALL", saved);
  else qunsetenv("LC_ALL");
}
#endif

TEST(DateDate, CalendarButtonSetsTheDateOnlyWhenConfirmed) {
  MainWindow window;
  auto* date = Find<DateEdit>(window, "DateDate");
  date->SetDate(QDate(2010, 5, 17));
  std::vector<QDate> openedAt;
  std::optional<QDate> answer;
  // The calendar is replaced by a stub. The stub records the date each opening starts from and
  // returns the prepared answer, where nullopt stands for Cancel and a date for OK.
  date->SetDatePicker([&](QWidget*, QDate current) {
    openedAt.push_back(current);
    return answer;
  });

  answer = std::nullopt;  // Cancel
  QTest::mouseClick(date->Button(), Qt::LeftButton);
  EXPECT_EQ(date->Date(), QDate(2010, 5, 17));

  answer = QDate(2011, 2, 3);  // OK on another day
  QTest::mouseClick(date->Button(), Qt::LeftButton);
  EXPECT_EQ(date->Date(), QDate(2011, 2, 3));
  EXPECT_EQ(date->Field()->text(), ShortDateText(QDate(2011, 2, 3)));

  // Alt+Down in the field opens the calendar too.
  QTest::keyClick(date->Field(), Qt::Key_Down, Qt::AltModifier);
  // Three openings are expected. The cancelled one and the confirmed one both start from 17 May
  // 2010, and the Alt+Down one starts from the newly set 3 Feb 2011, which the stub returns again,
  // so the date stays.
  EXPECT_EQ(openedAt, (std::vector<QDate>{QDate(2010, 5, 17), QDate(2010, 5, 17), QDate(2011, 2, 3)}));

  // The run request takes the date that was picked in the calendar.
  EXPECT_EQ(window.CurrentRunRequest().year, 2011);
  EXPECT_EQ(window.CurrentRunRequest().month, 2);
  EXPECT_EQ(window.CurrentRunRequest().day, 3);
}

// Drives the real calendar dialog twice, once cancelled and once confirmed. The callback given to
// WhenModalShown acts on the dialog while PickFromCalendar waits on it.
TEST(DateDate, CalendarDialogHasHeadingsDayNamesAndOkCancel) {
  QWidget owner;
  for (const bool confirm : {false, true}) {
    std::vector<QString> buttons;
    QDate openedAt;
    // The callback checks the navigation bar and the day-name header, and records the date the
    // calendar opened on. It then selects 21 Dec 2012 and presses the button labelled OK or
    // Cancel.
    WhenModalShown([&](QWidget* dialog) {
      auto* calendar = dialog->findChild<QCalendarWidget*>();
      ASSERT_NE(calendar, nullptr);
      EXPECT_TRUE(calendar->isNavigationBarVisible());
      EXPECT_NE(calendar->horizontalHeaderFormat(), QCalendarWidget::NoHorizontalHeader);
      openedAt = calendar->selectedDate();
      calendar->setSelectedDate(QDate(2012, 12, 21));
      auto* box = dialog->findChild<QDialogButtonBox*>();
      ASSERT_NE(box, nullptr);
      QPushButton* chosen = nullptr;
      for (QAbstractButton* b : box->buttons()) {
        buttons.push_back(b->text());
        // Buttons are chosen by their text, so this test depends on the box labelling them exactly
        // OK and Cancel.
        if (b->text() == (confirm ? QLatin1String("OK") : QLatin1String("Cancel"))) {
          chosen = qobject_cast<QPushButton*>(b);
        }
      }
      ASSERT_NE(chosen, nullptr);
      chosen->click();
    });
    const std::optional<QDate> picked = DateEdit::PickFromCalendar(&owner, QDate(2010, 5, 17));
    EXPECT_EQ(openedAt, QDate(2010, 5, 17));
    // The box must hold exactly two buttons, the OK and the Cancel found above.
    EXPECT_EQ(buttons.size(), 2u);
    // Confirming returns the day selected in the dialog. Cancelling returns nullopt even though a
    // day had been selected.
    if (confirm) {
      EXPECT_EQ(picked, std::optional<QDate>(QDate(2012, 12, 21)));
    } else {
      EXPECT_EQ(picked, std::nullopt);
    }
  }
}

// The field offers only the dates a package can carry: 2008-01-10 (update
// time 1200000000, the first the sites' wizard takes) to 2038-01-19.
TEST(DateDate, OffersNoDateBeforeTheSitesFirstNorAfterTheTimestampsLast) {
  EXPECT_EQ(DateEdit::FirstDate(), QDate(2008, 1, 10));
  EXPECT_EQ(DateEdit::LastDate(), QDate(2038, 1, 19));
  MainWindow window;
  auto* date = Find<DateEdit>(window, "DateDate");
  // Each case pairs a date given to SetDate with the date the field keeps. Dates outside the range
  // move to the nearest bound: 2007-12-17 and 2008-01-09 both become 2008-01-10, and 2038-01-20
  // becomes 2038-01-19. The bounds themselves stay as given.
  const struct {
    QDate given, kept;
  } cases[] = {{QDate(2007, 12, 17), QDate(2008, 1, 10)}, {QDate(2008, 1, 9), QDate(2008, 1, 10)},
               {QDate(2008, 1, 10), QDate(2008, 1, 10)}, {QDate(2038, 1, 19), QDate(2038, 1, 19)},
               {QDate(2038, 1, 20), QDate(2038, 1, 19)}};
  for (const auto& c : cases) {
    date->SetDate(c.given);
    EXPECT_EQ(date->Date(), c.kept) << c.given.toString(Qt::ISODate).toStdString();
  }

  QWidget owner;
  QDate earliest, latest, afterEarlierPick;
  // The calendar dialog must carry the same bounds as its minimum and maximum dates.
  WhenModalShown([&](QWidget* dialog) {
    auto* calendar = dialog->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    earliest = calendar->minimumDate();
    latest = calendar->maximumDate();
    // The test expects the calendar to move a selection before its minimum onto the first offered
    // day, so afterEarlierPick is 2008-01-10 and OK returns that day.
    calendar->setSelectedDate(QDate(2007, 12, 17));  // not offered: the first day is taken
    afterEarlierPick = calendar->selectedDate();
    for (QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons())
      if (b->text() == QLatin1String("OK")) b->click();
  });
  const std::optional<QDate> picked = DateEdit::PickFromCalendar(&owner, QDate(2008, 2, 1));
  EXPECT_EQ(earliest, QDate(2008, 1, 10));
  EXPECT_EQ(latest, QDate(2038, 1, 19));
  EXPECT_EQ(afterEarlierPick, QDate(2008, 1, 10));
  EXPECT_EQ(picked, std::optional<QDate>(QDate(2008, 1, 10)));
}

// Turning the calendar's pages with its own buttons takes the selected day
// along, so that OK gives the date the calendar shows; no typing is needed.
TEST(DateDate, TurningTheCalendarToAnotherMonthOrYearMovesTheSelectedDay) {
  // Each case opens the calendar at a date, presses the named navigation buttons in turn and
  // presses OK. The day of the opened date is carried into the new month and cut to that month's
  // length. In the 31 May cases, two steps give 31 July rather than the 30 of the June passed
  // through.
  const struct {
    QDate opened;
    std::vector<const char*> steps;  // the calendar's navigation buttons, pressed in turn
    QDate picked;
  } cases[] = {
      {QDate(2010, 5, 17), {"qt_calendar_nextmonth"}, QDate(2010, 6, 17)},
      {QDate(2010, 5, 17), {"qt_calendar_prevmonth", "qt_calendar_prevmonth"}, QDate(2010, 3, 17)},
      {QDate(2010, 12, 17), {"qt_calendar_nextmonth"}, QDate(2011, 1, 17)},
      // The 31st is the 30th in June and the 31st again in July.
      {QDate(2010, 5, 31), {"qt_calendar_nextmonth", "qt_calendar_nextmonth"}, QDate(2010, 7, 31)},
      {QDate(2010, 5, 31), {"qt_calendar_nextmonth"}, QDate(2010, 6, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opened.toString(Qt::ISODate).toStdString());
    QWidget owner;
    WhenModalShown([&](QWidget* dialog) {
      auto* calendar = dialog->findChild<QCalendarWidget*>();
      ASSERT_NE(calendar, nullptr);
      // The navigation buttons are looked up by Qt's internal object names. A name that is not
      // found fails the assertion instead of silently skipping a step.
      for (const char* step : c.steps) {
        auto* button = calendar->findChild<QToolButton*>(step);
        ASSERT_NE(button, nullptr) << step;
        button->click();
      }
      for (QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons())
        if (b->text() == QLatin1String("OK")) b->click();
    });
    EXPECT_EQ(DateEdit::PickFromCalendar(&owner, c.opened), std::optional<QDate>(c.picked));
  }
  // Another year, from the year field of the navigation bar: 29 February
  // becomes the 28th of a common year.
  QWidget owner;
  // showNextYear only turns the shown page by a year; the selected day must follow it. From 29 Feb
  // 2012 this gives 28 Feb 2013.
  WhenModalShown([&](QWidget* dialog) {
    auto* calendar = dialog->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    calendar->showNextYear();
    for (QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons())
      if (b->text() == QLatin1String("OK")) b->click();
  });
  EXPECT_EQ(DateEdit::PickFromCalendar(&owner, QDate(2012, 2, 29)), std::optional<QDate>(QDate(2013, 2, 28)));
}

// Links a folder button to the line edit it fills and to the FolderSelectionDialog it opens, each
// found by object name in the window.
struct FolderCase {
  const char* button;
  const char* edit;
  const char* dialog;
};

const FolderCase kFolderCases[] = {
    {"ShowSourceDialogButton", "SourceDirectoryEdit", "SelectSourceDirectoryDialog"},
    {"ShowDestinationDialogButton", "DestinationDirectoryEdit", "SelectDestinationDirectoryDialog"},
};

TEST(FolderDialogs, OpenAtTheEditsFolderAndChangeItOnlyWhenConfirmed) {
  for (const FolderCase& c : kFolderCases) {
    SCOPED_TRACE(c.button);
    MainWindow window;
    auto* edit = Find<QLineEdit>(window, c.edit);
    auto* dialog = Find<FolderSelectionDialog>(window, c.dialog);
    ASSERT_NE(dialog, nullptr);
    std::vector<QString> openedAt;
    std::optional<QString> answer;
    // The chooser is replaced by a stub that records the start folder of each opening and returns
    // the prepared answer, with nullopt standing for Cancel.
    dialog->SetChooser([&](QWidget*, const QString& start) {
      openedAt.push_back(start);
      return answer;
    });
    auto* button = Find<QToolButton>(window, c.button);

    answer = std::nullopt;  // cancelled with an empty edit: stays empty
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(edit->text().isEmpty());

    answer = QStringLiteral("/srv/kladr/2010-05");  // confirmed
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(edit->text(), QStringLiteral("/srv/kladr/2010-05"));

    answer = std::nullopt;  // cancelled: the chosen folder stays
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(edit->text(), QStringLiteral("/srv/kladr/2010-05"));

    // Text typed by hand becomes the start folder of the next opening, and a confirmed choice
    // replaces it.
    edit->setText(QStringLiteral("/typed/by/hand"));
    answer = QStringLiteral("/srv/kladr/2011-01");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(edit->text(), QStringLiteral("/srv/kladr/2011-01"));

    // Every time the dialog opened at the edit's text of that moment.
    EXPECT_EQ(openedAt, (std::vector<QString>{QString(), QString(), QStringLiteral("/srv/kladr/2010-05"),
                                              QStringLiteral("/typed/by/hand")}));
  }
}

// Drives the real QFileDialog. It must open in the folder given, return nullopt when rejected, and
// return the folder set in the dialog when accepted.
TEST(FolderDialogs, SystemDialogOpensAtTheFolderAndReturnsTheChosenOne) {
  TempFolder root("kladr-app-dialog");
  const std::filesystem::path chosen = root.path() / "chosen";
  std::filesystem::create_directory(chosen);
  // The expected result is written with native separators, so the comparison also holds where the
  // separator is not a slash.
  const QString chosenText = QDir::toNativeSeparators(QString::fromStdString(chosen.string()));

  for (const bool confirm : {false, true}) {
    QString openedIn;
    WhenModalShown([&](QWidget* shown) {
      auto* dialog = qobject_cast<QFileDialog*>(shown);
      ASSERT_NE(dialog, nullptr);
      // Both sides are compared as absolute paths, which keeps the check independent of how the
      // folder path was spelled when passed in.
      openedIn = QDir(dialog->directory()).absolutePath();
      if (confirm) {
        dialog->setDirectory(QString::fromStdString(chosen.string()));
        // The dialog is moved to the chosen folder before being accepted, so the result must be
        // that folder rather than the start folder.
        static_cast<QDialog*>(dialog)->accept();
      } else {
        static_cast<QDialog*>(dialog)->reject();
      }
    });
    const std::optional<QString> result = FolderSelectionDialog::ChooseWithFileDialog(nullptr, root.qpath());
    EXPECT_EQ(openedIn, QDir(root.qpath()).absolutePath());
    if (confirm) {
      EXPECT_EQ(result, std::optional<QString>(chosenText));
    } else {
      EXPECT_EQ(result, std::nullopt);
    }
  }
}

}  // namespace
}  // namespace kladr::test
