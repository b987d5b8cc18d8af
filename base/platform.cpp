#include "base/platform.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
// windows.h names ReplaceFileW this way; the platform function keeps its name.
#undef ReplaceFile
#else
#include <unistd.h>
#endif

#include "base/error.h"

namespace kladr::platform {
namespace fs = std::filesystem;

// --- Paths and texts (all systems) ------------------------------------------

fs::path PathFromUtf8(std::string_view utf8) {
  // char8_t text is UTF-8 to std::filesystem on every system: on Windows it
  // becomes the UTF-16 name, whatever the narrow code page.
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string PathToUtf8(const fs::path& path) {
  const std::u8string s = path.u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

std::string ErrorText(int errorNumber) { return std::strerror(errorNumber); }

namespace {

[[noreturn]] void ThrowWriteError(const fs::path& path, int errorNumber) {
  throw KladrError("Write error in file \"" + PathToUtf8(path) + "\": " + ErrorText(errorNumber));
}

[[noreturn]] void ThrowReadError(const fs::path& path, int errorNumber) {
  throw KladrError("Read error in file \"" + PathToUtf8(path) + "\": " + ErrorText(errorNumber));
}

}  // namespace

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

int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

#ifdef _WIN32
// --- Windows ------------------------------------------------------------------

namespace {

std::wstring WideFromUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr,
                        nullptr);
  return utf8;
}

// The system's message for a Windows error code, without its line break.
std::string SystemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n > 0 && buffer ? std::wstring(buffer, n) : std::wstring();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.'))
    text.pop_back();
  return text.empty() ? "system error " + std::to_string(code) : Utf8FromWide(text);
}

DWORD Attributes(const fs::path& path) { return GetFileAttributesW(path.c_str()); }

// One code point of UTF-16 text at `i`: one unit, or two for a surrogate pair.
size_t CodePointLength(std::wstring_view text, size_t i) {
  const wchar_t c = text[i];
  return (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) ? 2 : 1;
}

// The active ANSI code page's bytes of the text; *lacking is set when some
// character had no code and came out as the default character.
std::string AnsiFromWide(UINT codePage, std::wstring_view wide, bool* lacking) {
  BOOL usedDefault = FALSE;
  const int n = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, &usedDefault);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), out.data(),
                        n, nullptr, &usedDefault);
  *lacking = n <= 0 || usedDefault;
  return out;
}

SYSTEMTIME ToSystemTime(const DateTimeParts& p) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(p.year);
  st.wMonth = static_cast<WORD>(p.month);
  st.wDay = static_cast<WORD>(p.day);
  st.wHour = static_cast<WORD>(p.hour);
  st.wMinute = static_cast<WORD>(p.minute);
  st.wSecond = static_cast<WORD>(p.second);
  st.wMilliseconds = static_cast<WORD>(p.millisecond);
  return st;
}

DateTimeParts FromSystemTime(const SYSTEMTIME& st) {
  DateTimeParts p;
  p.year = st.wYear;
  p.month = st.wMonth;
  p.day = st.wDay;
  p.hour = st.wHour;
  p.minute = st.wMinute;
  p.second = st.wSecond;
  p.millisecond = st.wMilliseconds;
  return p;
}

std::string TwoDigits(int value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", value);
  return buf;
}

UINT savedConsoleOutputCodePage = 0;

void RestoreConsoleOutputCodePage() {
  if (savedConsoleOutputCodePage != 0) SetConsoleOutputCP(savedConsoleOutputCodePage);
}

}  // namespace

bool DirectoryExists(const fs::path& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileExists(const fs::path& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool RemoveFile(const fs::path& path, std::string* reason) {
  if (DeleteFileW(path.c_str())) return true;
  if (reason) *reason = SystemErrorText(GetLastError());
  return false;
}

bool ReplaceFile(const fs::path& from, const fs::path& to, std::string* reason) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  if (reason) *reason = SystemErrorText(GetLastError());
  return false;
}

std::string Utf8ToSystem(std::string_view utf8) {
  const UINT codePage = GetACP();
  if (codePage == CP_UTF8) return std::string(utf8);
  const std::wstring wide = WideFromUtf8(utf8);
  bool lacking = false;
  std::string whole = AnsiFromWide(codePage, wide, &lacking);
  if (!lacking) return whole;
  // Characters the code page lacks are left out: convert one at a time.
  std::string out;
  for (size_t i = 0; i < wide.size();) {
    const size_t length = CodePointLength(wide, i);
    const std::string bytes = AnsiFromWide(codePage, std::wstring_view(wide).substr(i, length), &lacking);
    if (!lacking) out += bytes;
    i += length;
  }
  return out;
}

DateTimeParts UtcNow() {
  SYSTEMTIME st;
  GetSystemTime(&st);
  return FromSystemTime(st);
}

DateTimeParts LocalNow() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return FromSystemTime(st);
}

std::string FormatShortDate(const DateTimeParts& parts) {
  const SYSTEMTIME st = ToSystemTime(parts);
  wchar_t buffer[128];
  const int n = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buffer, 128);
  if (n > 0) return Utf8FromWide(std::wstring_view(buffer, static_cast<size_t>(n - 1)));
  // Dates before 1601 are outside what Windows formats.
  return TwoDigits(parts.day) + "." + TwoDigits(parts.month) + "." + std::to_string(parts.year);
}

