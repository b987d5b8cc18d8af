#include "app/run_progress_bar.h"

#include <algorithm>

namespace kladr {

RunProgressBar::RunProgressBar(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  Show();
}

void RunProgressBar::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = std::max(minimum, maximum);
  position_ = std::clamp(position_, minimum_, maximum_);
  Show();
}

void RunProgressBar::SetPosition(int position) {
  position_ = std::clamp(position, minimum_, maximum_);
  Show();
}

void RunProgressBar::Show() {
  if (maximum_ > minimum_) {
    setRange(minimum_, maximum_);
    setValue(position_);
  } else {
    // Qt draws a busy bar for an empty range; an empty bar is what is meant.
    setRange(0, 1);
    setValue(0);
  }
}

}  // namespace kladr
