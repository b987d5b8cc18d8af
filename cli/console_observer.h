// The run's front end on a terminal: log messages to standard output as they
// come, progress on standard error when that is a terminal, and the overwrite
// question answered by the --overwrite option.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "run/run_conversion.h"
#include "run/run_observer.h"

namespace kladr::cli {

class ConsoleObserver : public RunObserver {
 public:
  ConsoleObserver(std::FILE* out, std::FILE* progress, bool showProgress, bool overwrite);
  ~ConsoleObserver() override;

  void OnLogMessage(std::string_view text, bool isError) override;
  void OnCurrentAction(std::string_view text) override;
  void OnProgressRange(ProgressBar bar, int minimum, int maximum) override;
  void OnProgressPosition(ProgressBar bar, int position) override;
  void Breathe() override {}
  // A signal asked the run to stop (cli/stop_signals.h).
  bool StopRequested() override;
  bool ConfirmOverwrite(std::string_view question) override;
  void OnPackageComplete(std::string_view path) override { packagePath_ = path; }

  // The run is over: the progress line goes.
  void Finish();

  // The outcome in one line for standard error (with its line end): the
  // package's full path, or the error that stopped the run. Empty when the log
  // on standard output already shows all of it to the same terminal, and when
  // the run was declined (the caller says that itself).
  std::string OutcomeLine(RunOutcome outcome, bool outIsTerminal) const;

 private:
  struct Bar {
    int minimum = 0, maximum = 100, position = 0;
  };
  Bar& BarOf(ProgressBar bar) { return bar == ProgressBar::kOverall ? overall_ : current_; }
  void DrawProgress();
  void EraseProgress();

  std::FILE* out_;
  std::FILE* progress_;
  bool showProgress_;
  bool overwrite_;
  bool progressShown_ = false;
  bool outClosed_ = false;  // nobody reads the printed log any more
  std::string action_;
  Bar overall_, current_;
  std::string packagePath_;
  std::string firstError_;  // the first line of the first error, without its prefix
  int errors_ = 0;
};

// Percent of a bar's range, 0 to 100.
int PercentOf(int minimum, int maximum, int position);

}  // namespace kladr::cli
