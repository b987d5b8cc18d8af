/*
 * Turns pasted text into a path in three steps. Blanks are trimmed and one pair of quotes is
 * removed. If what remains is a file: address, the path is taken out of it, percent-decoded and
 * shaped to the style asked for. When the text is not such an address, or the address yields no
 * usable path, the trimmed, unquoted text is returned as it stands.
 */
#include "run/pasted_path.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kladr {
namespace {

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

std::string_view Trimmed(std::string_view text) {
  // Repeats until a whole round removes nothing, since removing one kind can expose another: in
  // "\t x" the tab goes in the first round, and the space only in the second.
  for (bool changed = true; changed && !text.empty();) {
    changed = false;
    for (const std::string_view blank : {std::string_view(" "), std::string_view("\t"), std::string_view("\r"),
                                         std::string_view("\n"), kNoBreakSpace}) {
      while (text.starts_with(blank)) text.remove_prefix(blank.size()), changed = true;
      while (text.ends_with(blank)) text.remove_suffix(blank.size()), changed = true;
    }
  }
  return text;
}

std::string_view WithoutQuotes(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kQuotes = {{
      {"\"", "\""}, {"'", "'"}, {"«", "»"}, {"“", "”"}}};
  for (const auto& [open, close] : kQuotes) {
    // Only the first matching pair is removed, and the inside is trimmed again, so "\" a \"" gives
    // "a". The size check keeps a lone quote mark from counting as both its opening and its
    // closing.
    if (text.size() >= open.size() + close.size() && text.starts_with(open) && text.ends_with(close))
      return Trimmed(text.substr(open.size(), text.size() - open.size() - close.size()));
  }
  return text;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  // Only the text's letters are lowered (ASCII A-Z), so the prefix must be given in lowercase.
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char p, char t) { return p == (t >= 'A' && t <= 'Z' ? static_cast<char>(t - 'A' + 'a') : t); });
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes decoded; an escape that is not two hex digits stays as it is. A
// NUL byte ends no path: false then.
bool PercentDecoded(std::string_view text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    // The i + 2 bound makes sure both digits exist, so a "%4" at the very end is copied as it is;
    // "%41" becomes one byte of value 0x41.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      const char byte = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      // A false result makes the whole address unusable, so the caller falls back to the pasted
      // text itself.
      if (byte == '\0') return false;
      *out += byte;
      i += 2;
    } else {
      *out += text[i];
    }
  }
  return true;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The path of a file:// address; empty when the text is none.
std::string PathOfFileAddress(std::string_view address, PathStyle style) {
  if (!StartsWithNoCase(address, "file:/")) return {};
  // "file:/" has six characters; keeping from the fifth keeps its slash, so rest always starts
  // with "/".
  std::string_view rest = address.substr(5);  // from the first "/"
  std::string host;
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    host = std::string(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    // Only "localhost" itself, in any case, means this machine; a longer name such as "localhost2"
    // stays a host.
    if (StartsWithNoCase(host, "localhost") && host.size() == 9) host.clear();
  }
  std::string path;
  if (rest.empty() || !PercentDecoded(rest, &path)) return {};
  // A POSIX path on another host yields empty, which also sends the caller back to the pasted
  // text.
  if (style == PathStyle::kPosix) return host.empty() ? path : std::string();  // another machine's file
  // "/C:/x" is the drive's path; a host names a share.
  if (path.size() >= 3 && path[0] == '/' && IsDriveLetter(path[1]) && path[2] == ':') path.erase(0, 1);
  else if (!host.empty()) path = "//" + host + path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace

std::string PathFromPastedText(std::string_view text, PathStyle style) {
  const std::string_view unquoted = WithoutQuotes(Trimmed(text));
  const std::string path = PathOfFileAddress(unquoted, style);
  // An empty result means no usable file address, so the unquoted text is the answer.
  return path.empty() ? std::string(unquoted) : path;
}

}  // namespace kladr
