#include "base/platform.h"

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <windows.h>
#else
#include <langinfo.h>
#include <unistd.h>
#endif

#include "base/error.h"

namespace kladr::platform {
namespace fs = std::filesystem;

fs::path PathFromUtf8(std::string_view utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string PathToUtf8(const fs::path& path) {
  const std::u8string s = path.u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

bool DirectoryExists(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool FileExists(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

bool RemoveFile(const fs::path& path, std::string* reason) {
  std::error_code ec;
  if (fs::remove(path, ec) && !ec) return true;
  if (reason) *reason = ec ? ec.message() : "file not found";
  return false;
}

bool ReplaceFile(const fs::path& from, const fs::path& to, std::string* reason) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return true;
  if (reason) *reason = ec.message();
  return false;
}

std::string Utf8ToSystem(std::string_view utf8) {
  // The narrow encoding of the systems the core runs on is UTF-8 (Windows builds
  // open files through wide names), so the text passes unchanged.
  return std::string(utf8);
}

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

DateTimeParts Now(bool utc) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const int millis = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
#ifdef _WIN32
  utc ? gmtime_s(&tm, &t) : localtime_s(&tm, &t);
#else
  utc ? gmtime_r(&t, &tm) : localtime_r(&t, &tm);
#endif
  return FromTm(tm, millis < 0 ? 0 : millis);
}

std::string Strftime(const char* format, const DateTimeParts& p) {
  std::tm tm = ToTm(p);
  char buf[128];
  const size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

}  // namespace

DateTimeParts UtcNow() { return Now(true); }
DateTimeParts LocalNow() { return Now(false); }

int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string FormatShortDate(const DateTimeParts& p) { return Strftime("%x", p); }
std::string FormatLongTime(const DateTimeParts& p) { return Strftime("%X", p); }

std::string TimeSeparator() {
  // The character between hours and minutes in the user's long time format.
  DateTimeParts probe;
  probe.hour = 11;
  probe.minute = 22;
  probe.second = 33;
  const std::string text = FormatLongTime(probe);
  const size_t pos = text.find("11");
  if (pos != std::string::npos && pos + 2 < text.size()) {
    const size_t end = text.find("22", pos + 2);
    if (end != std::string::npos && end > pos + 2) return text.substr(pos + 2, end - pos - 2);
  }
  return ":";
}

std::string ErrorText(int errorNumber) { return std::strerror(errorNumber); }

// --- InputFile -------------------------------------------------------------

InputFile::~InputFile() { Close(); }

InputFile::OpenStatus InputFile::Open(const fs::path& path) {
  Close();
  path_ = path;
#ifdef _WIN32
  int fd = -1;
  const errno_t err = _wsopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYWR, 0);
  if (err != 0) return err == ENOENT ? OpenStatus::kNotFound : OpenStatus::kFailed;
#else
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? OpenStatus::kNotFound : OpenStatus::kFailed;
#endif
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
#ifdef _WIN32
    _close(fd);
#else
    ::close(fd);
#endif
    return OpenStatus::kFailed;
  }
  handle_ = fd;
  size_ = static_cast<int64_t>(st.st_size);
  return OpenStatus::kOk;
}

void InputFile::Close() {
  if (handle_ < 0) return;
#ifdef _WIN32
  _close(handle_);
#else
  ::close(handle_);
#endif
  handle_ = -1;
  size_ = 0;
}

size_t InputFile::ReadAt(int64_t offset, void* buffer, size_t count) {
  size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < count) {
#ifdef _WIN32
    if (_lseeki64(handle_, offset + static_cast<int64_t>(done), SEEK_SET) < 0)
      throw KladrError("Read error in file \"" + PathToUtf8(path_) + "\": " + ErrorText(errno));
    const int n = _read(handle_, out + done, static_cast<unsigned>(count - done));
#else
    const ssize_t n = ::pread(handle_, out + done, count - done, offset + static_cast<off_t>(done));
#endif
    if (n < 0) {
      if (errno == EINTR) continue;
      throw KladrError("Read error in file \"" + PathToUtf8(path_) + "\": " + ErrorText(errno));
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// --- OutputFile ------------------------------------------------------------

OutputFile::~OutputFile() {
  if (handle_ >= 0) {
#ifdef _WIN32
    _close(handle_);
#else
    ::close(handle_);
#endif
  }
}

bool OutputFile::Create(const fs::path& path, std::string* reason) {
  path_ = path;
#ifdef _WIN32
  int fd = -1;
  const errno_t err = _wsopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY,
                                _SH_DENYWR, _S_IREAD | _S_IWRITE);
  if (err != 0) {
    if (reason) *reason = ErrorText(err);
    return false;
  }
#else
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (reason) *reason = ErrorText(errno);
    return false;
  }
#endif
  handle_ = fd;
  return true;
}

void OutputFile::Write(const void* data, size_t count) {
  const auto* in = static_cast<const char*>(data);
  while (count > 0) {
#ifdef _WIN32
    const int n = _write(handle_, in, static_cast<unsigned>(count));
#else
    const ssize_t n = ::write(handle_, in, count);
#endif
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      throw KladrError("Write error in file \"" + PathToUtf8(path_) + "\": " + ErrorText(err));
    }
    in += n;
    count -= static_cast<size_t>(n);
  }
}

void OutputFile::Close() {
  if (handle_ < 0) return;
  const int fd = handle_;
  handle_ = -1;
#ifdef _WIN32
  if (_commit(fd) != 0 || _close(fd) != 0)
    throw KladrError("Write error in file \"" + PathToUtf8(path_) + "\": " + ErrorText(errno));
#else
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    const int err = errno;
    ::close(fd);
    throw KladrError("Write error in file \"" + PathToUtf8(path_) + "\": " + ErrorText(err));
  }
  if (::close(fd) != 0)
    throw KladrError("Write error in file \"" + PathToUtf8(path_) + "\": " + ErrorText(errno));
#endif
}

}  // namespace kladr::platform
