// A label that acts as a link: underlined, with a hand cursor, clickable.
#pragma once

#include <QLabel>

namespace kladr {

class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  explicit LinkLabel(QWidget* parent = nullptr);

 signals:
  void Clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace kladr
