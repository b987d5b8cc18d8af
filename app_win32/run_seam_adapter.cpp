// Runs StartButtonClick for a RunObserver (stands in until the run reports to
// observers itself).
#include <string>

#include "app_win32/run_seam.h"

namespace kladr {
namespace {

// An error log message starts with this prefix, and OnLogMessage is told so through isError.
constexpr std::string_view kErrorPrefix = "Ошибка: ";
// Each appended log message ends with this blank line; the observer gets the message without it.
constexpr std::string_view kMessageEnd = "\r\n\r\n";

class ObserverView : public RunView {
 public:
  explicit ObserverView(RunObserver& observer) : observer_(observer) {}

  void ClearLog() override { log_.clear(); }
  void AppendLogText(std::string_view text) override {
    // log_ keeps the text exactly as appended, so LogText returns everything since the last
    // ClearLog; the observer is not told of clearing.
    log_ += text;
    if (text.ends_with(kMessageEnd)) text.remove_suffix(kMessageEnd.size());
    observer_.OnLogMessage(text, text.starts_with(kErrorPrefix));
  }
  std::string LogText() const override { return log_; }
  // Colour, repaint and control switching are dropped here; OnProgressPosition already asks the
  // front end to repaint.
  void SetLogColour(LogColour) override {}
  void SetCurrentAction(std::string_view text) override { observer_.OnCurrentAction(text); }
  void SetProgressRange(ProgressBarId bar, int minimum, int maximum) override {
    observer_.OnProgressRange(Bar(bar), minimum, maximum);
  }
  void SetProgressPosition(ProgressBarId bar, int position) override {
    observer_.OnProgressPosition(Bar(bar), position);
  }
  void RepaintProgress(ProgressBarId) override {}
  void EnableDisableControls(bool) override {}
  void CycleProcessMessages() override { observer_.Breathe(); }
  // Only the question goes on; the caption is not passed to the observer.
  bool AskOverwrite(const std::string&, const std::string& text) override {
    return observer_.ConfirmOverwrite(text);
  }

 private:
  static ProgressBar Bar(ProgressBarId bar) {
    // kGlobal maps to the overall bar, and every other bar maps to the current one.
    return bar == ProgressBarId::kGlobal ? ProgressBar::kOverall : ProgressBar::kCurrent;
  }

  RunObserver& observer_;
  std::string log_;
};

}  // namespace

RunOutcome RunConversion(const RunRequest& request, RunObserver& observer) {
  // The view lives only for this call; each report goes straight to `observer`.
  ObserverView view(observer);
  return StartButtonClick(view, request);
}

}  // namespace kladr
