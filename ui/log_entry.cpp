/*
 * Builds one log entry: each lone CR or LF becomes CR LF, and an empty line follows.
 */
#include "ui/log_entry.h"

namespace kladr::ui {

std::string LogEntryText(std::string_view message) {
  std::string text;
  text.reserve(message.size() + 8);
  for (size_t i = 0; i < message.size(); ++i) {
    const char ch = message[i];
    // A CR LF pair is copied as it stands, e.g. "a\r\nb" stays unchanged.
    if (ch == '\n' && (i == 0 || message[i - 1] != '\r')) {
      text += "\r\n";
    } else if (ch == '\r' && (i + 1 == message.size() || message[i + 1] != '\n')) {
      text += "\r\n";
    } else {
      text += ch;
    }
  }
  text += "\r\n\r\n";
  return text;
}

}  // namespace kladr::ui
