#include "run/table_pass_progress.h"

#include <limits>

namespace kladr {

int ClampToInt(int64_t value) {
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

TablePassProgress::TablePassProgress(RunView& view, int64_t recordCount)
    : view_(view), maximum_(ClampToInt(recordCount)) {
  view_.SetProgressRange(ProgressBarId::kCurrent, 0, maximum_);
  view_.SetProgressPosition(ProgressBarId::kCurrent, 0);
}

void TablePassProgress::RecordDone() {
  ++visited_;
  if (++step_ == kProgressStep) {
    step_ = 0;
    view_.SetProgressPosition(ProgressBarId::kCurrent, visited_);
    view_.RepaintProgress(ProgressBarId::kCurrent);
  }
  view_.CycleProcessMessages();
}

void TablePassProgress::Finish() { view_.SetProgressPosition(ProgressBarId::kCurrent, maximum_); }

}  // namespace kladr
