// How often a whole run lets the window breathe: runs the conversion of one
// release (KLADR_BENCH_SOURCE) into an empty folder (KLADR_BENCH_DEST, emptied
// again afterwards) with a front end that
// serves its messages on every 20th call, as the windows do, and prints the
// longest time the window went without (from the start of the run to its end),
// the action shown at that moment, the longest such time in the run thread's
// own CPU time (what a busy machine adds to the first is not in it), and how
// long the run took to reach its first region file. Output: "key=value" lines
// for bench/run_benchmark.sh. (POSIX: the thread's CPU clock.)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <time.h>

#include "run/run_conversion.h"
#include "run/run_observer.h"

namespace {

using namespace kladr;
using Clock = std::chrono::steady_clock;

Clock::duration ThreadCpuTime() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

constexpr int kCallsPerBreath = 20;  // as the windows serve their messages

class BreathingObserver : public RunObserver {
 public:
  BreathingObserver() : last_(Clock::now()), start_(last_), lastCpu_(ThreadCpuTime()) {}

  void OnLogMessage(std::string_view text, bool) override {
    log_.append(text);
    log_ += '\n';
  }
  void OnCurrentAction(std::string_view text) override {
    action_ = text;
    if (firstRegion_.count() == 0 && action_.starts_with("Обработка региона")) firstRegion_ = Clock::now() - start_;
  }
  void OnProgressRange(ProgressBar, int, int) override {}
  void OnProgressPosition(ProgressBar, int) override {}
  void Breathe() override {
    if (++calls_ % kCallsPerBreath == 0) Breath();
  }
  bool ConfirmOverwrite(std::string_view) override { return true; }
  const std::string& Log() const { return log_; }

  // A breath now: the gap since the last one counts.
  void Breath() {
    const Clock::time_point now = Clock::now();
    if (now - last_ > longest_) {
      longest_ = now - last_;
      longestAction_ = action_;
    }
    last_ = now;
    const Clock::duration cpu = ThreadCpuTime();
    longestCpu_ = std::max(longestCpu_, cpu - lastCpu_);
    lastCpu_ = cpu;
  }

  Clock::duration longest_{};
  std::string longestAction_;
  Clock::duration longestCpu_{};
  Clock::duration firstRegion_{};
  long long calls_ = 0;

 private:
  std::string log_;
  std::string action_;
  Clock::time_point last_;
  Clock::time_point start_;
  Clock::duration lastCpu_;
};

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
  const char* source = std::getenv("KLADR_BENCH_SOURCE");
  const char* dest = std::getenv("KLADR_BENCH_DEST");
  if (source == nullptr || *source == '\0' || dest == nullptr || *dest == '\0') {
    std::fprintf(stderr, "KLADR_BENCH_SOURCE must name a release folder, KLADR_BENCH_DEST an empty folder\n");
    return 2;
  }
  RunRequest input;
  input.sourceFolder = source;
  input.destinationFolder = dest;
  input.year = 2014, input.month = 1, input.day = 15;

  BreathingObserver observer;
  const Clock::time_point start = Clock::now();
  const RunOutcome outcome = RunConversion(input, observer);
  observer.Breath();  // the window serves its messages once the run returns
  const Clock::duration total = Clock::now() - start;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dest, ec)) std::filesystem::remove_all(entry.path(), ec);

  if (outcome != RunOutcome::kCompleted && outcome != RunOutcome::kCompletedWithMismatch) {
    std::fprintf(stderr, "the run did not complete:\n%s\n", observer.Log().c_str());
    return 1;
  }
  std::printf("breathing.longest_gap_ms=%.1f\n", Milliseconds(observer.longest_));
  std::printf("breathing.longest_gap_action=%s\n", observer.longestAction_.c_str());
  std::printf("breathing.longest_cpu_gap_ms=%.1f\n", Milliseconds(observer.longestCpu_));
  std::printf("breathing.calls=%lld\n", observer.calls_);
  std::printf("breathing.first_region_s=%.2f\n", Milliseconds(observer.firstRegion_) / 1000);
  std::printf("breathing.run_s=%.2f\n", Milliseconds(total) / 1000);
  return 0;
}
