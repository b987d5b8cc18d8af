// What every stage of one run shares: where it reports, the run's log, the
// data file it writes into the package, and the overall progress bar.
#pragma once

#include <chrono>
#include <string_view>

#include "output/csv_file.h"
#include "run/run_log.h"
#include "run/run_observer.h"

namespace kladr {

struct RunContext {
  RunContext(RunObserver& runObserver, DataFileSink& package)
      : observer(runObserver), log(runObserver), dataFile(package) {}

  // One more step of the overall bar done.
  void AdvanceOverall() { observer.OnProgressPosition(ProgressBar::kOverall, ++overallPosition); }

  // Asks the front end whether to replace an existing package. The time the
  // operator takes to answer is no part of the execution time.
  bool ConfirmOverwrite(std::string_view question) {
    const auto asked = std::chrono::steady_clock::now();
    const bool yes = observer.ConfirmOverwrite(question);
    answerWait += std::chrono::steady_clock::now() - asked;
    return yes;
  }

  RunObserver& observer;
  RunLog log;
  DataFile dataFile;  // the one data file under construction
  int overallPosition = 0;
  std::chrono::steady_clock::duration answerWait{};  // spent waiting for the operator's answers
};

}  // namespace kladr
