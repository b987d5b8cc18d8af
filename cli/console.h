// The process's console: arguments in UTF-8, and the one place where the
// program's texts (UTF-8) reach standard output and error.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kladr::cli {

// The program's arguments in UTF-8, the program name first. Windows hands them
// over in UTF-16 whatever `argv` holds; elsewhere they are `argv` as it is.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Standard output and error pass bytes unchanged (no CR LF translation).
void UseUtf8StandardStreams();

// Writes UTF-8 text to a stream (not flushed: the caller decides). A Windows
// console gets it as UTF-16 in one piece, so that it shows whatever the
// console's code page, bytes that are not UTF-8 as U+FFFD; anything else (a
// file, a pipe, every stream elsewhere) gets the bytes unchanged. False when
// the text could not be written.
bool WriteText(std::FILE* stream, std::string_view utf8);

// WriteText straight to the stream's file, past its buffer and its lock: for
// a process about to end while another thread may be stuck in that stream.
bool WriteTextPastBuffer(std::FILE* stream, std::string_view utf8);

// Writes a report (every piece of it through WriteText) to `out` and flushes
// it. When any write or the flush fails, says so in one line on `messages`
// and returns false: a report that did not reach its reader is no success.
bool WriteReport(std::FILE* out, const std::vector<std::string>& pieces, std::FILE* messages);

// A terminal's current line shows `utf8` instead of what it showed, the cursor
// after it; empty erases the line. The text must be shorter than
// TerminalColumns(), or it wraps and can no longer be replaced. Flushed.
void ReplaceLine(std::FILE* stream, std::string_view utf8);

// Whether a person sees what the stream gets: a terminal, on Windows only a
// real console. The NUL device is a character device that no one reads, and
// so are serial ports: they count as files.
bool IsTerminal(std::FILE* stream);

// Columns of the terminal a stream shows on; 80 when that is not known.
int TerminalColumns(std::FILE* stream);

#ifdef _WIN32
// The UTF-16 text a Windows console is given for UTF-8 text: every byte that
// is not part of a valid UTF-8 sequence becomes U+FFFD, nothing is dropped.
std::wstring ConsoleTextFromUtf8(std::string_view utf8);
#endif

}  // namespace kladr::cli
