// kladr-pack-gui: the operator's window. Everything the program produces is
// done by the window's start button.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>

#include "app/app_resources.h"
#include "base/platform.h"
#include "app/main_window.h"
#include "app/qt_translations.h"
#include "app/stop_signals.h"

namespace {

// What Qt says while the application starts is held back: when it finds no
// display it would print several lines and abort with advice that does not
// apply. Held messages are passed on once the start has succeeded.
struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};
std::vector<HeldMessage> heldMessages;

// The one line for a window that cannot be shown, and exit status 1.
[[noreturn]] void NoDisplay() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool none = (!display || !*display) && (!wayland || !*wayland);
  std::fprintf(stderr, "kladr-pack-gui: %s, окно открыть нельзя; команда kladr-pack работает без дисплея\n",
               none ? "нет дисплея (DISPLAY и WAYLAND_DISPLAY не заданы)"
                    : ("дисплей " + std::string(display && *display ? display : wayland) + " недоступен").c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

void HoldStartUpMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) NoDisplay();
  heldMessages.push_back({type, context.category ? context.category : "", text});
}

}  // namespace

int main(int argc, char* argv[]) {
  // Before any file is opened: the package must never take the number of a
  // standard descriptor the window was started without.
  kladr::platform::OpenClosedStandardDescriptors();
#ifdef SIGXFSZ
  // A file size limit must fail the package write (reported, unfinished file
  // removed) rather than kill the program with a half-written package.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  const QtMessageHandler previousHandler = qInstallMessageHandler(HoldStartUpMessage);
  QApplication application(argc, argv);
  qInstallMessageHandler(previousHandler);
  for (const HeldMessage& m : heldMessages) {
    const QMessageLogContext context(nullptr, 0, nullptr, m.category.c_str());
    qt_message_output(m.type, context, m.text);
  }
  heldMessages.clear();
  kladr::LoadQtTranslations(application);
  QApplication::setWindowIcon(kladr::ProgramIcon());
  // Ties the window to its desktop entry (menu name and icon).
  QGuiApplication::setDesktopFileName(QStringLiteral("kladr-pack-gui"));

  kladr::MainWindow Form1;
  // A stop signal is the window closed: the run's files go, then 128 + n.
  const kladr::StopSignalWatch stopSignals(Form1);
  Form1.show();
  const int status = application.exec();
  return stopSignals.Received() != 0 ? 128 + stopSignals.Received() : status;
}
