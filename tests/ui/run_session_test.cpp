// The run session both windows conduct a run with, seen through a view that
// records what it is told to show, and runners that play the run's part.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ui/run_session.h"

namespace kladr::ui {
namespace {

// Gives the word each colour is recorded as, and "?" for a value outside the four listed.
const char* ColourName(LogColour colour) {
  switch (colour) {
    case LogColour::kWhite: return "white";
    case LogColour::kLightRed: return "red";
    case LogColour::kLightGreen: return "green";
    case LogColour::kLightYellow: return "yellow";
  }
  return "?";
}

// Any bar other than kOverall is recorded as "current".
const char* BarName(ProgressBar bar) { return bar == ProgressBar::kOverall ? "overall" : "current"; }

// Every call as one line, in order.
class RecordingView : public RunView {
 public:
  // One line per view call. Tests compare whole sequences, so both the order and the exact text
  // matter.
  std::vector<std::string> calls;
  // The value AskYesNo returns for every question.
  bool answer = false;

  void SwitchInputs(bool enabled) override { calls.push_back(enabled ? "inputs on" : "inputs off"); }
  void ClearLog() override { calls.push_back("clear log"); }
  void AppendLogEntry(std::string_view entry) override { calls.push_back("log " + std::string(entry)); }
  void SetLogColour(LogColour colour) override { calls.push_back(std::string("colour ") + ColourName(colour)); }
  void ShowCurrentAction(std::string_view text) override { calls.push_back("action " + std::string(text)); }
  void ShowProgressRange(ProgressBar bar, int minimum, int maximum) override {
    calls.push_back(std::string("range ") + BarName(bar) + " " + std::to_string(minimum) + ".." +
                    std::to_string(maximum));
  }
  void ShowProgressPosition(ProgressBar bar, int position) override {
    calls.push_back(std::string("position ") + BarName(bar) + " " + std::to_string(position));
  }
  void ServePendingEvents() override { calls.push_back("serve events"); }
  bool AskYesNo(std::string_view caption, std::string_view question) override {
    calls.push_back("ask " + std::string(caption) + "|" + std::string(question));
    return answer;
  }
  void ShowError(std::string_view caption, std::string_view message) override {
    calls.push_back("error " + std::string(caption) + "|" + std::string(message));
  }
  void ShowPackage(std::string_view logLine) override { calls.push_back("package " + std::string(logLine)); }
  void HidePackage() override { calls.push_back("hide package"); }
  void CloseWindow() override { calls.push_back("close window"); }

  // The calls from `first` on.
  std::vector<std::string> Since(size_t first) const {
    // `first` must not exceed calls.size().
    return {calls.begin() + static_cast<std::ptrdiff_t>(first), calls.end()};
  }
};

// The four calls every run begins with, in this order.
const std::vector<std::string> kStartOfRun = {"hide package", "inputs off", "clear log", "colour white"};

class RunSessionTest : public ::testing::Test {
 protected:
  // A runner that reports a package and ends with `outcome`.
  static RunSession::Runner EndingAs(RunOutcome outcome) {
    // Logs one message and reports a package before returning, so each outcome can be checked for
    // whether the package is shown.
    return [outcome](const RunRequest&, RunObserver& observer) {
      observer.OnLogMessage("Все действия выполнены.", false);
      observer.OnPackageComplete("/out/package.tar.gz");
      return outcome;
    };
  }

