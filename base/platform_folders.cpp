// Folders and free space, the same on every system (std::filesystem); the
// private temporary folder itself is made by the system's own platform file.
#include <system_error>

#include "base/platform.h"

namespace kladr::platform {
namespace fs = std::filesystem;

bool RemoveFolderTree(const fs::path& path, std::string* reason) {
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) {
    if (reason) *reason = ec.message();
    return false;
  }
  return true;
}

int64_t FreeSpace(const fs::path& path) {
  std::error_code ec;
  const fs::space_info info = fs::space(path, ec);
  if (ec || info.available == static_cast<std::uintmax_t>(-1)) return -1;
  return static_cast<int64_t>(info.available);
}

}  // namespace kladr::platform
