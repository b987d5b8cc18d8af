#include "cli/stop_signals.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <signal.h>
#endif

namespace kladr::cli {
namespace {

std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

#ifdef _WIN32
constexpr int kInterruptSignal = 2;  // as SIGINT
constexpr int kHangUpSignal = 1;     // as SIGHUP
HANDLE cleanedUp = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      stopSignal.store(kInterruptSignal);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The process ends when this returns (and the system waits about five
      // seconds at most): the run is given that time to remove its files.
      stopSignal.store(kHangUpSignal);
      if (cleanedUp) WaitForSingleObject(cleanedUp, 4500);
      return TRUE;
    default:
      return FALSE;
  }
}
#else
void OnStopSignal(int signal) {
  int none = 0;
  stopSignal.compare_exchange_strong(none, signal);
}
#endif

}  // namespace

void ListenForStopSignals() {
#ifdef _WIN32
  cleanedUp = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  std::signal(SIGPIPE, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted reads and writes go on: the run looks at the request itself.
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
#endif
}

int StopSignal() { return stopSignal.load(); }

void RunCleanedUp() {
#ifdef _WIN32
  if (cleanedUp) SetEvent(cleanedUp);
#endif
}

}  // namespace kladr::cli
