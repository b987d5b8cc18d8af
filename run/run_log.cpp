#include "run/run_log.h"

namespace kladr {

void ClearLogMessageDisplay(RunView& view) {
  view.ClearLog();
  view.SetLogColour(LogColour::kWhite);
}

void AddLogMessage(RunView& view, std::string_view text, bool isError) {
  std::string line;
  line.reserve(text.size() + 20);
  if (isError) line += "Ошибка: ";
  line += text;
  // The message ends with a line break and the display adds one more: an
  // empty line follows every message.
  line += "\r\n\r\n";
  view.AppendLogText(line);
  if (isError) view.SetLogColour(LogColour::kLightRed);
}

std::string ReplacePlaceholder(std::string_view text, std::string_view placeholder,
                               std::string_view value) {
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
