// A RunView that records what the run shows, for tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run/run_view.h"

namespace kladr::test {

// Test double for RunView: every call stores what it was given in public fields for the test to
// inspect afterwards. The onCycle and onAction hooks let a test act at a given message-processing
// cycle or when the action text changes.
class RecordingView : public RunView {
 public:
  struct Bar {
    int minimum = 0, maximum = 0, position = 0;
    std::vector<int> repaintedAt;  // positions at which the bar was repainted
  };

  // Clearing is also recorded in events, so tests can check its order against enable and disable.
  void ClearLog() override {
    log.clear();
    events.push_back("clear");
  }
  // LogText returns exactly what was appended, so code that reads the log back sees its own text.
  void AppendLogText(std::string_view text) override { log.append(text); }
  std::string LogText() const override { return log; }
  void SetLogColour(LogColour c) override { colour = c; }

  void SetCurrentAction(std::string_view text) override {
    action = text;
    actions.emplace_back(text);
    if (onAction) onAction(text);
  }
  void SetProgressRange(ProgressBarId id, int minimum, int maximum) override {
    Bar& b = bar(id);
    b.minimum = minimum;
    b.maximum = maximum;
  }
  void SetProgressPosition(ProgressBarId id, int position) override {
    if (id == ProgressBarId::kGlobal) globalPositions.push_back(position);
    bar(id).position = position;
  }
  // Each repaint records the bar's position at that moment. For the current bar it is also paired
  // with the action text then shown, tying each repaint to its action.
  void RepaintProgress(ProgressBarId id) override {
    bar(id).repaintedAt.push_back(bar(id).position);
    if (id == ProgressBarId::kCurrent) currentRepaints.emplace_back(action, bar(id).position);
  }

  void EnableDisableControls(bool enable) override {
    events.push_back(enable ? "enable" : "disable");
    // Enabling puts the idle caption back, so repaints after the run are paired with it.
    if (enable) action = "Текущее действие";
  }
  void CycleProcessMessages() override {
    ++cycles;
    if (onCycle) onCycle(cycles);
  }
  // Caption and text are joined by '|'; the answer is answerYes, which starts false.
  bool AskOverwrite(const std::string& caption, const std::string& text) override {
    questions.push_back(caption + "|" + text);
    return answerYes;
  }

  // Any id other than kGlobal selects the current bar.
  Bar& bar(ProgressBarId id) { return id == ProgressBarId::kGlobal ? global : current; }

  std::string log;
  LogColour colour = LogColour::kWhite;
  std::string action;
  std::vector<std::string> actions;
  std::vector<std::string> events;
  std::vector<std::string> questions;
  std::vector<int> globalPositions;
  std::vector<std::pair<std::string, int>> currentRepaints;  // action shown, position
  Bar global, current;
  long cycles = 0;
  bool answerYes = false;
  // It receives the count after the increment, so the first call gets 1.
  std::function<void(long)> onCycle;
  std::function<void(std::string_view)> onAction;
};

}  // namespace kladr::test
