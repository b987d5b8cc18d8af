#include "app/stop_signals.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#ifndef _WIN32
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace kladr {

#ifndef _WIN32
namespace {

// The handler only writes the signal's number into a pipe; the window's event
// loop (also served by a run's breaths) reads it.
int signalPipe[2] = {-1, -1};
constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnStopSignal(int signal) {
  const int savedErrno = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
  errno = savedErrno;
}

}  // namespace

StopSignalWatch::StopSignalWatch(QWidget& window) : window_(window) {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnSignal(); });
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

StopSignalWatch::~StopSignalWatch() {
  if (!notifier_) return;
  for (const int signal : kStopSignals) std::signal(signal, SIG_DFL);
  notifier_.reset();
  ::close(signalPipe[0]);
  ::close(signalPipe[1]);
  signalPipe[0] = signalPipe[1] = -1;
}

void StopSignalWatch::OnSignal() {
  unsigned char number = 0;
  while (::read(signalPipe[0], &number, 1) == 1) {
    if (received_ == 0) received_ = number;
  }
  // A question or a dialog open at the time is answered as its close button
  // would; the window then closes (after the run, when one goes on).
  if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  window_.close();
}

#else

StopSignalWatch::StopSignalWatch(QWidget& window) : window_(window) {}
StopSignalWatch::~StopSignalWatch() = default;
void StopSignalWatch::OnSignal() {}

#endif

}  // namespace kladr