  RecordingView view;
  RunSession session{view};
  RunRequest request;
};

TEST_F(RunSessionTest, ARunShowsItsEventsBetweenTheRunningAndTheIdleWindow) {
  EXPECT_EQ(session.State(), RunState::kIdle);
  EXPECT_FALSE(session.LastOutcome().has_value());
  RunState stateDuringRun = RunState::kIdle;
  // Uses distinctive values so the runner can check it receives the request unchanged.
  const RunRequest asked = [] {
    RunRequest r;
    r.sourceFolder = "/release";
    r.year = 2010;
    return r;
  }();
  session.Run(asked, [&](const RunRequest& given, RunObserver& observer) {
    EXPECT_EQ(given.sourceFolder, "/release");
    EXPECT_EQ(given.year, 2010);
    // State is read from inside the runner, while the run is still going on.
    stateDuringRun = session.State();
    observer.OnProgressRange(ProgressBar::kOverall, 0, 7);
    observer.OnCurrentAction("Создание списка регионов");
    observer.OnProgressPosition(ProgressBar::kCurrent, 3);
    observer.OnLogMessage("Контрольные значения:\nKLADR: 4", false);
    observer.OnPackageComplete("/out/zelvo-zkladr.update.tar.gz");
    return RunOutcome::kCompleted;
  });
  std::vector<std::string> expected = kStartOfRun;
  // Observer events appear in the order they were reported. The "\n" in the message comes back as
  // "\r\n", with "\r\n\r\n" closing the entry. Green is set before the package line "Пакет:
  // <path>\r\n", and the idle text follows inputs on.
  expected.insert(expected.end(), {"range overall 0..7", "action Создание списка регионов",
                                   "position current 3", "log Контрольные значения:\r\nKLADR: 4\r\n\r\n",
                                   "colour green", "package Пакет: /out/zelvo-zkladr.update.tar.gz\r\n",
                                   "inputs on", "action Текущее действие"});
  EXPECT_EQ(view.calls, expected);
  EXPECT_EQ(stateDuringRun, RunState::kRunning);
  EXPECT_EQ(session.State(), RunState::kFinished);
  EXPECT_EQ(session.LastOutcome(), RunOutcome::kCompleted);
  EXPECT_EQ(session.PackagePath(), "/out/zelvo-zkladr.update.tar.gz");
}

TEST_F(RunSessionTest, TheOutcomeGivesTheColourAndOnlyAPackageLeftIsShown) {
  struct Case {
    RunOutcome outcome;
    const char* colour;
    bool packageShown;
  };
  const Case cases[] = {
      {RunOutcome::kCompleted, "colour green", true},
      {RunOutcome::kCompletedWithMismatch, "colour yellow", true},
      {RunOutcome::kCompletedAheadOfClock, "colour yellow", true},
      // A package reported complete by a run that then failed is not offered.
      {RunOutcome::kStopped, "colour red", false},
      {RunOutcome::kDeclined, "colour white", false},
  };
  // One session serves every case, so each case compares only the calls made since `first`.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    const size_t first = view.calls.size();
    session.Run(request, EndingAs(c.outcome));
    std::vector<std::string> expected = kStartOfRun;
    expected.insert(expected.end(), {"log Все действия выполнены.\r\n\r\n", c.colour});
    if (c.packageShown) expected.push_back("package Пакет: /out/package.tar.gz\r\n");
    expected.insert(expected.end(), {"inputs on", "action Текущее действие"});
    EXPECT_EQ(view.Since(first), expected);
    // The path is empty whenever the package is not shown, even though the runner reported one.
    EXPECT_EQ(session.PackagePath(), c.packageShown ? "/out/package.tar.gz" : "");
    EXPECT_EQ(session.LastOutcome(), c.outcome);
  }
}

TEST_F(RunSessionTest, AnErrorMessageTurnsTheLogRedAtOnce) {
  session.Run(request, [&](const RunRequest&, RunObserver& observer) {
    observer.OnLogMessage("Ошибка: папка назначения не найдена", true);
    // The red colour is recorded right after the first error entry, while the run is still going,
    // not only at its end.
    EXPECT_EQ(view.calls.back(), "colour red");
    observer.OnLogMessage("Ошибка: папка с исходными файлами не найдена", true);
    return RunOutcome::kStopped;
  });
  // These indices are the first calls after the start-of-run calls.
  EXPECT_EQ(view.calls[kStartOfRun.size()], "log Ошибка: папка назначения не найдена\r\n\r\n");
  EXPECT_EQ(view.calls[kStartOfRun.size() + 1], "colour red");
}

TEST_F(RunSessionTest, TheOverwriteQuestionIsAWarningAndItsAnswerGoesBack) {
  for (const bool answer : {false, true}) {
    view.answer = answer;
    // Starts as the opposite of the answer, so the check fails if ConfirmOverwrite is never
    // called.
    bool replied = !answer;
    session.Run(request, [&](const RunRequest&, RunObserver& observer) {
      replied = observer.ConfirmOverwrite("Файл p.tar.gz уже существует в папке назначения. Перезаписать?");
      return RunOutcome::kDeclined;
    });
    EXPECT_EQ(replied, answer);
    // The caption is "Предупреждение", and the question goes to the view unchanged.
    EXPECT_EQ(view.calls[kStartOfRun.size()],
              "ask Предупреждение|Файл p.tar.gz уже существует в папке назначения. Перезаписать?");
    // Cleared so the next case indexes from the start again.
    view.calls.clear();
  }
}

// Whatever gets out of the runner is shown in an error box; the run counts as
// stopped and the window is idle again.
TEST_F(RunSessionTest, AFailureEscapingTheRunIsShownAndTheWindowIsIdleAgain) {
  struct Case {
    const char* what;
    std::function<void()> fail;
    const char* shown;
  };
  const Case cases[] = {
      {"std::exception", [] { throw std::runtime_error("нет места на диске"); }, "error Ошибка|нет места на диске"},
      {"anything else", [] { throw 42; }, "error Ошибка|непредвиденная ошибка"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view.calls.clear();
    session.Run(request, [&](const RunRequest&, RunObserver& observer) -> RunOutcome {
      observer.OnPackageComplete("/out/package.tar.gz");
      c.fail();
      return RunOutcome::kCompleted;
    });
    std::vector<std::string> expected = kStartOfRun;
    // The error box comes in place of any log entry, followed by red and the idle window. The
    // package reported before the throw is not shown.
    expected.insert(expected.end(), {c.shown, "colour red", "inputs on", "action Текущее действие"});
    EXPECT_EQ(view.calls, expected);
    EXPECT_EQ(session.State(), RunState::kFinished);
    EXPECT_EQ(session.LastOutcome(), RunOutcome::kStopped);
    // The reported path is dropped once the run counts as stopped.
    EXPECT_EQ(session.PackagePath(), "");
  }
}

TEST_F(RunSessionTest, ClosingWithoutARunClosesAtOnce) {
  // Before any run, and after one has finished, closing is allowed at once and no stop is
  // requested.
  EXPECT_EQ(session.RequestClose(), CloseAnswer::kCloseNow);
  EXPECT_FALSE(session.StopRequested());
  session.Run(request, EndingAs(RunOutcome::kCompleted));
  EXPECT_EQ(session.RequestClose(), CloseAnswer::kCloseNow);
  EXPECT_FALSE(session.StopRequested());
  // The session never calls CloseWindow itself in these cases.
  EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "close window"), 0);
}

