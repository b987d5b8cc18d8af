/*
 * Drives the current bar through a pass over records. The constructor sets the range 0 to count
 * and the position 0. RecordDone and AdvanceTo move the count on, reporting a position only at
 * whole steps of kProgressStep, and Finish fills the bar. visited_ counts records, while step_
 * counts them within the current step.
 */
#include "run/table_pass_progress.h"

#include <limits>

namespace kladr {

// For example, 3000000000 records become 2147483647.
int ClampToInt(int64_t value) {
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

TablePassProgress::TablePassProgress(RunObserver& observer, int64_t recordCount)
    : observer_(observer), maximum_(ClampToInt(recordCount)) {
  observer_.OnProgressRange(ProgressBar::kCurrent, 0, maximum_);
  observer_.OnProgressPosition(ProgressBar::kCurrent, 0);
}

void TablePassProgress::RecordDone() {
  ++visited_;
  // The position is reported only at whole steps, after records 3636, 7272 and so on, while
  // Breathe runs for every record.
  if (++step_ == kProgressStep) {
    step_ = 0;
    observer_.OnProgressPosition(ProgressBar::kCurrent, visited_);
  }
  observer_.Breathe();
}

void TablePassProgress::AdvanceTo(int64_t visited) {
  const int target = ClampToInt(visited);
  // Takes each whole step the jump crosses. From visited_ 3000 and step_ 3000, a target of 8000
  // reports 3636 and 7272, then leaves step_ at 728 and visited_ at 8000. A target at or below
  // visited_ changes nothing.
  while (target - visited_ >= kProgressStep - step_) {
    visited_ += kProgressStep - step_;
    step_ = 0;
    observer_.OnProgressPosition(ProgressBar::kCurrent, visited_);
  }
  if (target > visited_) {
    step_ += target - visited_;
    visited_ = target;
  }
}

// Jumps to the maximum even when fewer records were counted.
void TablePassProgress::Finish() { observer_.OnProgressPosition(ProgressBar::kCurrent, maximum_); }

}  // namespace kladr
