// kladr-pack-gui: the operator's window. Everything the program produces is
// done by the window's start button.
#include <csignal>

#include <QApplication>

#include "app/app_resources.h"
#include "app/main_window.h"
#include "app/qt_translations.h"

int main(int argc, char* argv[]) {
#ifdef SIGXFSZ
  // A file size limit must fail the package write (reported, unfinished file
  // removed) rather than kill the program with a half-written package.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  QApplication application(argc, argv);
  kladr::LoadQtTranslations(application);
  QApplication::setWindowIcon(kladr::ProgramIcon());
  // Ties the window to its desktop entry (menu name and icon).
  QGuiApplication::setDesktopFileName(QStringLiteral("kladr-pack-gui"));

  kladr::MainWindow Form1;
  Form1.show();
  return application.exec();
}
