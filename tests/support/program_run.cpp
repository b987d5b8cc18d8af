/*
 * Runs the built kladr-pack as a separate process and rebuilds package bytes for tests.
 * RunKladrPack builds a single shell command with quoted words and redirections into the scratch
 * folder, then reads the output files back. On POSIX, RunKladrPackOnTerminal starts the program on
 * a pseudo-terminal of a given width instead. JoinTar, ResealTarHeader and GzipBytes turn edited
 * TarEntry values back into a tar.gz stream.
 */
#include "tests/support/program_run.h"

#include <zlib.h>

#ifndef _WIN32
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "base/platform.h"
#include "tests/support/dbf_writer.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// cmd.exe runs the command; the arguments of these tests hold no double quote.
std::string ShellQuoted(const std::string& arg) { return "\"" + arg + "\""; }
constexpr const char* kNullDevice = "NUL";
constexpr const char* kProgramName = "kladr-pack.exe";
#else
// Inside single quotes every character is literal except the quote itself, which is closed,
// escaped and reopened: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& arg) {
  std::string quoted = "'";
  for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
constexpr const char* kNullDevice = "/dev/null";
constexpr const char* kProgramName = "kladr-pack";
#endif

// 15 window bits plus 16 makes zlib write a gzip wrapper; level 6 and memLevel 8 are zlib's
// defaults.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kLevel = 6;
constexpr int kMemLevel = 8;

}  // namespace

fs::path KladrPackBinary() { return fs::absolute(fs::path(KLADR_BINARY_DIR) / kProgramName); }

ProgramResult RunKladrPack(const std::vector<std::string>& args, const fs::path& scratch,
                           const std::vector<std::string>& launcher) {
  std::string command;
#ifndef _WIN32
  // Launcher words come first, as in timeout 20 kladr-pack; on Windows they are ignored.
  for (const std::string& word : launcher) command.append(ShellQuoted(word)).append(" ");
#else
  (void)launcher;
#endif
  command.append(ShellQuoted(KladrPackBinary().string()));
  for (const std::string& a : args) command.append(" ").append(ShellQuoted(a));
  // Output goes to files rather than pipes, so nothing has to be drained while the program runs.
  // Standard input is the null device, so any read gets end of input at once.
  command.append(" >").append(ShellQuoted((scratch / "out").string()));
  command.append(" 2>").append(ShellQuoted((scratch / "err").string()));
  command.append(" <").append(kNullDevice);
  // Output of an earlier run must not pass for this one's.
  fs::remove(scratch / "out");
  fs::remove(scratch / "err");
  ProgramResult r;
#ifdef _WIN32
  // cmd /c drops the outer pair of quotes; the wide call keeps every character.
  // Under Wine on a busy machine the command interpreter now and then fails to
  // start at all (-1, nothing run): that is tried again.
  const std::wstring wideCommand = platform::PathFromUtf8("\"" + command + "\"").wstring();
  for (int attempt = 0; attempt < 3; ++attempt) {
    r.status = _wsystem(wideCommand.c_str());
    if (r.status != -1) break;
  }
#else
  const int raw = std::system(command.c_str());
  // A program killed by a signal, or system itself returning -1, gives status -1.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
  r.out = ReadBytes(scratch / "out");
  r.err = ReadBytes(scratch / "err");
  return r;
}

#ifndef _WIN32
ProgramResult RunKladrPackOnTerminal(const std::vector<std::string>& args, unsigned short columns,
                                     const std::vector<std::string>& launcher) {
  std::vector<std::string> words = launcher;
  words.push_back(KladrPackBinary().string());
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // execvp wants non-const char*; words outlives every use of argv.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  int terminal = -1;
  // The child gets the new terminal, 24 rows by columns, as its standard input, output and error.
  // The parent reads the other side through terminal.
  const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
  if (child == 0) {
    // execvp searches PATH, so a launcher such as env is found. 127 reports a failed exec, as a
    // shell would.
    execvp(argv[0], argv.data());
    _exit(127);
  }
  ProgramResult r;
  // When forkpty fails, status stays -1 and both outputs stay empty.
  if (child < 0) return r;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n > 0) r.out.append(buffer, static_cast<size_t>(n));
    else if (n < 0 && errno == EINTR) continue;
    else break;  // EIO once the program has ended
  }
  close(terminal);
  int status = 0;
  // Waiting only after draining keeps the child from blocking on a full terminal buffer.
  waitpid(child, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The terminal turns every LF into CR LF.
  for (size_t at; (at = r.out.find("\r\n")) != std::string::npos;) r.out.erase(at, 1);
  return r;
}
#endif

// Data is padded to the next 512-byte boundary: 600 bytes get 424 NULs, and 512 bytes get none.
// The final 1024 NULs are the two end blocks.
std::string JoinTar(const std::vector<TarEntry>& entries) {
  std::string tar;
  for (const TarEntry& e : entries) {
    tar += e.header;
    tar += e.data;
    tar.append((512 - e.data.size() % 512) % 512, '\0');
  }
  tar.append(1024, '\0');
  return tar;
}

// With the defaults nothing is written and the header is only resealed. For 1000 data bytes the
// size field becomes 00000001750 plus a NUL.
void ResealTarHeader(TarEntry& e, size_t offset, const std::string& text) {
  e.header.replace(offset, text.size(), text);
  char field[16];
  if (offset != 124) {
    std::snprintf(field, sizeof field, "%011o", static_cast<unsigned>(e.data.size()));
    e.header.replace(124, 12, std::string(field, 11) + '\0');
  }
  // The checksum field counts as spaces while summing, the same rule SplitTar checks.
  e.header.replace(148, 8, 8, ' ');
  unsigned sum = 0;
  for (const char c : e.header) sum += static_cast<unsigned char>(c);
  std::snprintf(field, sizeof field, "%06o", sum);
  e.header.replace(148, 8, std::string(field, 6) + '\0' + ' ');
}

std::string GzipBytes(std::string_view data) {
  z_stream zs{};
  if (deflateInit2(&zs, kLevel, Z_DEFLATED, kGzipWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  // deflateBound gives the largest possible output, plus 32 spare bytes, so one Z_FINISH call
  // completes the member.
  std::string out(deflateBound(&zs, static_cast<uLong>(data.size())) + 32, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  // deflateEnd has already freed zlib's state, whether or not this throws.
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

}  // namespace kladr::test
