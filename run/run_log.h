// The run's log: every message the run reports, kept as log.txt stores it and
// passed on to the front end as it comes.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run/run_observer.h"

namespace kladr {

class RunLog {
 public:
  explicit RunLog(RunObserver& observer) : observer_(observer) {}

  // One message followed by an empty line (CR LF line ends). An error gets the
  // "Ошибка: " prefix.
  void Add(std::string_view text, bool isError = false);
  void AddError(std::string_view text) { Add(text, true); }

  // From now on messages go into the log but reach the front end only when
  // shown: a run's final lines must not stand on the screen before the
  // package they speak of is stored.
  void HoldBack() { holding_ = true; }
  // Passes the held messages on, in their order, and stops holding.
  void ShowHeld();
  // Forgets the held messages (they stay in the log's text) and stops holding.
  void DropHeld();

  // The whole log as log.txt stores it (UTF-8).
  const std::string& Text() const { return text_; }

 private:
  RunObserver& observer_;
  std::string text_;
  bool holding_ = false;
  std::vector<std::pair<std::string, bool>> held_;  // message, whether an error
};

// Replaces every occurrence of a "#NAME#" placeholder, left to right.
std::string ReplacePlaceholder(std::string_view text, std::string_view placeholder, std::string_view value);

}  // namespace kladr
