// What every stage of one run shares: where it reports, the run's log, the
// data file it writes into the package, and the overall progress bar.
#pragma once

#include "output/csv_file.h"
#include "run/run_log.h"
#include "run/run_observer.h"

namespace kladr {

struct RunContext {
  RunContext(RunObserver& runObserver, DataFileSink& package)
      : observer(runObserver), log(runObserver), dataFile(package) {}

  // One more step of the overall bar done.
  void AdvanceOverall() { observer.OnProgressPosition(ProgressBar::kOverall, ++overallPosition); }

  RunObserver& observer;
  RunLog log;
  DataFile dataFile;  // the one data file under construction
  int overallPosition = 0;
};

}  // namespace kladr
