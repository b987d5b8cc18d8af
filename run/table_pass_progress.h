// The current progress bar during a loop over records: range set at the start,
// position moved and repainted every 3636 records, full at the end.
#pragma once

#include <cstdint>

#include "run/run_observer.h"

namespace kladr {

inline constexpr int kProgressStep = 3636;

class TablePassProgress {
 public:
  TablePassProgress(RunObserver& observer, int64_t recordCount);

  // One record done: lets the front end breathe and moves the bar every 3636 records.
  void RecordDone();
  // Records up to `visited` done elsewhere: the bar takes every step it passed,
  // as RecordDone would have moved it, but nobody breathes here.
  void AdvanceTo(int64_t visited);
  void Finish();

 private:
  RunObserver& observer_;
  int maximum_;
  int visited_ = 0;
  int step_ = 0;
};

// Bars take int positions; record counts beyond that are clamped.
int ClampToInt(int64_t value);

}  // namespace kladr
