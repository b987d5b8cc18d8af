// A RunObserver that records what a run tells its front end, for tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run/run_observer.h"

namespace kladr::test {

class RecordingObserver : public RunObserver {
 public:
  struct Bar {
    int minimum = 0, maximum = 0, position = 0;
  };

  void OnLogMessage(std::string_view text, bool isError) override {
    log.append(text);
    log.append("\r\n\r\n");
    if (isError) ++errors;
    if (onLog) onLog(text);
  }
  void OnCurrentAction(std::string_view text) override {
    action = text;
    actions.emplace_back(text);
    if (onAction) onAction(text);
  }
  void OnProgressRange(ProgressBar id, int minimum, int maximum) override {
    bar(id).minimum = minimum;
    bar(id).maximum = maximum;
  }
  void OnProgressPosition(ProgressBar id, int position) override {
    bar(id).position = position;
    if (id == ProgressBar::kOverall) {
      overallPositions.push_back(position);
      const Bar& b = overall;
      overallFractions.push_back(b.maximum > b.minimum ? double(position - b.minimum) / (b.maximum - b.minimum) : 0);
    }
    else currentPositions.emplace_back(action, position);
  }
  void Breathe() override {
    ++breaths;
    if (onBreathe) onBreathe(breaths);
  }
  bool StopRequested() override { return stopRequested; }
  bool ConfirmOverwrite(std::string_view question) override {
    questions.emplace_back(question);
    if (onQuestion) onQuestion();
    return answerYes;
  }

  Bar& bar(ProgressBar id) { return id == ProgressBar::kOverall ? overall : current; }

  std::string log;  // the messages as the front end shows them, each followed by an empty line
  int errors = 0;   // messages flagged as errors
  std::string action;
  std::vector<std::string> actions;
  std::vector<std::string> questions;
  std::vector<int> overallPositions;
  std::vector<double> overallFractions;  // how full the overall bar is at each of its positions
  std::vector<std::pair<std::string, int>> currentPositions;  // action shown, position
  Bar overall, current;
  long breaths = 0;
  bool answerYes = false;
  bool stopRequested = false;  // asked at every breath
  std::function<void(long)> onBreathe;
  std::function<void(std::string_view)> onAction;
  std::function<void(std::string_view)> onLog;  // after each message
  std::function<void()> onQuestion;  // while the question is open
};

}  // namespace kladr::test
