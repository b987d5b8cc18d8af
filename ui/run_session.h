// One run as both windows conduct it, free of any toolkit: the run's state,
// what each of its events shows (ui/run_view.h), the pacing of the window's
// events, the log's colour, the idle text, the package left behind and what
// closing the window during the run does. The run goes on the caller's thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "run/run_conversion.h"
#include "run/run_observer.h"
#include "ui/message_pacer.h"
#include "ui/run_view.h"

namespace kladr::ui {

inline constexpr const char* kWarningCaption = "Предупреждение";
inline constexpr const char* kErrorCaption = "Ошибка";
// Shown for a failure that is not a std::exception.
inline constexpr const char* kUnexpectedError = "непредвиденная ошибка";
inline constexpr const char* kPackageLinePrefix = "Пакет: ";

enum class RunState {
  kIdle,      // no run yet
  kRunning,
  kStopping,  // the window was closed: the run stops at its next breath
  kFinished,  // LastOutcome() tells how
};

// What the window does with a close request.
enum class CloseAnswer {
  kCloseNow,
  // A run goes on: it is told to stop (it removes what it wrote), and the
  // window closes once it has ended (RunView::CloseWindow).
  kWaitForRun,
};

class RunSession : public RunObserver {
 public:
  // The conversion (kladr::RunConversion), given the observer that it reports to.
  using Runner = std::function<RunOutcome(const RunRequest& request, RunObserver& observer)>;

  explicit RunSession(RunView& view) : view_(view) {}

  // Runs the conversion on this thread: the inputs are off, the log starts
  // empty and white and the package of the last run is hidden; afterwards the
  // log's colour tells the outcome, the package's line and button show when
  // one was left, and the window is idle again, or closes when that was asked
  // meanwhile. A failure the runner lets out is shown in an error box and
  // ends the run as stopped. Ignored while a run goes on.
  void Run(const RunRequest& request, const Runner& runner);

  // The window is being closed.
  CloseAnswer RequestClose();

  // The window at rest: the inputs on and the idle text as the current action.
  void ShowIdle();

  RunState State() const { return state_; }
  bool RunGoesOn() const { return state_ == RunState::kRunning || state_ == RunState::kStopping; }
  // How the last run ended (none before the first has ended).
  std::optional<RunOutcome> LastOutcome() const { return lastOutcome_; }
  // Full path (UTF-8) of the package the last run left; empty when it left none.
  const std::string& PackagePath() const { return packagePath_; }

  // RunObserver: the run's events, shown by the view.
  void OnLogMessage(std::string_view text, bool isError) override;
  void OnCurrentAction(std::string_view text) override { view_.ShowCurrentAction(text); }
  void OnProgressRange(ProgressBar bar, int minimum, int maximum) override {
    view_.ShowProgressRange(bar, minimum, maximum);
  }
  void OnProgressPosition(ProgressBar bar, int position) override { view_.ShowProgressPosition(bar, position); }
  void Breathe() override;
  bool StopRequested() override { return state_ == RunState::kStopping; }
  bool ConfirmOverwrite(std::string_view question) override;
  void OnPackageComplete(std::string_view path) override { packagePath_ = path; }

 private:
  RunOutcome RunCatching(const RunRequest& request, const Runner& runner);

  RunView& view_;
  RunState state_ = RunState::kIdle;
  std::optional<RunOutcome> lastOutcome_;
  bool closeAfterRun_ = false;
  std::string packagePath_;
  // Lives as long as the window: short runs still serve the events now and then.
  MessagePacer pacer_;
};

}  // namespace kladr::ui
