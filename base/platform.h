// Everything the core needs from the operating system, in one place:
// file access, the clock and the user's date formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"

namespace kladr::platform {

// Paths: the core keeps texts in UTF-8 and turns them into paths only here
// (on Windows into UTF-16 names, so every folder name works whatever the code page).
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);

// The separator the run writes between a folder text and a file name.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Opens the null device on every standard descriptor (input, output, error)
// the program was started without, so that no file it opens later takes one
// of their numbers and receives what is printed. Called first in main, before
// any file is opened. Where a closed number could go to a file (POSIX systems),
// ends the program (status 1) should the null device not open.
void OpenClosedStandardDescriptors();

// A file name in a folder given as text: one separator between them, none
// added when the text ends with one already (a drive's root "E:\", a folder
// typed with a trailing separator), so messages show the path as it is.
std::string PathInFolder(std::string_view folder, std::string_view name);

bool DirectoryExists(const std::filesystem::path& path);
// True for anything at the path that is not a directory.
bool FileExists(const std::filesystem::path& path);
// True for a regular file (links followed): not a FIFO, a device or a socket,
// whose opening or reading may wait for ever.
bool RegularFileExists(const std::filesystem::path& path);
// What a name leads to, a link itself taken as a link (never followed).
enum class PathKind { kNone, kFile, kFolder, kLink, kOther };  // kOther: a FIFO, a device, a socket
PathKind KindOf(const std::filesystem::path& path);
// Deletes a file. Throws KladrError (kFileAccess) with the system's reason.
void RemoveFile(const std::filesystem::path& path);
// Moves a file over another one (replacing it). Throws KladrError (kFileAccess)
// "не удалось переименовать файл "<from>" в "<to>": <reason>" (<windows.h> defines ReplaceFile
// as a macro: a file that includes it and calls this must #undef ReplaceFile.)
void ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Gives `from` the name `to` only while nothing has that name: when something
// has, returns false and changes nothing. Throws KladrError (kFileAccess) with
// the system's reason on any other failure.
bool MoveFileIfAbsent(const std::filesystem::path& from, const std::filesystem::path& to);

// Which file a name leads to, and in what state: one name looked at twice
// gives equal identities while nobody changes the file; a file put in its
// place (even one given the same number by the file system) or the file
// rewritten gives another one. A link is looked at itself, never followed.
struct FileIdentity {
  bool exists = false;
  uint64_t volume = 0;
  uint64_t file = 0;
  uint64_t size = 0;
  int64_t changeTime = 0;  // the last change of the file or its entry, in the system's finest unit
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const std::filesystem::path& path);

// Whether the file at `path` could be replaced now: on Windows it can be opened
// for deletion (no other program holds it without sharing that), elsewhere its
// folder takes new names. Returns the system's reason when not, else empty.
std::string WhyNotReplaceable(const std::filesystem::path& path);

// Eight hexadecimal digits from the system's random source: a name part no
// other run picks, for files created exclusively.
std::string RandomNamePart();

// A new folder that only this user may enter, under the system's folder for
// temporary files, its name beginning with `prefix`. On failure returns an
// empty path and puts the system's reason into *reason.
std::filesystem::path CreatePrivateTemporaryFolder(std::string_view prefix, std::string* reason = nullptr);
// Removes a folder and everything in it; false and the reason on failure.
bool RemoveFolderTree(const std::filesystem::path& path, std::string* reason = nullptr);
// One entry of a folder: its name (UTF-8) and whether it is a folder itself
// (links followed).
struct FolderEntry {
  std::string name;
  bool isFolder = false;
};
// The entries of a folder, sorted by name. On failure returns false and the
// system's reason in *reason.
bool ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>* entries, std::string* reason);
// The folder or file a text names, as an absolute path (UTF-8), for messages
// that say where the program looked. A Windows network path (\\server\share\…)
// and a long or device path (\\?\…, \\.\…) are absolute already and come
// back exactly as given.
std::string AbsolutePathText(std::string_view utf8);
// Bytes this user may still write on the file system holding `path`; -1 when unknown.
int64_t FreeSpace(const std::filesystem::path& path);

DateTimeParts UtcNow();
int64_t UnixNow();

// The locale the user chose for messages: on POSIX systems the first set of
// LC_ALL, LC_MESSAGES and LANG (empty when none is); on Windows "ru" when the
// user interface is in Russian and "en" otherwise.
std::string UserMessagesLocaleName();

// How the user chooses another temporary folder, for a message: the
// environment variable(s) the system reads it from.
std::string TemporaryFolderChoice();

// The user's regional formats: short date, long time, time separator. Windows
// takes them from the user's regional settings, other systems from the locale
// of LC_ALL / LC_TIME / LANG; where none is chosen (C, POSIX) the Russian form
// of the interface: 07.05.2024 and 09:05:03.
std::string FormatShortDate(const DateTimeParts& parts);
std::string FormatLongTime(const DateTimeParts& parts);
std::string TimeSeparator();

// While alive, the texts that libraries convert for the calling thread (the
// names in a release's archive, for one) are taken as UTF-8, the core's own
// form, whatever locale the process runs in. Windows converts through UTF-16
// instead: there it changes nothing.
class Utf8TextInThisThread {
 public:
  Utf8TextInThisThread();
  ~Utf8TextInThisThread();
  Utf8TextInThisThread(const Utf8TextInThisThread&) = delete;
  Utf8TextInThisThread& operator=(const Utf8TextInThisThread&) = delete;

 private:
  void* own_ = nullptr;
  void* previous_ = nullptr;
};

// A file opened for reading only; other writers are shut out where the system allows.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Throws KladrError: kNotFound when there is no such file, kFileAccess when
  // it cannot be opened for reading (a folder included).
  void Open(const std::filesystem::path& path);
  void Close();
  bool IsOpen() const { return handle_ >= 0; }
  int64_t Size() const { return size_; }
  // Reads up to `count` bytes at `offset`; returns the bytes read (fewer at the end
  // of the file). Throws KladrError naming the file on a read error.
  size_t ReadAt(int64_t offset, void* buffer, size_t count);

 private:
  int handle_ = -1;
  int64_t size_ = 0;
  std::filesystem::path path_;
};

// A file created (or emptied) for writing. Every write and the close are checked;
// a failure throws KladrError naming the file and the system's reason.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Throws KladrError (kFileAccess) with the system's reason when the file
  // cannot be created.
  void Create(const std::filesystem::path& path);
  // The same, but only when nothing has the name yet (the system's "exists"
  // reason otherwise): a file no other writer can share.
  void CreateNew(const std::filesystem::path& path);
  void Write(const void* data, size_t count);
  // Waits until what was written is on the disk; throws on failure. Close
  // does this as well: flushing first keeps the close short.
  void Flush();
  void Close();  // flushes to the system and closes; throws on failure
  // Closes without waiting for the data to reach the disk: for temporary files
  // that need not outlive a crash. Throws on failure.
  void CloseTemporary();
  bool IsOpen() const { return handle_ >= 0; }
  const std::filesystem::path& Path() const { return path_; }
  // The name write errors give instead of the path: a file written under a
  // temporary name is named by the one it is meant to have.
  void SetNameInMessages(const std::filesystem::path& name) { nameInMessages_ = name; }

 private:
  const std::filesystem::path& NameInMessages() const { return nameInMessages_.empty() ? path_ : nameInMessages_; }

  int handle_ = -1;
  std::filesystem::path path_;
  std::filesystem::path nameInMessages_;
};

}  // namespace kladr::platform
