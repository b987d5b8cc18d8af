/*
 * Carries UTF-8 arguments and text between the program and its console. On Windows, a stream that
 * shows on a real console gets its text as UTF-16 through WriteConsoleW, in pieces, while files
 * and pipes get the bytes unchanged. Elsewhere every stream gets the bytes through stdio or
 * write(). ReplaceLine and TerminalColumns serve one progress line that is redrawn in place.
 * WriteReport turns a failed write or flush into one translated message.
 */
#include "cli/console.h"

#ifdef _WIN32
#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

#include "cli/translation.h"

namespace kladr::cli {

#ifdef _WIN32
namespace {

std::string Utf8FromWide(const wchar_t* wide) {
  // Length -1 makes the count include the terminating null, so n is one more than the text's
  // bytes. An n of 0 (failure) or 1 (empty text) gives an empty string.
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string utf8(static_cast<size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

// The console a stream shows on; null when it goes to a file, a pipe or a
// device that is no console (NUL).
HANDLE ConsoleOf(std::FILE* stream) {
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  if (handle == -1) return nullptr;
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, which tells a console apart from a file, a
  // pipe or the NUL device.
  return GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode) ? reinterpret_cast<HANDLE>(handle) : nullptr;
}

// Older consoles refuse a single write of more than about 64 KB; a surrogate
// pair is never split between two writes.
bool WriteToConsole(HANDLE console, std::wstring_view text) {
  constexpr size_t kPiece = 8192;
  while (!text.empty()) {
    size_t count = std::min(text.size(), kPiece);
    // A piece that would end on a high surrogate is cut one unit shorter, so the pair goes whole
    // into the next piece. The final piece is never cut.
    if (count < text.size() && IS_HIGH_SURROGATE(text[count - 1])) --count;
    DWORD written = 0;
    if (!WriteConsoleW(console, text.data(), static_cast<DWORD>(count), &written, nullptr) || written == 0)
      return false;
    // A write that took fewer units than asked goes on from where it stopped. Zero written counts
    // as failure, so the loop cannot spin forever.
    text.remove_prefix(std::min<size_t>(written, text.size()));
  }
  return true;
}

}  // namespace

std::wstring ConsoleTextFromUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  // Without MB_ERR_INVALID_CHARS the system puts U+FFFD for what is not UTF-8.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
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
  // Both streams are flushed first, so text already buffered is written in the mode it was written
  // under.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

bool WriteText(std::FILE* stream, std::string_view utf8) {
  if (const HANDLE console = ConsoleOf(stream)) {
    // Whatever the C runtime still holds goes first, to keep the order.
    std::fflush(stream);
    return WriteToConsole(console, ConsoleTextFromUtf8(utf8));
  }
  return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
}

bool WriteTextPastBuffer(std::FILE* stream, std::string_view utf8) {
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  if (handle == -1) return false;
  if (const HANDLE console = ConsoleOf(stream)) return WriteToConsole(console, ConsoleTextFromUtf8(utf8));
  DWORD written = 0;
  // WriteFile is called once, and a partial write counts as failure rather than being retried.
  return WriteFile(reinterpret_cast<HANDLE>(handle), utf8.data(), static_cast<DWORD>(utf8.size()), &written,
                   nullptr) &&
         written == utf8.size();
}

void ReplaceLine(std::FILE* stream, std::string_view utf8) {
  if (const HANDLE console = ConsoleOf(stream)) {
    std::fflush(stream);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(console, &info)) {
      // Through the console itself: a console of any age and code page erases
      // the line so, with or without the terminal's escapes.
      const COORD lineStart{0, info.dwCursorPosition.Y};
      DWORD filled = 0;
      // The whole buffer width of the cursor's row is blanked, and the cursor goes back to column
      // 0 for the new text.
      FillConsoleOutputCharacterW(console, L' ', static_cast<DWORD>(info.dwSize.X), lineStart, &filled);
      SetConsoleCursorPosition(console, lineStart);
    } else {
      // A handle that may only write: the terminal's escapes are all there is.
      WriteToConsole(console, L"\r\x1b[K");
    }
    WriteToConsole(console, ConsoleTextFromUtf8(utf8));
    return;
  }
  // CR takes the cursor to column 0 and ESC[K erases to the end of the line, so an empty text just
  // erases the line.
  const std::string line = "\r\033[K" + std::string(utf8);
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

bool IsTerminal(std::FILE* stream) { return ConsoleOf(stream) != nullptr; }

int TerminalColumns(std::FILE* stream) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (const HANDLE console = ConsoleOf(stream); console && GetConsoleScreenBufferInfo(console, &info) &&
                                                info.dwSize.X > 0)
    return info.dwSize.X;
  return 80;
}

#else

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void UseUtf8StandardStreams() {}

bool WriteText(std::FILE* stream, std::string_view utf8) {
  return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
}

bool WriteTextPastBuffer(std::FILE* stream, std::string_view utf8) {
  const int fd = fileno(stream);
  while (!utf8.empty()) {
    // write may take only part of the text, so the rest follows in turn. EINTR retries, and any
    // other error or a zero write ends with false.
    const ssize_t n = ::write(fd, utf8.data(), utf8.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    utf8.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void ReplaceLine(std::FILE* stream, std::string_view utf8) {
  const std::string line = "\r\033[K" + std::string(utf8);
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

int TerminalColumns(std::FILE* stream) {
  winsize size{};
  if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

#endif

bool WriteReport(std::FILE* out, const std::vector<std::string>& pieces, std::FILE* messages) {
  // errno is cleared so that a value left by earlier calls is not reported as the reason.
  errno = 0;
  bool written = true;
  // Every piece is written even after one fails, because WriteText is called before the earlier
  // result is folded in.
  for (const std::string& piece : pieces) written = WriteText(out, piece) && written;
  written = std::fflush(out) == 0 && written && std::ferror(out) == 0;
  if (written) return true;
  const int error = errno;
  const std::string reason = error != 0 ? ReasonInLanguage(error) : std::string(Tr("write error"));
  WriteText(messages, TrFormat("kladr-pack: the report could not be written: %s\n", {reason}));
  std::fflush(messages);
  return false;
}

}  // namespace kladr::cli
