// Whole conversion runs started with the window's start button: what the
// window shows during and after the run, and the package on disk.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QUrl>

#include "app/date_edit.h"
#include "app/main_window.h"
#include "app/stop_signals.h"
#include "output/cp1251.h"
#include "run/run_conversion.h"
#include "tests/app/window_test_support.h"
#include "tests/support/archive_reader.h"
#include "tests/support/dbf_writer.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPackage = "zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz";
constexpr const char* kLogEntry = "zelvo/zkladr.update.2010-05-17-09-05-00/source/log.txt";

const char* const kInputControls[] = {"StartButton", "ShowSourceDialogButton",
                                      "ShowDestinationDialogButton", "SourceDirectoryEdit",
                                      "DestinationDirectoryEdit", "DateDate", "DateHour",
                                      "DateMin", "DateSec"};

// The enabled state of the input controls and of the log display.
std::map<std::string, bool> EnabledStates(const MainWindow& window) {
  std::map<std::string, bool> states;
  for (const char* name : kInputControls) states[name] = Find<QWidget>(window, name)->isEnabled();
  states["LogMessageDisplay"] = Find<QWidget>(window, "LogMessageDisplay")->isEnabled();
  return states;
}

const std::map<std::string, bool> kRunning = [] {
  std::map<std::string, bool> states;
  for (const char* name : kInputControls) states[name] = false;
  states["LogMessageDisplay"] = true;
  return states;
}();
const std::map<std::string, bool> kIdle = [] {
  std::map<std::string, bool> states;
  for (const char* name : kInputControls) states[name] = true;
  states["LogMessageDisplay"] = true;
  return states;
}();

