/*
 * Keeps the whole run log as one text. Each message goes to the observer at once or, while
 * holding, waits in a queue until ShowHeld replays it or DropHeld discards it.
 */
#include "run/run_log.h"

namespace kladr {

void RunLog::Add(std::string_view text, bool isError) {
  const size_t start = text_.size();
  if (isError) text_ += "Ошибка: ";
  text_ += text;
  // The view starts at the message's own start, so it carries the error prefix but not the
  // blank-line separator appended afterwards.
  const std::string_view message = std::string_view(text_).substr(start);
  if (holding_) {
    // held_ stores copies, since a view into text_ would not survive later appends.
    held_.emplace_back(message, isError);
  } else {
    observer_.OnLogMessage(message, isError);
  }
  // The message ends with a line break and one empty line follows it.
  text_ += "\r\n\r\n";
}

void RunLog::ShowHeld() {
  holding_ = false;
  std::vector<std::pair<std::string, bool>> held;
  held.swap(held_);
  for (const auto& [message, isError] : held) observer_.OnLogMessage(message, isError);
}

void RunLog::DropHeld() {
  holding_ = false;
  held_.clear();
}

std::string ReplacePlaceholder(std::string_view text, std::string_view placeholder, std::string_view value) {
  std::string out;
  if (placeholder.empty()) return std::string(text);
  size_t pos = 0;
  while (true) {
    const size_t found = text.find(placeholder, pos);
    if (found == std::string_view::npos) break;
    out.append(text.substr(pos, found - pos));
    out.append(value);
    pos = found + placeholder.size();
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace kladr
