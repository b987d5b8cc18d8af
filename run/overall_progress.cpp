/*
 * Passes every run event to the front end unchanged, except the overall bar of an archive run.
 * Once Unpacking has been called, the stages' overall ranges are kept here and not forwarded.
 * Their positions are then scaled into the part of kScale after kUnpackingShare. ShowStaged never
 * lets that bar move back, and Reset clears this state for the next run.
 */
#include "run/overall_progress.h"

#include <algorithm>

namespace kladr {

void OverallProgress::Reset() {
  staged_ = false;
  shown_ = 0;
  for (const ProgressBar bar : {ProgressBar::kOverall, ProgressBar::kCurrent}) {
    frontEnd_.OnProgressRange(bar, 0, kScale);
    frontEnd_.OnProgressPosition(bar, 0);
  }
}

void OverallProgress::Unpacking(uint64_t done, uint64_t total) {
  if (!staged_) {
    // The front end's overall range is fixed at kScale here; later ranges from the stages only
    // rescale.
    staged_ = true;
    frontEnd_.OnProgressRange(ProgressBar::kOverall, 0, kScale);
  }
  // With total 0, unpacking counts as complete: 1 * 250 / 1 = 250. Otherwise 30 of 120 bytes shows
  // 30 * 250 / 120 = 62, and a done past total is cut to total.
  const uint64_t part = total == 0 ? 1 : std::min(done, total);
  ShowStaged(static_cast<int>(part * kUnpackingShare / std::max<uint64_t>(total, 1)));
}

void OverallProgress::OnProgressRange(ProgressBar bar, int minimum, int maximum) {
  if (bar == ProgressBar::kOverall && staged_) {
    minimum_ = minimum;
    maximum_ = maximum;
    return;
  }
  frontEnd_.OnProgressRange(bar, minimum, maximum);
}

void OverallProgress::OnProgressPosition(ProgressBar bar, int position) {
  if (bar != ProgressBar::kOverall || !staged_) {
    frontEnd_.OnProgressPosition(bar, position);
    return;
  }
  int64_t rest = 0;
  // With no range set yet (both 0), or an empty range, the stages add nothing and the bar shows
  // just the unpacking share. For range 0..400 at position 100, 100 * 750 / 400 = 187, so 437 is
  // shown.
  if (maximum_ > minimum_) {
    const int64_t done = std::clamp<int64_t>(static_cast<int64_t>(position) - minimum_, 0,
                                             static_cast<int64_t>(maximum_) - minimum_);
    rest = done * (kScale - kUnpackingShare) / (static_cast<int64_t>(maximum_) - minimum_);
  }
  ShowStaged(kUnpackingShare + static_cast<int>(rest));
}

void OverallProgress::ShowStaged(int position) {
  shown_ = std::max(shown_, position);
  frontEnd_.OnProgressPosition(ProgressBar::kOverall, shown_);
}

}  // namespace kladr