// A shown window with both folders and the moment 2010-05-17 09:05:00 filled in,
// watching itself from inside the run.
class WindowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    window.findChild<QLineEdit*>("SourceDirectoryEdit")->setText(source.qpath());
    window.findChild<QLineEdit*>("DestinationDirectoryEdit")->setText(dest.qpath());
    window.findChild<DateEdit*>("DateDate")->SetDate(QDate(2010, 5, 17));
    window.findChild<QSpinBox*>("DateHour")->setValue(9);
    window.findChild<QSpinBox*>("DateMin")->setValue(5);
    window.findChild<QSpinBox*>("DateSec")->setValue(0);
    window.SetBreatheObserver([this] {
      if (++cycles == 1) {
        statesDuringRun = EnabledStates(window);
        // An event posted now must be delivered before the run ends.
        QMetaObject::invokeMethod(&receiver, [this] { eventDuringRun = true; }, Qt::QueuedConnection);
      }
    });
    window.SetOverwriteQuestion([this](const QString& caption, const QString& text) {
      questions.push_back(caption + QLatin1Char('|') + text);
      statesWhenAsked = EnabledStates(window);
      return overwriteAnswer;
    });
    window.SetErrorDialog([this](const QString& message) { errors.push_back(message); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  void ClickStart() {
    QTest::mouseClick(window.findChild<QPushButton*>("StartButton"), Qt::LeftButton);
  }

  fs::path PackagePath() const { return dest.path() / kPackage; }
  QColor LogBackground() const {
    return window.findChild<QPlainTextEdit*>("LogMessageDisplay")->palette().color(QPalette::Base);
  }
  QString CurrentAction() const { return window.findChild<QLabel*>("CurrentProgressLabel")->text(); }

  TempFolder source{"kladr-app-source"};
  TempFolder dest{"kladr-app-dest"};
  MainWindow window;
  QObject receiver;
  int cycles = 0;
  bool eventDuringRun = false;
  std::map<std::string, bool> statesDuringRun;
  std::map<std::string, bool> statesWhenAsked;
  std::vector<QString> questions;
  std::vector<QString> errors;
  bool overwriteAnswer = false;
};

// The time fields show two digits; one typed past its range keeps what was
// accepted, one left empty shows its last value again, and the run uses
// exactly what the fields show.
TEST_F(WindowRun, TimeFieldsRunWithTheValuesTheyShow) {
  ExampleReleaseWithStreets(1).Write(source.path());
  auto* hour = Find<QSpinBox>(window, "DateHour");
  auto* minute = Find<QSpinBox>(window, "DateMin");
  auto* second = Find<QSpinBox>(window, "DateSec");
  EXPECT_EQ(hour->text(), QString("09"));
  EXPECT_EQ(second->text(), QString("00"));
  hour->selectAll();
  QTest::keyClicks(hour, "99");
  EXPECT_EQ(hour->text(), QString("9"));  // 99 is no hour
  minute->selectAll();
  QTest::keyClick(minute, Qt::Key_Backspace);
  EXPECT_EQ(minute->text(), QString(""));
  ClickStart();
  EXPECT_EQ(hour->text(), QString("09"));
  EXPECT_EQ(minute->text(), QString("05"));
  EXPECT_TRUE(fs::exists(PackagePath())) << window.LogText();
  EXPECT_NE(window.LogText().find("(timestamp: 1274087100)"), std::string::npos) << window.LogText();
}

// Folders pasted from a file manager or a terminal: with blanks, in quotes or
// as a file:// address. The run takes the paths they name, and the fields
// show them so.
TEST_F(WindowRun, PastedFoldersAreTakenAsThePathsTheyName) {
  ExampleReleaseWithStreets(1).Write(source.path());
  auto* sourceEdit = Find<QLineEdit>(window, "SourceDirectoryEdit");
  auto* destEdit = Find<QLineEdit>(window, "DestinationDirectoryEdit");
  QString address = QStringLiteral("file://") + QString::fromUtf8(QUrl::toPercentEncoding(source.qpath(), "/"));
  sourceEdit->setText(QStringLiteral("  '") + address + QStringLiteral("'\n"));
  destEdit->setText(QStringLiteral("\"") + dest.qpath() + QStringLiteral("\" "));
  ClickStart();
  EXPECT_TRUE(fs::exists(PackagePath())) << window.LogText();
  EXPECT_EQ(LogBackground(), QColor(192, 255, 191));
  EXPECT_EQ(sourceEdit->text(), source.qpath());
  EXPECT_EQ(destEdit->text(), dest.qpath());
}

TEST_F(WindowRun, CompleteRunTurnsTheLogGreenAndStoresItInThePackage) {
  ExampleReleaseWithStreets(40).Write(source.path());
  ClickStart();

  EXPECT_EQ(statesDuringRun, kRunning);
  EXPECT_TRUE(eventDuringRun) << "the window did not breathe during the run (" << cycles << " cycles)";
  EXPECT_EQ(EnabledStates(window), kIdle);
  EXPECT_EQ(CurrentAction(), QString::fromUtf8("Текущее действие"));
  EXPECT_EQ(LogBackground(), QColor(192, 255, 191));
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(questions.empty());

  // Below the run's log the display names the package; log.txt holds the log alone.
  const std::string packageLine = "Пакет: " + PackagePath().string() + "\r\n";
  const std::string shown = window.LogText();
  ASSERT_TRUE(shown.ends_with("\r\n\r\n" + packageLine)) << shown;
  const std::string log = shown.substr(0, shown.size() - packageLine.size());
  EXPECT_TRUE(log.starts_with("Создание мастера с обновлением КЛАДР, дата обновления: ")) << log;
  EXPECT_NE(log.find("(timestamp: 1274087100)\r\n\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\n\r\nВсе действия выполнены.\r\n\r\nВремя выполнения: "), std::string::npos) << log;

  const auto* global = window.findChild<QProgressBar*>("GlobalProgressBar");
  EXPECT_EQ(global->maximum(), 4 * 2 + 3);
  EXPECT_EQ(global->value(), global->maximum());

  // The package holds the log exactly as the display showed it.
  const std::vector<TarEntry> entries = ReadTarGz(PackagePath());
  const TarEntry* stored = FindEntry(entries, kLogEntry);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->data, Utf8ToWindows1251(log));
}

// Sits between the run and the window: passes everything on, and closes the
// window once the run has reached the moment the test picked by what the run
// tells (never by a count of breaths, which depends on the machine's load).
class ClosingAtAMoment : public RunObserver {
 public:
  struct Moment {
    const char* what;
    std::string afterAction;   // at the first breath once the run has shown this action ("": its first breath)
    std::string atLogMessage;  // or: when the run logs a message holding this text
  };

  ClosingAtAMoment(MainWindow& window, const Moment& moment) : window_(window), moment_(moment) {
    reached_ = moment.afterAction.empty() && moment.atLogMessage.empty();
  }
  bool Closed() const { return closed_; }

