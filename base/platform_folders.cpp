// Folders and free space, the same on every system (std::filesystem); the
// private temporary folder itself, and the listing of a folder on Windows, are
// the system's own platform file's.
#include <algorithm>
#include <system_error>

#include "base/platform.h"
#include "base/platform_errors.h"

namespace kladr::platform {
namespace fs = std::filesystem;

bool RemoveFolderTree(const fs::path& path, std::string* reason) {
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) {
    if (reason) *reason = ReasonOf(ec);
    return false;
  }
  return true;
}

#ifndef _WIN32
bool ListFolder(const fs::path& folder, std::vector<FolderEntry>* entries, std::string* reason) {
  std::error_code ec;
  entries->clear();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code statusError;
    entries->push_back({PathToUtf8(it->path().filename()), it->is_directory(statusError)});
  }
  if (ec) {
    entries->clear();
    if (reason) *reason = ReasonOf(ec);
    return false;
  }
  std::sort(entries->begin(), entries->end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return true;
}
#endif

std::string AbsolutePathText(std::string_view utf8) {
#ifdef _WIN32
  // Two separators first: a network or long path, absolute as it stands. The
  // standard library would take them for the current drive's root and make
  // \\server\share into C:\server\share.
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (utf8.size() >= 2 && separator(utf8[0]) && separator(utf8[1])) return std::string(utf8);
#endif
  std::error_code ec;
  const fs::path absolute = fs::absolute(PathFromUtf8(utf8), ec);
  return ec ? std::string(utf8) : PathToUtf8(absolute);
}

int64_t FreeSpace(const fs::path& path) {
  std::error_code ec;
  const fs::space_info info = fs::space(path, ec);
  if (ec || info.available == static_cast<std::uintmax_t>(-1)) return -1;
  return static_cast<int64_t>(info.available);
}

}  // namespace kladr::platform
