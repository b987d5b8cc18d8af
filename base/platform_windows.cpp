// The platform layer on Windows: wide file names, share modes, the user's
// regional formats and the ANSI code page.
#include "base/platform.h"
#include "base/platform_shell.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h names ReplaceFileW this way; the platform function keeps its name.
#undef ReplaceFile

#include "base/error.h"
#include "base/error_reasons.h"
#include "base/platform_errors.h"

namespace kladr::platform {
namespace fs = std::filesystem;

namespace {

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
std::string SystemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n > 0 && buffer ? std::wstring(buffer, n) : std::wstring();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.'))
    text.pop_back();
  return text.empty() ? "системная ошибка " + std::to_string(code) : Utf8FromWide(text);
}

// The error number whose common reason a Windows error code tells; 0 when the
// code has none.
int ErrorNumberOfSystemCode(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return EIO;
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    default:
      return 0;
  }
}

// Why a C runtime call failed: the system's code it kept where the failure
// came from the system (it tells more than the errno it was folded into),
// else its errno. The caller clears _doserrno before the call.
std::string ReasonOfRuntimeFailure(int errorNumber) {
  const DWORD code = static_cast<DWORD>(_doserrno);
  return code != 0 ? ReasonOfSystemCode(code) : ErrorText(errorNumber);
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

std::wstring DriveOf(const fs::path& path) {
  std::wstring text = path.wstring();
  if (text.starts_with(L"\\\\?\\UNC\\")) {
    text = L"\\\\" + text.substr(8);
  } else if (text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\")) {
    text = text.substr(4);
  }
  if (text.size() >= 2 && text[1] == L':') return text.substr(0, 2);
  if (text.size() > 2 && IsSeparator(text[0]) && IsSeparator(text[1])) {
    size_t end = 2;
    for (int part = 0; part < 2 && end < text.size(); ++part) {
      while (end < text.size() && !IsSeparator(text[end])) ++end;
      if (part == 0 && end < text.size()) ++end;
    }
    return text.substr(0, end);
  }
  // A relative path lies on the current folder's drive.
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  if (ec || absolute.wstring().size() < 2 || absolute.wstring()[1] != L':') return {};
  return absolute.wstring().substr(0, 2);
}

namespace {

// Why a file could not be created or written, in the operator's words for what
// a full or read-only drive says; empty for other reasons.
std::string PlainReason(DWORD code, const fs::path& path) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: {
      const std::wstring drive = DriveOf(path);
      return drive.empty() ? "на диске не хватает места" : "на диске " + Utf8FromWide(drive) + " не хватает места";
    }
    case ERROR_ACCESS_DENIED:
      return "доступ запрещён";
    case ERROR_WRITE_PROTECT: {
      const std::wstring drive = DriveOf(path);
      return drive.empty() ? "диск защищён от записи" : "диск " + Utf8FromWide(drive) + " защищён от записи";
    }
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "файл используется другой программой";
    default:
      return {};
  }
}

DWORD Attributes(const fs::path& path) { return GetFileAttributesW(path.c_str()); }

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

}  // namespace

std::string ReasonOfSystemCode(unsigned long code) {
  const int errorNumber = ErrorNumberOfSystemCode(static_cast<DWORD>(code));
  std::string common = errorNumber != 0 ? CommonReason(errorNumber) : std::string();
  return common.empty() ? SystemMessage(static_cast<DWORD>(code)) : common;
}

void OpenClosedStandardDescriptors() {
  struct Standard {
    int descriptor;
    DWORD handleId;
    int flags;
  };
  for (const Standard& standard : {Standard{0, STD_INPUT_HANDLE, _O_RDONLY}, Standard{1, STD_OUTPUT_HANDLE, _O_WRONLY},
                                   Standard{2, STD_ERROR_HANDLE, _O_WRONLY}}) {
    // -1: no descriptor; -2: the runtime keeps the number for a handle the
    // process was started without.
    const intptr_t handle = _get_osfhandle(standard.descriptor);
    if (handle != -1 && handle != -2) continue;
    // The runtime gives no file a number it keeps this way, so a failure here
    // costs nothing but the null device: the program goes on.
    const int opened = _open("NUL", standard.flags | _O_BINARY);
    if (opened < 0) continue;
    if (opened != standard.descriptor) {
      const bool moved = _dup2(opened, standard.descriptor) == 0;
      _close(opened);
      if (!moved) continue;
    }
    SetStdHandle(standard.handleId, reinterpret_cast<HANDLE>(_get_osfhandle(standard.descriptor)));
  }
}

PathKind KindOf(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kNone;
  // Links and junctions are reparse points; the name itself is looked at.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return PathKind::kLink;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::kFolder;
  return (attributes & FILE_ATTRIBUTE_DEVICE) ? PathKind::kOther : PathKind::kFile;
}