// Closing during the run asks it to stop at its next breath; the window closes
// once the run has ended and the window is idle, however often it was closed.
TEST_F(RunSessionTest, ClosingDuringTheRunStopsItThenClosesTheWindowOnce) {
  std::vector<bool> stopSeen;
  session.Run(request, [&](const RunRequest&, RunObserver& observer) {
    // No stop is requested before the first RequestClose.
    stopSeen.push_back(observer.StopRequested());
    // A close during the run answers kWaitForRun and moves the state to kStopping, and the runner
    // sees the stop through its observer.
    EXPECT_EQ(session.RequestClose(), CloseAnswer::kWaitForRun);
    EXPECT_EQ(session.State(), RunState::kStopping);
    stopSeen.push_back(observer.StopRequested());
    EXPECT_EQ(session.RequestClose(), CloseAnswer::kWaitForRun);
    observer.OnLogMessage("Ошибка: работа прервана", true);
    return RunOutcome::kStopped;
  });
  EXPECT_EQ(stopSeen, std::vector<bool>({false, true}));
  // The window closes only after the red colour and the idle text, and only once, although the
  // close was requested twice.
  const std::vector<std::string> end(view.calls.end() - 4, view.calls.end());
  EXPECT_EQ(end, std::vector<std::string>({"colour red", "inputs on", "action Текущее действие", "close window"}));
  EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "close window"), 1);
  EXPECT_EQ(session.State(), RunState::kFinished);
  // Were the window kept (its close refused elsewhere), a new run starts
  // without the old stop and is not closed at its end.
  EXPECT_EQ(session.RequestClose(), CloseAnswer::kCloseNow);
  bool stopAtNextRun = true;
  session.Run(request, [&](const RunRequest&, RunObserver& observer) {
    stopAtNextRun = observer.StopRequested();
    return RunOutcome::kCompleted;
  });
  // The stop flag set by the earlier close is cleared when a new run starts.
  EXPECT_FALSE(stopAtNextRun);
  EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "close window"), 1);
}

// The events are served on the 21st breath, then on every 20th, and the count
// goes on across runs.
TEST_F(RunSessionTest, PendingEventsAreServedOnEvery20thBreathAcrossRuns) {
  std::vector<int> served;
  int breath = 0;
  // Makes a runner that breathes `breaths` times. The counter `breath` is shared across runs, and
  // any call a breath adds must be "serve events".
  const auto breathing = [&](int breaths) {
    return [&, breaths](const RunRequest&, RunObserver& observer) {
      for (int i = 0; i < breaths; ++i) {
        ++breath;
        const size_t before = view.calls.size();
        observer.Breathe();
        if (view.calls.size() != before) {
          EXPECT_EQ(view.calls.back(), "serve events");
          served.push_back(breath);
        }
      }
      return RunOutcome::kCompleted;
    };
  };
  session.Run(request, breathing(50));
  session.Run(request, breathing(5));
  session.Run(request, breathing(26));
  // 50, 5 and 26 breaths make 81 in all. Serves come at 21 and 41 in the first run, none in the
  // second (51 to 55), and 61 and 81 in the third, so the count carries over between runs.
  EXPECT_EQ(served, std::vector<int>({21, 41, 61, 81}));
}

// A start while a run goes on (a click served during a breath) is ignored.
TEST_F(RunSessionTest, AStartDuringARunIsIgnored) {
  int runs = 0;
  // The lambda captures runner by reference, so the nested Run gets the same runner. That nested
  // call must record nothing and leave the state kRunning.
  RunSession::Runner runner = [&](const RunRequest&, RunObserver&) {
    ++runs;
    const size_t before = view.calls.size();
    session.Run(request, runner);
    EXPECT_EQ(view.calls.size(), before);
    EXPECT_EQ(session.State(), RunState::kRunning);
    return RunOutcome::kCompleted;
  };
  session.Run(request, runner);
  // A count of 1 shows the nested start never reached the runner.
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(session.State(), RunState::kFinished);
}

TEST_F(RunSessionTest, TheIdleWindowShowsTheIdleText) {
  // ShowIdle alone gives only the idle calls, with no log or colour change.
  session.ShowIdle();
  EXPECT_EQ(view.calls, std::vector<std::string>({"inputs on", "action Текущее действие"}));
}

}  // namespace
}  // namespace kladr::ui
