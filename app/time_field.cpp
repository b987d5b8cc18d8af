#include "app/time_field.h"

#include <QLineEdit>

namespace kladr {

TimeField::TimeField(QWidget* parent) : QSpinBox(parent) {
  // Typing past the range is refused as typed; a field left empty shows its
  // last value again.
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

void TimeField::Settle() {
  interpretText();
  const QString shown = textFromValue(value());
  if (lineEdit()->text() != shown) lineEdit()->setText(shown);
}

QString TimeField::textFromValue(int value) const { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace kladr
