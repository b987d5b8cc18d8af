// The platform layer on POSIX systems.
#include "base/platform.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/error.h"
#include "base/platform_errors.h"

namespace kladr::platform {
namespace fs = std::filesystem;


namespace {

DateTimeParts FromTm(const std::tm& tm, int millis) {
  DateTimeParts p;
  p.year = tm.tm_year + 1900;
  p.month = tm.tm_mon + 1;
  p.day = tm.tm_mday;
  p.hour = tm.tm_hour;
  p.minute = tm.tm_min;
  p.second = tm.tm_sec;
  p.millisecond = millis;
  return p;
}

std::tm ToTm(const DateTimeParts& p) {
  std::tm tm{};
  tm.tm_year = p.year - 1900;
  tm.tm_mon = p.month - 1;
  tm.tm_mday = p.day;
  tm.tm_hour = p.hour;
  tm.tm_min = p.minute;
  tm.tm_sec = p.second;
  tm.tm_isdst = -1;
  return tm;
}

DateTimeParts UtcNowParts() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const int millis = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return FromTm(tm, millis < 0 ? 0 : millis);
}

std::string Strftime(const char* format, const DateTimeParts& p) {
  std::tm tm = ToTm(p);
  char buf[128];
  const size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

}  // namespace

bool DirectoryExists(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool FileExists(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

void RemoveFile(const fs::path& path) {
  std::error_code ec;
  if (fs::remove(path, ec) && !ec) return;
  ThrowRemoveError(path, ec ? ec.message() : "file not found");
}

void ReplaceFile(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) ThrowRenameError(from, to, ec.message());
}

DateTimeParts UtcNow() { return UtcNowParts(); }


std::string FormatShortDate(const DateTimeParts& p) { return Strftime("%x", p); }
std::string FormatLongTime(const DateTimeParts& p) { return Strftime("%X", p); }

// --- InputFile -------------------------------------------------------------

InputFile::~InputFile() { Close(); }

void InputFile::Open(const fs::path& path) {
  Close();
  path_ = path;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowOpenError(path, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    ThrowOpenError(path, EISDIR);
  }
  handle_ = fd;
  size_ = static_cast<int64_t>(st.st_size);
}

void InputFile::Close() {
  if (handle_ < 0) return;
  ::close(handle_);
  handle_ = -1;
  size_ = 0;
}

size_t InputFile::ReadAt(int64_t offset, void* buffer, size_t count) {
  size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t n = ::pread(handle_, out + done, count - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowReadError(path_, errno);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// --- OutputFile ------------------------------------------------------------

OutputFile::~OutputFile() {
  if (handle_ >= 0) ::close(handle_);
}

void OutputFile::Create(const fs::path& path) {
  path_ = path;
  // O_NOFOLLOW: a symbolic link planted at the name must not redirect the
  // write (and the later removal of an unfinished file) to another file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) ThrowOpenError(path, errno);
  handle_ = fd;
}

void OutputFile::Write(const void* data, size_t count) {
  const auto* in = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t n = ::write(handle_, in, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ThrowWriteError(path_, n < 0 ? errno : ENOSPC);
    in += n;
    count -= static_cast<size_t>(n);
  }
}

void OutputFile::Close() {
  if (handle_ < 0) return;
  const int fd = handle_;
  handle_ = -1;
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    const int err = errno;
    ::close(fd);
    ThrowWriteError(path_, err);
  }
  if (::close(fd) != 0) ThrowWriteError(path_, errno);
}

}  // namespace kladr::platform
