// The window's pictures, embedded in the program as Qt resources.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace kladr {

// Makes the embedded pictures available; safe to call more than once.
void InitAppResources();

QIcon ProgramIcon();          // all sizes of the program icon
QPixmap BackgroundPicture();  // 1024 x 643, drawn unscaled from the top-left corner
QPixmap FolderButtonPicture();    // 16 x 16
QPixmap CalendarButtonPicture();  // 16 x 16

}  // namespace kladr
