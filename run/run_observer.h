// What a conversion run tells its front end (the window or the command line),
// and the one question it asks. All calls come from the thread that called
// RunConversion. The front end decides its controls and colours from these
// events and from the run's outcome.
#pragma once

#include <string_view>

namespace kladr {

enum class ProgressBar { kOverall, kCurrent };

class RunObserver {
 public:
  virtual ~RunObserver() = default;

  // One message of the run's log, as the log stores it without its line
  // breaks: an error carries the "Ошибка: " prefix; a message may hold CR LF.
  virtual void OnLogMessage(std::string_view text, bool isError) = 0;
  // What the run does now (UTF-8).
  virtual void OnCurrentAction(std::string_view text) = 0;
  // A bar's range, and its position, which should be shown at once.
  virtual void OnProgressRange(ProgressBar bar, int minimum, int maximum) = 0;
  virtual void OnProgressPosition(ProgressBar bar, int position) = 0;
  // Called once per record of a long loop and regularly while compressing;
  // the front end decides when to serve its pending events.
  virtual void Breathe() = 0;
  // Asked after every breath and between the stages: true once the front end
  // wants the run to stop (a signal, a closed window). The run then ends as on
  // an error, with "работа прервана" in its log, and leaves nothing behind.
  virtual bool StopRequested() { return false; }
  // The package already exists: replace it? (UTF-8 question; true only for Yes.)
  virtual bool ConfirmOverwrite(std::string_view question) = 0;
  // The package is complete under its final name: its full path (UTF-8).
  virtual void OnPackageComplete(std::string_view path) { (void)path; }
};

}  // namespace kladr
