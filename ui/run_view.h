// What a window shows of a run, as the run session tells it: each window
// (Qt, Windows API) implements it with its own controls. UTF-8 texts.
#pragma once

#include <string_view>

#include "run/run_observer.h"
#include "ui/log_colour.h"

namespace kladr::ui {

class RunView {
 public:
  virtual ~RunView() = default;

  // Off for the run, on again afterwards: the start button and the input
  // fields (the log, the bars and the labels stay usable throughout). The view
  // keeps the keyboard focus out of the log meanwhile and hands it back.
  virtual void SwitchInputs(bool enabled) = 0;
  virtual void ClearLog() = 0;
  // Appends one message's entry (ui/log_entry.h) at the end of the log.
  virtual void AppendLogEntry(std::string_view entry) = 0;
  virtual void SetLogColour(LogColour colour) = 0;
  virtual void ShowCurrentAction(std::string_view text) = 0;
  virtual void ShowProgressRange(ProgressBar bar, int minimum, int maximum) = 0;
  virtual void ShowProgressPosition(ProgressBar bar, int position) = 0;
  // Serves the window's pending events (paints, clicks, a close), on the run's thread.
  virtual void ServePendingEvents() = 0;
  // A modal Yes/No warning; true only for Yes.
  virtual bool AskYesNo(std::string_view caption, std::string_view question) = 0;
  // A modal error box.
  virtual void ShowError(std::string_view caption, std::string_view message) = 0;
  // The package the run left: its line below the log (CR LF ended; not part of
  // log.txt, which is stored already) and the button that opens its folder.
  virtual void ShowPackage(std::string_view logLine) = 0;
  virtual void HidePackage() = 0;
  // The window was closed during the run, which has now ended: it closes.
  virtual void CloseWindow() = 0;
};

}  // namespace kladr::ui
