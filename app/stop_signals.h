// SIGTERM, SIGINT and SIGHUP to the window's process close the window as the
// operator would: a run stops at its next breath and removes its files, and
// the program then ends with 128 + the signal's number.
#pragma once

#include <memory>

class QSocketNotifier;
class QWidget;

namespace kladr {

class StopSignalWatch {
 public:
  // One watch at a time; the handlers stay until it goes.
  explicit StopSignalWatch(QWidget& window);
  ~StopSignalWatch();
  StopSignalWatch(const StopSignalWatch&) = delete;
  StopSignalWatch& operator=(const StopSignalWatch&) = delete;

  // The first stop signal that came; 0 while none has.
  int Received() const { return received_; }

 private:
  void OnSignal();

  QWidget& window_;
  std::unique_ptr<QSocketNotifier> notifier_;
  int received_ = 0;
};

}  // namespace kladr
