#include "app/app_resources.h"

#include <QString>

// Q_INIT_RESOURCE must be used outside any namespace; the resources live in a
// static library, whose initialiser the linker would otherwise drop.
static void InitAppResourcesOnce() { Q_INIT_RESOURCE(app); }

namespace kladr {

void InitAppResources() {
  static const bool done = (InitAppResourcesOnce(), true);
  (void)done;
}

QIcon ProgramIcon() {
  InitAppResources();
  QIcon icon;
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/kladr/icon_%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

QPixmap BackgroundPicture() {
  InitAppResources();
  return QPixmap(QStringLiteral(":/kladr/background.png"));
}

QPixmap FolderButtonPicture() {
  InitAppResources();
  return QPixmap(QStringLiteral(":/kladr/folder.png"));
}

QPixmap CalendarButtonPicture() {
  InitAppResources();
  return QPixmap(QStringLiteral(":/kladr/calendar.png"));
}

}  // namespace kladr