  void OnLogMessage(std::string_view text, bool isError) override {
    window_.OnLogMessage(text, isError);
    if (!moment_.atLogMessage.empty() && text.find(moment_.atLogMessage) != std::string_view::npos) Close();
  }
  void OnCurrentAction(std::string_view text) override {
    window_.OnCurrentAction(text);
    if (!moment_.afterAction.empty() && text == moment_.afterAction) reached_ = true;
  }
  void OnProgressRange(ProgressBar bar, int minimum, int maximum) override {
    window_.OnProgressRange(bar, minimum, maximum);
  }
  void OnProgressPosition(ProgressBar bar, int position) override { window_.OnProgressPosition(bar, position); }
  void Breathe() override {
    if (reached_ && moment_.atLogMessage.empty()) Close();
    window_.Breathe();
  }
  bool StopRequested() override { return window_.StopRequested(); }
  bool ConfirmOverwrite(std::string_view question) override { return window_.ConfirmOverwrite(question); }
  void OnPackageComplete(std::string_view path) override { window_.OnPackageComplete(path); }

 private:
  void Close() {
    if (closed_) return;
    closed_ = true;
    window_.close();
  }

  MainWindow& window_;
  Moment moment_;
  bool reached_ = false;
  bool closed_ = false;
};

// Closing the window during a run stops the run: nothing is left in the
// destination, the log says why, and then the window closes. The moments run
// from the first breath to the last moment before the package is completed.
TEST_F(WindowRun, ClosingTheWindowDuringTheRunStopsItAndLeavesNothing) {
  ExampleReleaseWithStreets(40).Write(source.path());
  const ClosingAtAMoment::Moment moments[] = {
      {"the run's first breath", "", ""},
      {"while a region's file is written",
       "Обработка региона \"Москва г\", создание файла \"region_77_street.csv\"", ""},
      {"during the final actions", "Заключительные действия", ""},
      // The final lines reach the window only once the package is stored: the
      // last message before it is the last data file's.
      {"with the last data file logged, before the package is completed", "",
       "с полными наименованиями типов объектов (sale_standard_loc_full.csv"},
  };
  for (const ClosingAtAMoment::Moment& moment : moments) {
    SCOPED_TRACE(moment.what);
    std::optional<ClosingAtAMoment> closing;
    window.SetRunner([&](const RunRequest& request, RunObserver&) {
      closing.emplace(window, moment);
      return RunConversion(request, *closing);
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ClickStart();
    ASSERT_TRUE(closing.has_value());
    EXPECT_TRUE(closing->Closed()) << "the run never reached the moment";
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(fs::is_empty(dest.path()));
    EXPECT_TRUE(window.LogText().ends_with("Ошибка: работа прервана\r\n\r\n")) << window.LogText();
    EXPECT_EQ(LogBackground(), QColor(255, 203, 191));
    EXPECT_EQ(EnabledStates(window), kIdle);
  }
  // Closed when no run goes on, the window closes at once.
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.close();
  EXPECT_FALSE(window.isVisible());
}

#ifndef _WIN32
// A stop signal to the window's process is the window closed: during a run the
// run stops at its next breaths and leaves nothing, then the window closes;
// the signal is kept for the exit status.
TEST_F(WindowRun, AStopSignalIsTheWindowClosed) {
  ExampleReleaseWithStreets(40).Write(source.path());
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    const StopSignalWatch watch(window);
    int breaths = 0;
    window.SetBreatheObserver([&] {
      if (++breaths == 1) ::raise(signal);
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ClickStart();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(fs::is_empty(dest.path()));
    EXPECT_TRUE(window.LogText().ends_with("Ошибка: работа прервана\r\n\r\n")) << window.LogText();
    EXPECT_EQ(watch.Received(), signal);
  }
  // With no run going on, the window closes as soon as the loop sees the signal.
  window.SetBreatheObserver({});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const StopSignalWatch watch(window);
  ::raise(SIGTERM);
  for (int turn = 0; turn < 500 && window.isVisible(); ++turn) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(watch.Received(), SIGTERM);
}
#endif

TEST_F(WindowRun, KeysPressedDuringTheRunStayOutOfTheLogAndTheFocusComesBack) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ExampleReleaseWithStreets(40).Write(source.path());
  auto* start = window.findChild<QPushButton*>("StartButton");
  start->setFocus();
  QString focusDuringRun = QStringLiteral("(not seen)");
  window.SetBreatheObserver([&] {
    if (++cycles != 1) return;
    const QWidget* focused = QApplication::focusWidget();
    focusDuringRun = focused ? focused->objectName() : QString();
    // The operator presses Space again, and a letter.
    QTest::keyClicks(nullptr, QStringLiteral(" x"));
  });
  QTest::keyClick(start, Qt::Key_Space);  // starts the run

  EXPECT_NE(focusDuringRun, QStringLiteral("LogMessageDisplay"));
  EXPECT_EQ(LogBackground(), QColor(192, 255, 191));
  const std::string log = window.LogText();
  EXPECT_TRUE(log.starts_with("Создание мастера")) << log;
  EXPECT_EQ(log.find(" x"), std::string::npos) << log;
  EXPECT_EQ(QApplication::focusWidget(), start);
}

TEST_F(WindowRun, MismatchRunTurnsTheLogYellowAndCompletesThePackage) {
  ReleaseFixture release = ExampleReleaseWithStreets(3);
  // A street of a region the classifier does not have is written nowhere.
  release.street.push_back({"Лесная", "ул", "99000000000000100", "", "", "", ""});
  release.Write(source.path());
  ClickStart();

  EXPECT_EQ(statesDuringRun, kRunning);
  EXPECT_EQ(EnabledStates(window), kIdle);
  EXPECT_EQ(LogBackground(), QColor(255, 250, 191));
  const std::string packageLine = "Пакет: " + PackagePath().string() + "\r\n";
  const std::string shown = window.LogText();
  ASSERT_TRUE(shown.ends_with("\r\n\r\n" + packageLine)) << shown;
  const std::string log = shown.substr(0, shown.size() - packageLine.size());
  EXPECT_NE(log.find("Таблица STREET.DBF: 4 записей, 3 сохранено (значения не совпадают)"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Причины расхождения:\r\nТаблица STREET.DBF: 1 записей относятся к регионам, которых нет в "
                     "списке регионов: 99\r\n\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Выполнено, но с предупреждениями - контрольные значения не совпадают."),
            std::string::npos);
  const std::vector<TarEntry> entries = ReadTarGz(PackagePath());
  const TarEntry* stored = FindEntry(entries, kLogEntry);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->data, Utf8ToWindows1251(log));
}

// A run that leaves a package offers its folder; one that leaves none, or a
// new run, takes the offer back.
TEST_F(WindowRun, APackageLeftIsNamedAndItsFolderOffered) {
  std::vector<QString> opened;
  window.SetFolderOpener([&](const QString& folder) { opened.push_back(folder); });
  auto* offer = Find<QPushButton>(window, "OpenPackageFolderButton");
  EXPECT_FALSE(offer->isVisible());
  ExampleReleaseWithStreets(3).Write(source.path());
  ClickStart();
  ASSERT_TRUE(fs::exists(PackagePath()));
  EXPECT_TRUE(offer->isVisible());
  EXPECT_TRUE(offer->isEnabled());
  EXPECT_TRUE(window.LogText().ends_with("\r\n\r\nПакет: " + PackagePath().string() + "\r\n")) << window.LogText();
  QTest::mouseClick(offer, Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(fs::path(opened[0].toStdString()), dest.path());

  WriteBytes(source.path() / "STREET.DBF", "not a table");
  ClickStart();
  EXPECT_FALSE(offer->isVisible());
  EXPECT_EQ(window.LogText().find("Пакет: "), std::string::npos) << window.LogText();
}

TEST_F(WindowRun, FailingRunTurnsTheLogRedAndReturnsToIdle) {
  // The tables are there, but STREET.DBF is not a dBase table.
  ExampleReleaseWithStreets(3).Write(source.path());
  WriteBytes(source.path() / "STREET.DBF", "not a table");
  ClickStart();

  EXPECT_EQ(LogBackground(), QColor(255, 203, 191));
  EXPECT_EQ(window.LogText(),
            "Ошибка: невозможно открыть файл STREET.DBF - возможно, нет доступа к файлу или он имеет "
            "неправильный формат\r\n\r\n");
  EXPECT_EQ(EnabledStates(window), kIdle);
  EXPECT_EQ(CurrentAction(), QString::fromUtf8("Текущее действие"));
  EXPECT_FALSE(fs::exists(PackagePath()));
}

TEST_F(WindowRun, MissingFoldersAreReportedInOrder) {
  window.findChild<QLineEdit*>("SourceDirectoryEdit")->setText(source.qpath() + "/absent");
  window.findChild<QLineEdit*>("DestinationDirectoryEdit")->setText(dest.qpath() + "/absent");
  window.OnLogMessage("left from the last run", false);
  ClickStart();
  EXPECT_EQ(window.LogText(),
            "Ошибка: папка с исходными файлами не найдена\r\nпуть: " + source.path().string() + "/absent\r\n\r\n" +
                "Ошибка: папка назначения не найдена\r\nпуть: " + dest.path().string() + "/absent\r\n\r\n");
  EXPECT_EQ(LogBackground(), QColor(255, 203, 191));
  EXPECT_EQ(EnabledStates(window), kIdle);
}

TEST_F(WindowRun, OverwriteAnsweredNoLeavesTheOldFileAndAnEmptyWhiteLog) {
  ExampleReleaseWithStreets(3).Write(source.path());
  WriteBytes(PackagePath(), "the package of yesterday");
  window.OnLogMessage("left from the last run", false);
  window.SetLogColour(MainWindow::LogColour::kLightRed);
  overwriteAnswer = false;
  ClickStart();

  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], QString::fromUtf8("Предупреждение|Файл zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz "
                                            "уже существует в папке назначения. Перезаписать?"));
  EXPECT_EQ(statesWhenAsked, kRunning);
  EXPECT_EQ(window.LogText(), "");
  EXPECT_EQ(LogBackground(), QColor(255, 255, 255));
  EXPECT_EQ(ReadBytes(PackagePath()), "the package of yesterday");
  EXPECT_EQ(EnabledStates(window), kIdle);
}

