// Temporary folders and free space: the platform layer's part for a release
// unpacked from its archive.
#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/error.h"
#include "base/platform.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <io.h>
#else
#include <stdlib.h>
#include <unistd.h>
#endif

namespace kladr::platform {
namespace fs = std::filesystem;

namespace {

void SetReason(std::string* reason, const std::string& text) {
  if (reason) *reason = text;
}

}  // namespace

fs::path CreatePrivateTemporaryFolder(std::string_view prefix, std::string* reason) {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) {
    SetReason(reason, ec.message());
    return {};
  }
#ifdef _WIN32
  // The user's own temporary folder is closed to other users; a folder made
  // in it inherits that. The name is tried until one is free.
  const DWORD process = GetCurrentProcessId();
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const ULONGLONG tick = GetTickCount64();
    wchar_t suffix[64];
    swprintf(suffix, 64, L"-%lu-%llx-%u", static_cast<unsigned long>(process), tick, attempt);
    const fs::path candidate = base / (PathFromUtf8(prefix).wstring() + suffix);
    if (CreateDirectoryW(candidate.c_str(), nullptr)) return candidate;
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      SetReason(reason, std::system_category().message(static_cast<int>(GetLastError())));
      return {};
    }
  }
  SetReason(reason, "no free name");
  return {};
#else
  // mkdtemp makes the folder with mode 0700.
  std::string path = (base / (std::string(prefix) + "-XXXXXX")).string();
  if (!mkdtemp(path.data())) {
    SetReason(reason, ErrorText(errno));
    return {};
  }
  return path;
#endif
}

bool RemoveFolderTree(const fs::path& path, std::string* reason) {
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) {
    SetReason(reason, ec.message());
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

void OutputFile::CloseTemporary() {
  if (handle_ < 0) return;
  const int fd = handle_;
  handle_ = -1;
#ifdef _WIN32
  if (_close(fd) != 0) throw KladrError("Write error in file \"" + PathToUtf8(path_) + "\": " + ErrorText(errno));
#else
  if (::close(fd) != 0) throw KladrError("Write error in file \"" + PathToUtf8(path_) + "\": " + ErrorText(errno));
#endif
}

}  // namespace kladr::platform
