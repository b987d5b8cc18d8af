// A progress bar that behaves as the run expects: a position outside the range
// is clamped into it, and an empty range (maximum not above minimum) shows an
// empty bar rather than Qt's busy animation.
#pragma once

#include <QProgressBar>

namespace kladr {

class RunProgressBar : public QProgressBar {
  Q_OBJECT

 public:
  explicit RunProgressBar(QWidget* parent = nullptr);

  void SetRange(int minimum, int maximum);
  void SetPosition(int position);

  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }
  int Position() const { return position_; }

 private:
  void Show();

  int minimum_ = 0;
  int maximum_ = 100;
  int position_ = 0;
};

}  // namespace kladr
