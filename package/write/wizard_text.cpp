// Text preparation of the wizard's templates: placeholder substitution and the
// removal of byte order marks.
#include <string>
#include <string_view>
#include <vector>

#include "package/write/wizard_package.h"

namespace kladr {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// One row over the whole text: non-overlapping, left to right, and the value
// brought in is not looked at again by the same row.
std::string ReplaceOneRow(std::string_view text, const Substitution& row) {
  if (row.placeholder.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (true) {
    const size_t found = text.find(row.placeholder, pos);
    if (found == std::string_view::npos) break;
    out.append(text, pos, found - pos);
    out += row.value;
    pos = found + row.placeholder.size();
  }
  out.append(text, pos, std::string_view::npos);
  return out;
}

}  // namespace

std::string Substitute(std::string_view text, const std::vector<Substitution>& substrings) {
  std::string result(text);
  for (const Substitution& row : substrings) result = ReplaceOneRow(result, row);
  return result;
}

std::string RemoveUtf8Bom(std::string_view text) {
  return Substitute(text, {{std::string(kUtf8Bom), std::string()}});
}

}  // namespace kladr
