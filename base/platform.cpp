/*
 * Implements the platform parts shared by all systems: UTF-8 texts to and from paths, joining a
 * folder text with a file name, reason texts for error numbers and error codes, and the KladrError
 * messages for failed file operations. Reasons come first from CommonReason; only numbers it
 * leaves empty fall through to the system's message, which on POSIX uses the user's messages
 * locale when that locale writes UTF-8. Each Throw function quotes the file and appends the reason
 * after a colon.
 */
#include "base/platform.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>

#ifndef _WIN32
#include <langinfo.h>
#include <locale.h>
#endif

#include "base/error.h"
#include "base/error_reasons.h"
#include "base/platform_errors.h"

namespace kladr::platform {
namespace fs = std::filesystem;

// --- Paths and texts (all systems) ------------------------------------------

fs::path PathFromUtf8(std::string_view utf8) {
  // char8_t text is UTF-8 to std::filesystem on every system: on Windows it
  // becomes the UTF-16 name, whatever the narrow code page.
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// u8string yields the path as UTF-8 on every system, and its bytes are copied into a plain string
// unchanged.
std::string PathToUtf8(const fs::path& path) {
  const std::u8string s = path.u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

std::string PathInFolder(std::string_view folder, std::string_view name) {
  std::string path(folder);
  const bool endsInSeparator =
      !path.empty() && (path.back() == kPathSeparator || path.back() == '/');
  if (!endsInSeparator) path += kPathSeparator;
  path += name;
  return path;
}

#ifndef _WIN32
namespace {

// The locale of the user's messages (LC_ALL, LC_MESSAGES, LANG, as the C library
// looks it up) when it is installed and writes UTF-8; none otherwise, and the
// system's texts stay in English.
locale_t UserMessagesLocale() {
  // Computed once and kept for the process's lifetime, so it is never freed. Only the first
  // non-empty variable is examined: with LC_ALL naming a non-UTF-8 locale the search stops with no
  // locale, even when LANG names a UTF-8 one.
  static const locale_t locale = [] {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(variable);
      if (!value || !*value) continue;
      const locale_t chosen = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, value, static_cast<locale_t>(0));
      if (chosen == static_cast<locale_t>(0)) return static_cast<locale_t>(0);
      if (std::string_view(nl_langinfo_l(CODESET, chosen)) == "UTF-8") return chosen;
      freelocale(chosen);
      return static_cast<locale_t>(0);
    }
    return static_cast<locale_t>(0);
  }();
  return locale;
}

}  // namespace

std::string ErrorText(int errorNumber) {
  std::string common = CommonReason(errorNumber);
  if (!common.empty()) return common;
  const locale_t locale = UserMessagesLocale();
  // Without a UTF-8 messages locale the C library's default text is used.
  return locale != static_cast<locale_t>(0) ? strerror_l(errorNumber, locale) : std::strerror(errorNumber);
}

std::string ReasonOf(const std::error_code& error) {
  // On POSIX both categories carry errno values, so both go through ErrorText; any other category
  // keeps its own message.
  if (error.category() == std::generic_category() || error.category() == std::system_category())
    return ErrorText(error.value());
  return error.message();
}
#else
std::string ErrorText(int errorNumber) {
  std::string common = CommonReason(errorNumber);
  return common.empty() ? std::strerror(errorNumber) : common;
}

std::string ReasonOf(const std::error_code& error) {
  // The standard library's file system calls report the C library's numbers
  // (generic) or the system's own codes (system).
  if (error.category() == std::generic_category()) return ErrorText(error.value());
  // Windows system codes are not errno values and need their own lookup.
  if (error.category() == std::system_category()) return ReasonOfSystemCode(static_cast<unsigned long>(error.value()));
  return error.message();
}
#endif

void ThrowWriteError(const fs::path& path, int errorNumber) { ThrowWriteError(path, ErrorText(errorNumber)); }

void ThrowWriteError(const fs::path& path, const std::string& reason) {
  throw KladrError(ErrorKind::kFileAccess, "не удалось записать файл \"" + PathToUtf8(path) + "\": " + reason);
}

void ThrowOpenError(const fs::path& path, int errorNumber) { ThrowOpenError(path, errorNumber, ErrorText(errorNumber)); }

void ThrowOpenError(const fs::path& path, int errorNumber, const std::string& reason) {
  // Only ENOENT becomes kNotFound, so callers can tell an absent file from a refused one; EACCES,
  // EISDIR and the rest are kFileAccess.
  throw KladrError(errorNumber == ENOENT ? ErrorKind::kNotFound : ErrorKind::kFileAccess,
                   "не удалось открыть файл \"" + PathToUtf8(path) + "\": " + reason);
}

void ThrowCreateError(const fs::path& path, int errorNumber) { ThrowCreateError(path, errorNumber, ErrorText(errorNumber)); }

void ThrowCreateError(const fs::path& path, int errorNumber, const std::string& reason) {
  throw KladrError(errorNumber == ENOENT ? ErrorKind::kNotFound : ErrorKind::kFileAccess,
                   "не удалось создать файл \"" + PathToUtf8(path) + "\": " + reason);
}

void ThrowRemoveError(const fs::path& path, const std::string& reason) {
  throw KladrError(ErrorKind::kFileAccess, "не удалось удалить файл \"" + PathToUtf8(path) + "\": " + reason);
}

void ThrowRenameError(const fs::path& from, const fs::path& to, const std::string& reason) {
  throw KladrError(ErrorKind::kFileAccess, "не удалось переименовать файл \"" + PathToUtf8(from) + "\" в \"" +
                                               PathToUtf8(to) + "\": " + reason);
}

void ThrowReadError(const fs::path& path, int errorNumber) { ThrowReadError(path, ErrorText(errorNumber)); }

void ThrowReadError(const fs::path& path, const std::string& reason) {
  throw KladrError(ErrorKind::kFileAccess, "не удалось прочитать файл \"" + PathToUtf8(path) + "\": " + reason);
}

std::string TimeSeparator() {
  // The character between hours and minutes in the user's long time format.
  DateTimeParts probe;
  // Hour 11 reads the same on 12-hour and 24-hour clocks, so the probe finds "11" in either form.
  probe.hour = 11;
  probe.minute = 22;
  probe.second = 33;
  const std::string text = FormatLongTime(probe);
  const size_t pos = text.find("11");
  // Example: "11.22.33" gives "."; when nothing stands between 11 and 22, as in "112233", or
  // either is missing, ":" is returned.
  if (pos != std::string::npos && pos + 2 < text.size()) {
    const size_t end = text.find("22", pos + 2);
    if (end != std::string::npos && end > pos + 2) return text.substr(pos + 2, end - pos - 2);
  }
  return ":";
}

std::string RandomNamePart() {
  std::random_device source;
  char text[16];
  // "%08x" pads to eight lowercase hex digits, so 0x1f becomes "0000001f"; the buffer holds those
  // eight and the terminator.
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(source()));
  return text;
}

int64_t UnixNow() {
  // duration_cast truncates, so a moment 1.9 seconds past a whole second counts as that second.
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}


}  // namespace kladr::platform