std::string FormatLongTime(const DateTimeParts& parts) {
  // Only the time of day counts; the date is set to one Windows accepts.
  DateTimeParts timeOnly;
  timeOnly.year = 2000;
  timeOnly.month = 1;
  timeOnly.day = 1;
  timeOnly.hour = parts.hour;
  timeOnly.minute = parts.minute;
  timeOnly.second = parts.second;
  const SYSTEMTIME st = ToSystemTime(timeOnly);
  wchar_t buffer[128];
  const int n = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, buffer, 128);
  if (n > 0) return Utf8FromWide(std::wstring_view(buffer, static_cast<size_t>(n - 1)));
  return TwoDigits(parts.hour) + ":" + TwoDigits(parts.minute) + ":" + TwoDigits(parts.second);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  args.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) args.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return args;
}

void UseUtf8StandardStreams() {
  std::fflush(stdout);
  std::fflush(stderr);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  DWORD mode = 0;
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if ((GetConsoleMode(out, &mode) || GetConsoleMode(err, &mode)) && savedConsoleOutputCodePage == 0) {
    savedConsoleOutputCodePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    std::atexit(RestoreConsoleOutputCodePage);
  }
  if (GetConsoleMode(err, &mode)) SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

// InputFile: a CRT descriptor opened by the wide name; _SH_DENYWR lets other
// programs read the table but not write it while it is open.

InputFile::~InputFile() { Close(); }

InputFile::OpenStatus InputFile::Open(const fs::path& path) {
  Close();
  path_ = path;
  int fd = -1;
  const errno_t err =
      _wsopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYWR, _S_IREAD);
  if (err != 0 || fd < 0) return err == ENOENT ? OpenStatus::kNotFound : OpenStatus::kFailed;
  struct _stat64 st {};
  if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFDIR) != 0) {
    _close(fd);
    return OpenStatus::kFailed;
  }
  handle_ = fd;
  size_ = static_cast<int64_t>(st.st_size);
  return OpenStatus::kOk;
}

void InputFile::Close() {
  if (handle_ < 0) return;
  _close(handle_);
  handle_ = -1;
  size_ = 0;
}

size_t InputFile::ReadAt(int64_t offset, void* buffer, size_t count) {
  size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  if (_lseeki64(handle_, offset, SEEK_SET) < 0) ThrowReadError(path_, errno);
  while (done < count) {
    const unsigned chunk = static_cast<unsigned>(std::min<size_t>(count - done, INT_MAX));
    const int n = _read(handle_, out + done, chunk);
    if (n < 0) ThrowReadError(path_, errno);
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// OutputFile: binary mode, so no byte is ever translated; others may read the
// file while it is written, not write it.

OutputFile::~OutputFile() {
  if (handle_ >= 0) _close(handle_);
}

bool OutputFile::Create(const fs::path& path, std::string* reason) {
  path_ = path;
  int fd = -1;
  const errno_t err = _wsopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                                _SH_DENYWR, _S_IREAD | _S_IWRITE);
  if (err != 0 || fd < 0) {
    if (reason) *reason = ErrorText(err);
    return false;
  }
  handle_ = fd;
  return true;
}

void OutputFile::Write(const void* data, size_t count) {
  const auto* in = static_cast<const char*>(data);
  while (count > 0) {
    const unsigned chunk = static_cast<unsigned>(std::min<size_t>(count, INT_MAX));
    const int n = _write(handle_, in, chunk);
    if (n <= 0) ThrowWriteError(path_, n < 0 ? errno : ENOSPC);
    in += n;
    count -= static_cast<size_t>(n);
  }
}

void OutputFile::Close() {
  if (handle_ < 0) return;
  const int fd = handle_;
  handle_ = -1;
  const int committed = _commit(fd);
  const int commitError = errno;
  const int closed = _close(fd);
  if (committed != 0) ThrowWriteError(path_, commitError);
  if (closed != 0) ThrowWriteError(path_, errno);
}

#else
// --- POSIX ----------------------------------------------------------------------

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
  utc ? gmtime_r(&t, &tm) : localtime_r(&t, &tm);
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
  // The narrow encoding of the POSIX systems the core runs on is UTF-8.
  return std::string(utf8);
}

DateTimeParts UtcNow() { return Now(true); }
DateTimeParts LocalNow() { return Now(false); }

std::string FormatShortDate(const DateTimeParts& p) { return Strftime("%x", p); }
std::string FormatLongTime(const DateTimeParts& p) { return Strftime("%X", p); }

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void UseUtf8StandardStreams() {}

// --- InputFile -------------------------------------------------------------

InputFile::~InputFile() { Close(); }

InputFile::OpenStatus InputFile::Open(const fs::path& path) {
  Close();
  path_ = path;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? OpenStatus::kNotFound : OpenStatus::kFailed;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return OpenStatus::kFailed;
  }
  handle_ = fd;
  size_ = static_cast<int64_t>(st.st_size);
  return OpenStatus::kOk;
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

bool OutputFile::Create(const fs::path& path, std::string* reason) {
  path_ = path;
  // O_NOFOLLOW: a symbolic link planted at the name must not redirect the
  // write (and the later removal of an unfinished file) to another file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    if (reason) *reason = ErrorText(errno);
    return false;
  }
  handle_ = fd;
  return true;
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

#endif

}  // namespace kladr::platform
