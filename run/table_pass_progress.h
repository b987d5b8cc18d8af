// The current progress bar during a loop over records: range set at the start,
// position moved and repainted every 3636 records, full at the end.
#pragma once

#include <cstdint>

#include "run/run_view.h"

namespace kladr {

inline constexpr int kProgressStep = 3636;

class TablePassProgress {
 public:
  TablePassProgress(RunView& view, int64_t recordCount);

  // One record done: lets the window breathe and moves the bar every 3636 records.
  void RecordDone();
  void Finish();

 private:
  RunView& view_;
  int maximum_;
  int visited_ = 0;
  int step_ = 0;
};

// Bars take int positions; record counts beyond that are clamped.
int ClampToInt(int64_t value);

}  // namespace kladr