bool DirectoryExists(const fs::path& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileExists(const fs::path& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool RegularFileExists(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

void RemoveFile(const fs::path& path) {
  if (DeleteFileW(path.c_str())) return;
  ThrowRemoveError(path, ReasonOfSystemCode(GetLastError()));
}

void ReplaceFile(const fs::path& from, const fs::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
  ThrowRenameError(from, to, ReasonOfSystemCode(GetLastError()));
}

bool MoveFileIfAbsent(const fs::path& from, const fs::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
  ThrowRenameError(from, to, ReasonOfSystemCode(error));
}

FileIdentity IdentityOf(const fs::path& path) {
  const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO basic{};
  const BOOL known = GetFileInformationByHandle(file, &info);
  const BOOL changeKnown = GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic);
  CloseHandle(file);
  if (!known) return {true, 0, 0};
  const int64_t lastWrite =
      static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                           info.ftLastWriteTime.dwLowDateTime);
  return {true, info.dwVolumeSerialNumber,
          (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
          (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
          changeKnown ? static_cast<int64_t>(basic.ChangeTime.QuadPart) : lastWrite};
}

std::string WhyNotReplaceable(const fs::path& path) {
  // Replacing deletes the old file: another program holding it open without
  // sharing deletion (most do) stops that, as does a read-only file.
  const HANDLE file = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return {};
  }
  const DWORD error = GetLastError();
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
    return "файл используется другой программой";
  if (error == ERROR_ACCESS_DENIED) return "доступ запрещён";
  return ReasonOfSystemCode(error);
}

Utf8TextInThisThread::Utf8TextInThisThread() = default;
Utf8TextInThisThread::~Utf8TextInThisThread() = default;

DateTimeParts UtcNow() {
  SYSTEMTIME st;
  GetSystemTime(&st);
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

// InputFile: a CRT descriptor opened by the wide name; _SH_DENYWR lets other
// programs read the table but not write it while it is open.

InputFile::~InputFile() { Close(); }

void InputFile::Open(const fs::path& path) {
  Close();
  path_ = path;
  int fd = -1;
  _doserrno = 0;
  const errno_t err =
      _wsopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYWR, _S_IREAD);
  if (err != 0 || fd < 0) ThrowOpenError(path, err, ReasonOfRuntimeFailure(err));
  struct _stat64 st {};
  if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFDIR) != 0) {
    _close(fd);
    ThrowOpenError(path, EISDIR);
  }
  // Only a file on disk is a table: not a console, a device or a pipe.
  if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != FILE_TYPE_DISK) {
    _close(fd);
    ThrowOpenError(path, EINVAL);
  }
  handle_ = fd;
  size_ = static_cast<int64_t>(st.st_size);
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
  _doserrno = 0;
  if (_lseeki64(handle_, offset, SEEK_SET) < 0) ThrowReadError(path_, ReasonOfRuntimeFailure(errno));
  while (done < count) {
    const unsigned chunk = static_cast<unsigned>(std::min<size_t>(count - done, INT_MAX));
    const int n = _read(handle_, out + done, chunk);
    if (n < 0) ThrowReadError(path_, ReasonOfRuntimeFailure(errno));
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// OutputFile: binary mode, so no byte is ever translated; others may read the
// file while it is written, not write it. The writes, the flush and the close
// go to the system itself, whose error code tells a full drive from a refusal
// (the C runtime turns several into one errno).

namespace {

[[noreturn]] void ThrowCreateFailure(const fs::path& path, int errorNumber) {
  const std::string plain = PlainReason(static_cast<DWORD>(_doserrno), path);
  ThrowCreateError(path, errorNumber, plain.empty() ? ReasonOfRuntimeFailure(errorNumber) : plain);
}

std::string WriteFailureReason(DWORD code, const fs::path& path) {
  const std::string plain = PlainReason(code, path);
  return plain.empty() ? ReasonOfSystemCode(code) : plain;
}

HANDLE SystemHandle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// A path the system takes at any length: past the old limit an absolute one
// gets the \\?\ form (which takes no '/' and no "." parts: none come here).
std::wstring AnyLengthForm(const fs::path& path) {
  std::wstring text = path.wstring();
  for (wchar_t& c : text)
    if (c == L'/') c = L'\\';
  if (text.size() < 240 || text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\")) return text;
  if (text.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + text.substr(2);
  if (text.size() > 2 && text[1] == L':' && text[2] == L'\\') return L"\\\\?\\" + text;
  return text;
}

// Waits until the file's data is on the disk; the system's error code, or 0. A
// handle that cannot be flushed (a device) has nothing to wait for.
DWORD FlushToDisk(int fd) {
  if (FlushFileBuffers(SystemHandle(fd))) return 0;
  const DWORD error = GetLastError();
  return error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_FUNCTION ? 0 : error;
}

}  // namespace

// Through the system, not the standard library: the C library's folder reading
// beneath it takes at most MAX_PATH characters and, past them, reads the
// current folder instead.
bool ListFolder(const fs::path& folder, std::vector<FolderEntry>* entries, std::string* reason) {
  entries->clear();
  std::wstring pattern = AnyLengthForm(folder);
  if (!pattern.empty() && !IsSeparator(pattern.back())) pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return true;  // an empty drive's root
    if (reason) *reason = WriteFailureReason(code, folder);
    return false;
  }
  do {
    const std::wstring_view name(data.cFileName);
    if (name == L"." || name == L"..") continue;
    entries->push_back({Utf8FromWide(name), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(find, &data));
  const DWORD code = GetLastError();
  FindClose(find);
  if (code != ERROR_NO_MORE_FILES) {
    entries->clear();
    if (reason) *reason = WriteFailureReason(code, folder);
    return false;
  }
  std::sort(entries->begin(), entries->end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return true;
}

OutputFile::~OutputFile() {
  if (handle_ >= 0) _close(handle_);
}

void OutputFile::Create(const fs::path& path) {
  path_ = path;
  int fd = -1;
  _doserrno = 0;
  const errno_t err = _wsopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                                _SH_DENYWR, _S_IREAD | _S_IWRITE);
  if (err != 0 || fd < 0) ThrowCreateFailure(path, err);
  handle_ = fd;
}

void OutputFile::CreateNew(const fs::path& path) {
  path_ = path;
  int fd = -1;
  _doserrno = 0;
  const errno_t err = _wsopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                                _SH_DENYWR, _S_IREAD | _S_IWRITE);
  if (err != 0 || fd < 0) ThrowCreateFailure(path, err);
  handle_ = fd;
}

void OutputFile::Write(const void* data, size_t count) {
  const auto* in = static_cast<const char*>(data);
  while (count > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count, INT_MAX));
    DWORD written = 0;
    if (!WriteFile(SystemHandle(handle_), in, chunk, &written, nullptr))
      ThrowWriteError(NameInMessages(), WriteFailureReason(GetLastError(), path_));
    // Nothing taken and no error: no room is left.
    if (written == 0) ThrowWriteError(NameInMessages(), WriteFailureReason(ERROR_DISK_FULL, path_));
    in += written;
    count -= written;
  }
}

void OutputFile::Flush() {
  if (handle_ < 0) return;
  if (const DWORD error = FlushToDisk(handle_)) ThrowWriteError(NameInMessages(), WriteFailureReason(error, path_));
}

void OutputFile::Close() {
  if (handle_ < 0) return;
  const int fd = handle_;
  handle_ = -1;
  const DWORD flushError = FlushToDisk(fd);
  const int closed = _close(fd);
  if (flushError != 0) ThrowWriteError(NameInMessages(), WriteFailureReason(flushError, path_));
  if (closed != 0) ThrowWriteError(NameInMessages(), errno);
}

fs::path CreatePrivateTemporaryFolder(std::string_view prefix, std::string* reason) {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) {
    if (reason) *reason = ReasonOf(ec);
    return {};
  }
  // The user's own temporary folder is closed to other users; a folder made
  // in it inherits that. Names are tried until one is free.
  const DWORD process = GetCurrentProcessId();
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    wchar_t suffix[64];
    swprintf(suffix, 64, L"-%lu-%llx-%u", static_cast<unsigned long>(process),
             static_cast<unsigned long long>(GetTickCount64()), attempt);
    const fs::path candidate = base / (PathFromUtf8(prefix).wstring() + suffix);
    if (CreateDirectoryW(candidate.c_str(), nullptr)) return candidate;
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) {
      if (reason) *reason = ReasonOfSystemCode(error);
      return {};
    }
  }
  if (reason) *reason = "не нашлось свободного имени для папки";
  return {};
}

void OutputFile::CloseTemporary() {
  if (handle_ < 0) return;
  const int fd = handle_;
  handle_ = -1;
  if (_close(fd) != 0) ThrowWriteError(NameInMessages(), errno);
}

// GetTempPath reads TMP first, then TEMP.
std::string TemporaryFolderChoice() { return "переменные окружения TMP и TEMP"; }

std::string UserMessagesLocaleName() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN ? "ru" : "en";
}

bool ShowInFileManager(const fs::path& file) {
  // Explorer from the Windows folder, not whatever a search of the PATH finds.
  wchar_t windows[MAX_PATH];
  const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  const std::wstring explorer = std::wstring(windows, length) + L"\\explorer.exe";
  // Explorer reads its own command line: the path goes in quotes after /select,.
  std::wstring commandLine = L"\"" + explorer + L"\" /select,\"" + file.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(explorer.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace kladr::platform