TEST_F(WindowRun, OverwriteAnsweredYesReplacesTheFile) {
  ExampleReleaseWithStreets(3).Write(source.path());
  WriteBytes(PackagePath(), "the package of yesterday");
  overwriteAnswer = true;
  ClickStart();

  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(LogBackground(), QColor(192, 255, 191));
  const std::vector<TarEntry> entries = ReadTarGz(PackagePath());
  EXPECT_NE(FindEntry(entries, kLogEntry), nullptr);
  EXPECT_EQ(EnabledStates(window), kIdle);
}

// A shown window whose error dialog records what it was asked to show and
// the state of the controls at that moment.
class GuardedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    window.SetErrorDialog([this](const QString& message) {
      shown.push_back(message);
      statesWhenShown = EnabledStates(window);
    });
    window.OnCurrentAction("Создание списка регионов");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void ClickStart() {
    QTest::mouseClick(window.findChild<QPushButton*>("StartButton"), Qt::LeftButton);
  }
  void ExpectIdle() {
    EXPECT_EQ(EnabledStates(window), kIdle);
    EXPECT_EQ(window.findChild<QLabel*>("CurrentProgressLabel")->text(),
              QString::fromUtf8("Текущее действие"));
  }

  MainWindow window;
  std::vector<QString> shown;
  std::map<std::string, bool> statesWhenShown;
};

