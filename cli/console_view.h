// The run's front end on a terminal: log messages to standard output as they
// come, progress on standard error when that is a terminal, and the overwrite
// question answered by the --overwrite option.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "run/run_view.h"

namespace kladr::cli {

class ConsoleView : public RunView {
 public:
  ConsoleView(std::FILE* out, std::FILE* progress, bool showProgress, bool overwrite);
  ~ConsoleView() override;

  void ClearLog() override { log_.clear(); }
  void AppendLogText(std::string_view text) override;
  std::string LogText() const override { return log_; }
  void SetLogColour(LogColour) override {}

  void SetCurrentAction(std::string_view text) override;
  void SetProgressRange(ProgressBarId bar, int minimum, int maximum) override;
  void SetProgressPosition(ProgressBarId bar, int position) override;
  void RepaintProgress(ProgressBarId bar) override;

  void EnableDisableControls(bool enable) override;
  void CycleProcessMessages() override {}
  bool AskOverwrite(const std::string& caption, const std::string& text) override;

  bool OverwriteDeclined() const { return overwriteDeclined_; }

 private:
  struct Bar {
    int minimum = 0, maximum = 100, position = 0;
  };
  Bar& BarOf(ProgressBarId id) { return id == ProgressBarId::kGlobal ? global_ : current_; }
  void DrawProgress();
  void EraseProgress();

  std::FILE* out_;
  std::FILE* progress_;
  bool showProgress_;
  bool overwrite_;
  bool overwriteDeclined_ = false;
  bool progressShown_ = false;
  std::string log_;
  std::string action_;
  Bar global_, current_;
};

// Percent of a bar's range, 0 to 100.
int PercentOf(int minimum, int maximum, int position);

}  // namespace kladr::cli
