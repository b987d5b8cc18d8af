// The overall bar as the front end sees it. A run from a folder shows the
// stages' own ranges as they set them. A run from an archive shows one bar of
// kScale steps: unpacking fills its first share and the stages the rest, so
// that the bar does not fall back to nothing when the conversion starts its
// own count. Either way a run starts with both bars empty.
#pragma once

#include <cstdint>
#include <string_view>

#include "run/run_observer.h"

namespace kladr {

class OverallProgress : public RunObserver {
 public:
  static constexpr int kScale = 1000;
  // Unpacking takes about a quarter of a whole run from a release's 7z (2.5 of
  // 10.6 s of processor time in docs/benchmarks.md): a quarter of the bar.
  static constexpr int kUnpackingShare = 250;

  explicit OverallProgress(RunObserver& frontEnd) : frontEnd_(frontEnd) {}

  // Both bars empty, whatever the last run left in them.
  void Reset();
  // `done` of `total` bytes of an archive's tables unpacked: the first share of
  // the overall bar. From then on the stages fill the rest of it.
  void Unpacking(uint64_t done, uint64_t total);

  void OnLogMessage(std::string_view text, bool isError) override { frontEnd_.OnLogMessage(text, isError); }
  void OnCurrentAction(std::string_view text) override { frontEnd_.OnCurrentAction(text); }
  void OnProgressRange(ProgressBar bar, int minimum, int maximum) override;
  void OnProgressPosition(ProgressBar bar, int position) override;
  void Breathe() override { frontEnd_.Breathe(); }
  bool StopRequested() override { return frontEnd_.StopRequested(); }
  bool ConfirmOverwrite(std::string_view question) override { return frontEnd_.ConfirmOverwrite(question); }
  void OnPackageComplete(std::string_view path) override { frontEnd_.OnPackageComplete(path); }

 private:
  // Shows `position` of kScale on the overall bar, never less than shown before.
  void ShowStaged(int position);

  RunObserver& frontEnd_;
  bool staged_ = false;  // an archive is (or was) unpacked in this run
  int minimum_ = 0;      // the range the stages set last
  int maximum_ = 0;
  int shown_ = 0;
};

}  // namespace kladr
