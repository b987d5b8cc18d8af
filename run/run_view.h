// The one interface a conversion run needs from its front end (the window or
// the command line). All calls come from the thread that started the run.
#pragma once

#include <string>
#include <string_view>

namespace kladr {

enum class ProgressBarId { kGlobal, kCurrent };

// Background colours of the log display, which double as the run's status.
enum class LogColour { kWhite, kLightRed, kLightGreen, kLightYellow };

class RunView {
 public:
  virtual ~RunView() = default;

  // Log display: emptied (and white) at the start of a run; text appended at its
  // end as is (UTF-8, CR LF line breaks); its whole text read back for log.txt.
  virtual void ClearLog() = 0;
  virtual void AppendLogText(std::string_view text) = 0;
  virtual std::string LogText() const = 0;
  virtual void SetLogColour(LogColour colour) = 0;

  // CurrentProgressLabel.
  virtual void SetCurrentAction(std::string_view text) = 0;
  // Progress bars: range and position; Repaint draws the bar at once.
  virtual void SetProgressRange(ProgressBarId bar, int minimum, int maximum) = 0;
  virtual void SetProgressPosition(ProgressBarId bar, int position) = 0;
  virtual void RepaintProgress(ProgressBarId bar) = 0;

  // Idle (true) or running (false): the input controls and the start button.
  virtual void EnableDisableControls(bool enable) = 0;
  // Called once per record of a long loop; the front end decides when to breathe.
  virtual void CycleProcessMessages() = 0;
  // The overwrite question; true only for Yes.
  virtual bool AskOverwrite(const std::string& caption, const std::string& text) = 0;
};

}  // namespace kladr
