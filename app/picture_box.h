// A picture drawn unscaled from its top-left corner and clipped to the control.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace kladr {

class PictureBox : public QWidget {
  Q_OBJECT

 public:
  explicit PictureBox(QWidget* parent = nullptr);

  void SetPicture(const QPixmap& picture);
  const QPixmap& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
};

}  // namespace kladr