TEST_F(GuardedRun, ErrorEscapingTheRunIsShownAndTheWindowReturnsToIdle) {
  struct Case {
    std::function<void()> fail;
    QString message;
  };
  const std::vector<Case> cases = {
      {[] { throw std::runtime_error("Could not write the package"); },
       QStringLiteral("Could not write the package")},
      {[] { throw 42; }, QString::fromUtf8("непредвиденная ошибка")},
  };
  for (const Case& c : cases) {
    shown.clear();
    window.SetRunner([&](const RunRequest&, RunObserver&) -> RunOutcome {
      c.fail();
      return RunOutcome::kCompleted;
    });
    ClickStart();
    EXPECT_EQ(shown, std::vector<QString>{c.message});
    EXPECT_EQ(statesWhenShown, kRunning);
    ExpectIdle();
  }
}

TEST_F(GuardedRun, DefaultErrorDialogIsAModalErrorBox) {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  WhenModalShown([&](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    box->accept();
  });
  MainWindow::ShowErrorBox(&window, QStringLiteral("Could not write the package"));
  EXPECT_EQ(text, QStringLiteral("Could not write the package"));
  EXPECT_EQ(title, QString::fromUtf8("Ошибка"));
  EXPECT_EQ(icon, QMessageBox::Critical);
}

// A front end whose log breaks down: the run cannot even report its error.
class BrokenLogWindow : public MainWindow {
 public:
  void OnLogMessage(std::string_view, bool) override { throw std::runtime_error("log display gone"); }
};

TEST(WindowRunGuard, RunThatCannotReportItsEndStillLeavesTheWindowIdle) {
  BrokenLogWindow window;
  window.findChild<QLineEdit*>("SourceDirectoryEdit")->setText(QStringLiteral("/nonexistent/source"));
  window.findChild<QLineEdit*>("DestinationDirectoryEdit")->setText(QStringLiteral("/nonexistent/dest"));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::mouseClick(window.findChild<QPushButton*>("StartButton"), Qt::LeftButton);
  EXPECT_EQ(EnabledStates(window), kIdle);
}

}  // namespace
}  // namespace kladr::test
