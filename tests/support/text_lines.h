// The lines of a printed or stored text, for tests that look at them one by one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kladr::test {

// Each line without its '\n'; a last line without one counts as well.
inline std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace kladr::test
