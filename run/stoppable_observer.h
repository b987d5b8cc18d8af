// The front end as the stages see it: every breath is also the moment to stop
// when the front end asks for it.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "run/run_observer.h"

namespace kladr {

inline constexpr const char* kRunInterrupted = "работа прервана";

class StoppableObserver : public RunObserver {
 public:
  explicit StoppableObserver(RunObserver& frontEnd) : frontEnd_(frontEnd) {}

  // Throws KladrError (kInterrupted) "работа прервана" once a stop is asked for.
  void CheckStop() {
    if (frontEnd_.StopRequested()) throw KladrError(ErrorKind::kInterrupted, kRunInterrupted);
  }

  void OnLogMessage(std::string_view text, bool isError) override { frontEnd_.OnLogMessage(text, isError); }
  void OnCurrentAction(std::string_view text) override { frontEnd_.OnCurrentAction(text); }
  void OnProgressRange(ProgressBar bar, int minimum, int maximum) override {
    frontEnd_.OnProgressRange(bar, minimum, maximum);
  }
  void OnProgressPosition(ProgressBar bar, int position) override { frontEnd_.OnProgressPosition(bar, position); }
  void Breathe() override {
    frontEnd_.Breathe();
    CheckStop();
    if (failureCheck_) failureCheck_();
  }
  // Called at every breath: throws a failure found meanwhile (the package's
  // write error), so that it ends the run when it occurs.
  void SetFailureCheck(std::function<void()> check) { failureCheck_ = std::move(check); }
  bool StopRequested() override { return frontEnd_.StopRequested(); }
  bool ConfirmOverwrite(std::string_view question) override { return frontEnd_.ConfirmOverwrite(question); }
  void OnPackageComplete(std::string_view path) override { frontEnd_.OnPackageComplete(path); }

 private:
  RunObserver& frontEnd_;
  std::function<void()> failureCheck_;
};

}  // namespace kladr
