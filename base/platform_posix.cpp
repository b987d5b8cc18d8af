// The platform layer on POSIX systems.
#include "base/platform.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdio.h>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <locale.h>
#include <stdlib.h>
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

// The locale the user chose for dates and times, looked up as the C library
// does: LC_ALL, then LC_TIME, then LANG; empty when none is set.
std::string UserTimeLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return {};
}

// C, POSIX and C.UTF-8 are what a system runs with when nobody chose a locale.
bool IsNoLocaleChosen(std::string_view name) {
  return name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.");
}

// `format` (strftime) in the user's time locale. Empty when no locale is chosen
// or the chosen one is not installed.
std::string FormatInUserLocale(const char* format, const DateTimeParts& p) {
  const std::string name = UserTimeLocaleName();
  if (IsNoLocaleChosen(name)) return {};
  const locale_t locale = newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return {};
  std::tm tm = ToTm(p);
  std::tm normalized = tm;
  if (timegm(&normalized) != -1) tm = normalized;  // fills the weekday some formats name
  char buf[128];
  const size_t n = strftime_l(buf, sizeof buf, format, &tm, locale);
  freelocale(locale);
  return std::string(buf, n);
}

// Without a chosen locale dates take the form of the interface's language,
// Russian: day.month.year and the 24-hour clock.
std::string RussianShortDate(const DateTimeParts& p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", p.day, p.month, p.year);
  return buf;
}

std::string RussianLongTime(const DateTimeParts& p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
  return buf;
}

}  // namespace

void OpenClosedStandardDescriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower descriptors are open by now: the lowest free number is this one.
    const int opened = ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened != descriptor) std::_Exit(1);
  }
}

std::string UserMessagesLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return {};
}

std::string TemporaryFolderChoice() { return "переменная окружения TMPDIR"; }

bool DirectoryExists(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool FileExists(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

PathKind KindOf(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return PathKind::kNone;
  if (S_ISLNK(st.st_mode)) return PathKind::kLink;
  if (S_ISDIR(st.st_mode)) return PathKind::kFolder;
  return S_ISREG(st.st_mode) ? PathKind::kFile : PathKind::kOther;
}

bool RegularFileExists(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void RemoveFile(const fs::path& path) {
  std::error_code ec;
  if (fs::remove(path, ec) && !ec) return;
  ThrowRemoveError(path, ReasonOf(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory)));
}

void ReplaceFile(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) ThrowRenameError(from, to, ReasonOf(ec));
}

bool MoveFileIfAbsent(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  // Older kernels and some file systems know no such rename; a hard link
  // claims the name just as exclusively.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) ThrowRenameError(from, to, ErrorText(errno));
#endif
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) ThrowRenameError(from, to, ErrorText(errno));
  // A file system without hard links (FAT): the name is looked at right
  // before the rename, the best such a system allows.
  if (FileExists(to) || DirectoryExists(to)) return false;
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) ThrowRenameError(from, to, ReasonOf(ec));
  return true;
}

FileIdentity IdentityOf(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  // The change time moves with every write, rename and new link: a file given
  // a freed number anew differs in it from the one that had the number.
  return {true, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
          static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

std::string WhyNotReplaceable(const fs::path& path) {
  // The old file goes by a rename in its folder, which needs write access there.
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return errno == EACCES ? "доступ запрещён" : ErrorText(errno);
  return {};
}

DateTimeParts UtcNow() { return UtcNowParts(); }

// Only the character type changes; where the system lacks C.UTF-8, nothing does.
Utf8TextInThisThread::Utf8TextInThisThread()
    : own_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
  if (own_) previous_ = uselocale(static_cast<locale_t>(own_));
}

Utf8TextInThisThread::~Utf8TextInThisThread() {
  if (!own_) return;
  uselocale(static_cast<locale_t>(previous_));
  freelocale(static_cast<locale_t>(own_));
}


std::string FormatShortDate(const DateTimeParts& p) {
  const std::string text = FormatInUserLocale("%x", p);
  return text.empty() ? RussianShortDate(p) : text;
}

std::string FormatLongTime(const DateTimeParts& p) {
  const std::string text = FormatInUserLocale("%X", p);
  return text.empty() ? RussianLongTime(p) : text;
}

// --- InputFile -------------------------------------------------------------

InputFile::~InputFile() { Close(); }

void InputFile::Open(const fs::path& path) {
  Close();
  path_ = path;
  // Only a regular file is a table. A FIFO, a device or a folder at the name is
  // refused before it is opened, and O_NONBLOCK keeps the open itself from
  // waiting should one take the file's place in between.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) ThrowOpenError(path, errno);
  if (!S_ISREG(st.st_mode)) ThrowOpenError(path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) ThrowOpenError(path, errno);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    ThrowOpenError(path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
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
  if (fd < 0) ThrowCreateError(path, errno);
  handle_ = fd;
}

void OutputFile::CreateNew(const fs::path& path) {
  path_ = path;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) ThrowCreateError(path, errno);
  handle_ = fd;
}

void OutputFile::Write(const void* data, size_t count) {
  const auto* in = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t n = ::write(handle_, in, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ThrowWriteError(NameInMessages(), n < 0 ? errno : ENOSPC);
    in += n;
    count -= static_cast<size_t>(n);
  }
}

namespace {

// fsync, except where the file system cannot sync (EINVAL, EROFS); the error number, or 0.
int SyncToDisk(int fd) {
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return errno;
  return 0;
}

}  // namespace

void OutputFile::Flush() {
  if (handle_ < 0) return;
  if (const int err = SyncToDisk(handle_)) ThrowWriteError(NameInMessages(), err);
}

void OutputFile::Close() {
  if (handle_ < 0) return;
  const int fd = handle_;
  handle_ = -1;
  if (const int err = SyncToDisk(fd)) {
    ::close(fd);
    ThrowWriteError(NameInMessages(), err);
  }
  if (::close(fd) != 0) ThrowWriteError(NameInMessages(), errno);
}

fs::path CreatePrivateTemporaryFolder(std::string_view prefix, std::string* reason) {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) {
    if (reason) *reason = ReasonOf(ec);
    return {};
  }
  // mkdtemp makes the folder with mode 0700.
  std::string path = (base / (std::string(prefix) + "-XXXXXX")).string();
  if (!mkdtemp(path.data())) {
    if (reason) *reason = ErrorText(errno);
    return {};
  }
  return path;
}

void OutputFile::CloseTemporary() {
  if (handle_ < 0) return;
  const int fd = handle_;
  handle_ = -1;
  if (::close(fd) != 0) ThrowWriteError(NameInMessages(), errno);
}

}  // namespace kladr::platform
