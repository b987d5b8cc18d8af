// The window's routines that the run calls: the idle/running switch, the
// message pump, the log display, the bars and the overwrite question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "app/main_window.h"
#include "tests/app/window_test_support.h"

namespace kladr::test {
namespace {

// Controls that SetInputsEnabled switches off and on.
const char* const kInputControls[] = {"StartButton", "ShowSourceDialogButton",
                                      "ShowDestinationDialogButton", "SourceDirectoryEdit",
                                      "DestinationDirectoryEdit", "DateDate", "DateHour",
                                      "DateMin", "DateSec"};
// Controls that must stay enabled whatever SetInputsEnabled is given.
const char* const kAlwaysEnabled[] = {"LogMessageDisplay", "GlobalProgressBar", "CurrentProgressBar",
                                      "CurrentProgressLabel", "GlobalProgressLabel", "LabelTime",
                                      "LclInfoUrlLabel", "CopyrightUrlLabel", "SourceFolderLabel"};

// Disabling the inputs leaves the current action's text in place. Enabling them puts back the idle
// caption "Текущее действие".
TEST(SetInputsEnabled, SwitchesTheInputsOnlyAndResetsTheLabelWhenEnabling) {
  MainWindow window;
  auto* label = Find<QLabel>(window, "CurrentProgressLabel");
  window.OnCurrentAction("Создание списка регионов");

  window.SetInputsEnabled(false);
  for (const char* name : kInputControls) EXPECT_FALSE(Find<QWidget>(window, name)->isEnabled()) << name;
  for (const char* name : kAlwaysEnabled) EXPECT_TRUE(Find<QWidget>(window, name)->isEnabled()) << name;
  EXPECT_EQ(label->text(), QString::fromUtf8("Создание списка регионов"));

  window.SetInputsEnabled(true);
  for (const char* name : kInputControls) EXPECT_TRUE(Find<QWidget>(window, name)->isEnabled()) << name;
  EXPECT_EQ(label->text(), QString::fromUtf8("Текущее действие"));
}

TEST(Breathe, FirstServesTheQueueOnThe21stCallThenEvery20th) {
  MainWindow window;
  int delivered = 0;
  QObject receiver;  // pending calls die with it
  // Queues one call on receiver. The call runs only when events are processed, so delivered shows
  // whether a Breathe call served the queue.
  auto post = [&] {
    QMetaObject::invokeMethod(&receiver, [&] { ++delivered; }, Qt::QueuedConnection);
  };
  // Calls at which a pending event must get through; the counter lives on
  // between runs, so the pattern continues past a run's end.
  post();
  for (int call = 1; call <= 101; ++call) {
    window.Breathe();
    // Serving falls on calls 21, 41, 61, 81 and 101: after 21, (call - 21) % 20 must be 0.
    const bool serves = call == 21 || (call > 21 && (call - 21) % 20 == 0);
    ASSERT_EQ(delivered, serves ? 1 : 0) << "call " << call;
    if (serves) {
      delivered = 0;
      post();
    }
    // Toggling the inputs at call 50 must not restart the count, so the next service still falls
    // on call 61.
    if (call == 50) {
      window.SetInputsEnabled(false);
      window.SetInputsEnabled(true);
    }
  }
}

TEST(LogDisplay, TextReadsBackByteForByteWithCrLf) {
  MainWindow window;
  const std::string first = "Ошибка: папка назначения не найдена\r\n\r\n";
  // Several lines in one message, a no-break space (CP866 0xFF) and a tab.
  const std::string second = "Контрольные значения:\r\nТаблица A:\xC2\xA0" "1\tзаписей\r\n\r\n";
  // Each message is passed without its last four bytes, "\r\n\r\n", and LogText must give them
  // back. The log reads as the exact bytes passed in, with two CR LF pairs after each message.
  window.OnLogMessage(first.substr(0, first.size() - 4), true);
  window.OnLogMessage(second.substr(0, second.size() - 4), false);
  EXPECT_EQ(window.LogText(), first + second);
  // Even an empty message adds its blank-line ending.
  window.OnLogMessage("", false);  // an empty message
  EXPECT_EQ(window.LogText(), first + second + "\r\n\r\n");

  window.ClearLog();
  EXPECT_EQ(window.LogText(), "");
}

TEST(LogDisplay, TypedTextBecomesPartOfTheLog) {
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* display = Find<QPlainTextEdit>(window, "LogMessageDisplay");
  window.OnLogMessage("A", false);
  display->setFocus();
  display->moveCursor(QTextCursor::End);
  QTest::keyClicks(display, QStringLiteral("ok"));
  QTest::keyClick(display, Qt::Key_Return);
  // The typed text joins the log, and its Return reads back as CR LF like the message endings.
  EXPECT_EQ(window.LogText(), "A\r\n\r\nok\r\n");
}

// The display follows the newest message, unless the reader has scrolled up:
// then it stays where they read until they scroll back to the end.
TEST(LogDisplay, ScrollsToTheNewestMessageUnlessTheReaderScrolledUp) {
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* display = Find<QPlainTextEdit>(window, "LogMessageDisplay");
  for (int i = 0; i < 60; ++i) window.OnLogMessage("Обработан регион", false);
  QScrollBar* bar = display->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());

