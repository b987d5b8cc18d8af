// An hour, minute or second field: two digits ("09"), and never a value it
// does not show.
#pragma once

#include <QSpinBox>

namespace kladr {

class TimeField : public QSpinBox {
  Q_OBJECT

 public:
  explicit TimeField(QWidget* parent = nullptr);

  // Shows the value the field holds when the text is empty or unfinished (the
  // last valid value), so that what the run reads is what the field shows.
  void Settle();

 protected:
  QString textFromValue(int value) const override;
};

}  // namespace kladr
