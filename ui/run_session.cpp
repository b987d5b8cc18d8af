#include "ui/run_session.h"

#include <exception>
#include <string>

#include "ui/log_entry.h"
#include "ui/main_window_layout.h"

namespace kladr::ui {

void RunSession::Run(const RunRequest& request, const Runner& runner) {
  if (RunGoesOn()) return;
  state_ = RunState::kRunning;
  closeAfterRun_ = false;
  packagePath_.clear();
  view_.HidePackage();
  view_.SwitchInputs(false);
  view_.ClearLog();
  view_.SetLogColour(LogColour::kWhite);

  const RunOutcome outcome = RunCatching(request, runner);
  view_.SetLogColour(LogColourAfter(outcome));
  if (!LeftPackage(outcome)) packagePath_.clear();
  if (!packagePath_.empty()) view_.ShowPackage(kPackageLinePrefix + packagePath_ + "\r\n");

  // However the run ended, the window is idle afterwards, so that a new run
  // can be started.
  lastOutcome_ = outcome;
  state_ = RunState::kFinished;
  ShowIdle();
  if (closeAfterRun_) {
    closeAfterRun_ = false;
    view_.CloseWindow();
  }
}

RunOutcome RunSession::RunCatching(const RunRequest& request, const Runner& runner) {
  // The run reports its own errors in the log; anything that still gets out
  // is shown in a box.
  try {
    return runner(request, *this);
  } catch (const std::exception& error) {
    view_.ShowError(kErrorCaption, error.what());
  } catch (...) {
    view_.ShowError(kErrorCaption, kUnexpectedError);
  }
  return RunOutcome::kStopped;
}

CloseAnswer RunSession::RequestClose() {
  if (!RunGoesOn()) return CloseAnswer::kCloseNow;
  // The run is on the window's thread, below the event loop that delivered
  // the close: it stops at its next breath, and the window closes after it.
  state_ = RunState::kStopping;
  closeAfterRun_ = true;
  return CloseAnswer::kWaitForRun;
}

void RunSession::ShowIdle() {
  view_.SwitchInputs(true);
  view_.ShowCurrentAction(layout::kIdleActionText);
}

void RunSession::OnLogMessage(std::string_view text, bool isError) {
  view_.AppendLogEntry(LogEntryText(text));
  if (isError) view_.SetLogColour(LogColour::kLightRed);
}

void RunSession::Breathe() {
  if (pacer_.Tick()) view_.ServePendingEvents();
}

bool RunSession::ConfirmOverwrite(std::string_view question) { return view_.AskYesNo(kWarningCaption, question); }

}  // namespace kladr::ui
