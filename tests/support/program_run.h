// Running the built kladr-pack from a test, and rebuilding a package with a
// change for the package check's tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/archive_reader.h"

namespace kladr::test {

struct ProgramResult {
  int status = -1;  // exit status; -1 when the program did not exit normally
  std::string out, err;
};

// The built kladr-pack (kladr-pack.exe on Windows).
std::filesystem::path KladrPackBinary();

// Runs kladr-pack with `args` (standard input empty); its output goes through
// files in `scratch`, an existing folder. `launcher` is a command that starts
// it on POSIX systems, word by word: {"env", "TMPDIR=/x"}, {"timeout", "20"}.
ProgramResult RunKladrPack(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                           const std::vector<std::string>& launcher = {});

#ifndef _WIN32
// Runs kladr-pack (after `launcher`, as above) with standard input, output and
// error on one new terminal `columns` wide. `out` is what the terminal got,
// its line ends as LF; `err` stays empty.
ProgramResult RunKladrPackOnTerminal(const std::vector<std::string>& args, unsigned short columns = 80,
                                     const std::vector<std::string>& launcher = {});
#endif

// The tar stream of these entries as the package writes it: each header block
// as stored, the data in 512-byte blocks, two end blocks.
std::string JoinTar(const std::vector<TarEntry>& entries);
// Writes `text` into the header at `offset`, then (unless the size field
// itself was written) the data's size and the header checksum, as a tar writer
// would for the changed entry.
void ResealTarHeader(TarEntry& e, size_t offset = 0, const std::string& text = "");
// One gzip member (raw deflate, no file name), as the package writes it.
std::string GzipBytes(std::string_view data);

}  // namespace kladr::test
