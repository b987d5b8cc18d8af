#include "app/picture_box.h"

#include <QPainter>

namespace kladr {

// The control paints no background of its own, so the window's white shows
// through the picture's transparent parts.
PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::SetPicture(const QPixmap& picture) {
  picture_ = picture;
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
}

}  // namespace kladr