  // Scrolling up to position 3 marks the reader as reading. Twenty new messages then grow the
  // range but leave the position alone.
  bar->setValue(3);
  const int oldMaximum = bar->maximum();
  for (int i = 0; i < 20; ++i) window.OnLogMessage("Обработан регион", false);
  EXPECT_GT(bar->maximum(), oldMaximum);
  EXPECT_EQ(bar->value(), 3);

  bar->setValue(bar->maximum());
  window.OnLogMessage("Все действия выполнены.", false);
  EXPECT_EQ(bar->value(), bar->maximum());
}

// For each colour, both the palette's Base role and a pixel really painted 3 pixels inside the
// viewport's bottom-right corner must match the expected RGB.
TEST(LogDisplay, BackgroundColours) {
  MainWindow window;
  auto* display = Find<QPlainTextEdit>(window, "LogMessageDisplay");
  const std::vector<std::pair<MainWindow::LogColour, QColor>> cases = {
      {MainWindow::LogColour::kLightRed, QColor(255, 203, 191)},
      {MainWindow::LogColour::kLightGreen, QColor(192, 255, 191)},
      {MainWindow::LogColour::kLightYellow, QColor(255, 250, 191)},
      {MainWindow::LogColour::kWhite, QColor(255, 255, 255)},
  };
  for (const auto& [colour, rgb] : cases) {
    window.SetLogColour(colour);
    EXPECT_EQ(display->palette().color(QPalette::Base), rgb) << rgb.name().toStdString();
    // What is really painted behind the text.
    const QImage painted = display->viewport()->grab().toImage();
    EXPECT_EQ(QColor(painted.pixel(painted.width() - 3, painted.height() - 3)), rgb)
        << rgb.name().toStdString();
  }
}

TEST(ProgressBars, RangeAndPositionReachTheirBars) {
  MainWindow window;
  struct Case {
    ProgressBar id;
    const char* name;
  };
  for (const Case c : {Case{ProgressBar::kOverall, "GlobalProgressBar"},
                       Case{ProgressBar::kCurrent, "CurrentProgressBar"}}) {
    auto* bar = Find<QProgressBar>(window, c.name);
    // A range of 0 to 7272 with position 3636 puts each bar exactly half full.
    window.OnProgressRange(c.id, 0, 7272);
    window.OnProgressPosition(c.id, 3636);
    EXPECT_EQ(bar->maximum(), 7272) << c.name;
    EXPECT_EQ(bar->value(), 3636) << c.name;
    // Past the end the bar stays full rather than keeping the old position.
    window.OnProgressPosition(c.id, 9000);
    EXPECT_EQ(bar->value(), 7272) << c.name;
    // An empty table: an empty bar, not Qt's busy animation.
    window.OnProgressRange(c.id, 0, 0);
    window.OnProgressPosition(c.id, 0);
    // Qt draws a busy animation when minimum equals maximum, so an empty range must still leave
    // the bar a non-empty range, shown at its minimum.
    EXPECT_GT(bar->maximum(), bar->minimum()) << c.name;
    EXPECT_EQ(bar->value(), bar->minimum()) << c.name;
  }
}

// Answers No and then Yes through the shown warning box. ConfirmOverwrite must return true only
// for Yes.
TEST(ConfirmOverwrite, ModalWarningWithYesAndNo) {
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const std::string caption = "Предупреждение";
  const std::string text =
      "Файл zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz уже существует в папке назначения. Перезаписать?";
  for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
    WhenModalShown([&](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->windowTitle(), QString::fromStdString(caption));
      EXPECT_EQ(box->text(), QString::fromStdString(text));
      EXPECT_EQ(box->icon(), QMessageBox::Warning);
      EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
      // Qt's own button texts in the window's language.
      EXPECT_EQ(box->button(QMessageBox::Yes)->text().remove('&'), QString::fromUtf8("Да"));
      EXPECT_EQ(box->button(QMessageBox::No)->text().remove('&'), QString::fromUtf8("Нет"));
      // The box must belong to the window, so it stays modal over it.
      EXPECT_EQ(box->parentWidget(), &window);
      box->button(answer)->click();
    });
    EXPECT_EQ(window.ConfirmOverwrite(text), answer == QMessageBox::Yes);
  }
}

}  // namespace
}  // namespace kladr::test
