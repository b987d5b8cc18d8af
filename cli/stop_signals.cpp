#include "cli/stop_signals.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <pthread.h>
#include <signal.h>
#endif

#include "base/leftover_paths.h"
#include "cli/console.h"
#include "cli/translation.h"

namespace kladr::cli {
namespace {

using namespace std::chrono_literals;

// What a run has to stop by itself; past it the process ends.
constexpr auto kStopTime = 1s;
// What the last lines may take to be written when the process ends at once.
constexpr auto kLastLinesTime = 200ms;

std::atomic<int> stopSignal{0};
// The log's error line: nobody has printed one, the run is printing one (or
// is stuck doing so), the run has printed one, or the end at once printed its
// own "работа прервана".
enum class ErrorLine { kNone, kRunPrinting, kRunPrinted, kEndNow };
std::atomic<ErrorLine> errorLine{ErrorLine::kNone};

// The end at once prints its line unless the run's is out in full: a run
// stuck writing its own would otherwise leave no last line at all.
bool EndNowPrintsErrorLine() {
  ErrorLine state = errorLine.load();
  while (state != ErrorLine::kRunPrinted) {
    if (errorLine.compare_exchange_weak(state, ErrorLine::kEndNow)) return true;
  }
  return false;
}

// The requests and the run's end, for the watch. Never destroyed: the watch
// may still look at it while the process ends.
struct StopState {
  std::mutex mutex;
  std::condition_variable changed;
  int requests = 0;
  bool runCleanedUp = false;
};
StopState& State() {
  static StopState* state = new StopState;
  return *state;
}

void OnStopRequest(int signal) {
  int none = 0;
  stopSignal.compare_exchange_strong(none, signal);
  StopState& state = State();
  const std::lock_guard lock(state.mutex);
  ++state.requests;
  state.changed.notify_all();
}

// Writes the last lines, each stream on a thread of its own, which the end
// does not wait for longer than kLastLinesTime: a full pipe or a stopped
// terminal cannot hold the process, nor keep the other stream's line back.
// What the streams' buffers hold is lost: the thread that filled them may be
// stuck writing them out.
void WriteLastLines() {
  const std::string log = EndNowPrintsErrorLine() ? "Ошибка: работа прервана\n\n" : "";
  // As at the run's own end: no outcome line when the log shows on the terminal.
  const std::string outcome =
      IsTerminal(stdout) ? "" : TrFormat("kladr-pack: stopped: %s", {"работа прервана"}) + "\n";
  std::vector<std::future<void>> written;
  for (const auto& [stream, text] : {std::pair{stdout, log}, std::pair{stderr, outcome}}) {
    if (text.empty()) continue;
    auto done = std::make_shared<std::promise<void>>();
    written.push_back(done->get_future());
    std::thread([stream = stream, text = text, done] {
      WriteTextPastBuffer(stream, text);
      done->set_value();
    }).detach();
  }
  const auto deadline = std::chrono::steady_clock::now() + kLastLinesTime;
  for (const std::future<void>& line : written) line.wait_until(deadline);
}

[[noreturn]] void EndNow() {
  leftovers::RemoveAllForExit();
  WriteLastLines();
  std::_Exit(128 + stopSignal.load());
}

// Waits for the first request, gives the run kStopTime to stop and clean up,
// and ends the process when it has not, or at a second request.
void WatchStop() {
  StopState& state = State();
  std::unique_lock lock(state.mutex);
  state.changed.wait(lock, [&] { return state.requests > 0; });
  const auto deadline = std::chrono::steady_clock::now() + kStopTime;
  state.changed.wait_until(lock, deadline, [&] { return state.runCleanedUp || state.requests > 1; });
  state.changed.wait(lock, [&] { return !state.runCleanedUp || state.requests > 1; });
  lock.unlock();
  EndNow();
}

#ifdef _WIN32
constexpr int kInterruptSignal = 2;  // as SIGINT
constexpr int kHangUpSignal = 1;     // as SIGHUP

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      OnStopRequest(kInterruptSignal);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      // The process ends when this returns (and the system waits about five
      // seconds at most): the run, or the watch, is given that time to remove
      // its files.
      OnStopRequest(kHangUpSignal);
      StopState& state = State();
      std::unique_lock lock(state.mutex);
      state.changed.wait_for(lock, 4500ms, [&] { return state.runCleanedUp; });
      return TRUE;
    }
    default:
      return FALSE;
  }
}
#else
sigset_t StopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
  return set;
}

// The stop signals are blocked in every thread and taken here: no handler
// interrupts the run's system calls, and none runs amid its work.
void TakeStopSignals() {
  const sigset_t set = StopSignalSet();
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) == 0) OnStopRequest(signal);
  }
}
#endif

}  // namespace

void ListenForStopSignals() {
#ifdef _WIN32
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  std::signal(SIGPIPE, SIG_IGN);
  // Threads started later inherit the blocked set.
  const sigset_t set = StopSignalSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread(TakeStopSignals).detach();
#endif
  std::thread(WatchStop).detach();
}

int StopSignal() { return stopSignal.load(); }

void NoteStopSentMeanwhile() {
#ifndef _WIN32
  // A signal sent while the run was blocked, and not yet taken by its
  // thread, is a request all the same: the run going on sees it at its next
  // breath, however late that thread is scheduled. The watch starts its
  // second when the thread takes the signal.
  if (stopSignal.load() != 0) return;
  sigset_t pending;
  if (sigpending(&pending) != 0) return;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    if (sigismember(&pending, signal) != 1) continue;
    int none = 0;
    stopSignal.compare_exchange_strong(none, signal);
    return;
  }
#endif
}

void RunStartsErrorLine() {
  ErrorLine state = errorLine.load();
  while (state != ErrorLine::kEndNow) {
    if (errorLine.compare_exchange_weak(state, ErrorLine::kRunPrinting)) return;
  }
  // The process is being ended at once and its last line is on the way: the
  // run must neither print another nor end the process before that line is out.
  for (;;) std::this_thread::sleep_for(1h);
}

void RunPrintedErrorLine() {
  ErrorLine printing = ErrorLine::kRunPrinting;
  errorLine.compare_exchange_strong(printing, ErrorLine::kRunPrinted);
}

void RunCleanedUp() {
  StopState& state = State();
  const std::lock_guard lock(state.mutex);
  state.runCleanedUp = true;
  state.changed.notify_all();
}

}  // namespace kladr::cli
