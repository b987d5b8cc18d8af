// Packages written by the writers, read back by readers that share no code with
// them: GNU tar, gzip, and Python's tarfile and gzip modules.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "package/write/gzip_file_stream.h"
#include "package/write/tar_writer.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/text_lines.h"

#ifndef _WIN32  // the readers are run through a POSIX shell
#include <sys/wait.h>

namespace kladr {
namespace {

namespace fs = std::filesystem;

// Every entry is written with this moment, so tar's listing and Python's mtime are checked against
// this one value.
constexpr int64_t kMay17th2010 = 1274054400;  // 2010-05-17 00:00:00 UTC
// All sample entries lie under this folder, and its length fixes how many filler letters make the
// last name exactly 100 bytes.
const std::string kRoot = "zelvo/zkladr.update.2010-05-17-00-00-00/";

// Directory entries carry empty data, and their names end in '/'.
struct SampleEntry {
  std::string name;
  bool directory;
  std::string data;
};

// Entries come back in the order they are written, and the listings are expected in that same
// order. The sizes cover an empty file, exactly one 512-byte block, and 542 bytes, which needs
// padding to a second block. There is also a CSV of at least 200000 bytes containing bytes above
// 0x7F. The name of the last entry is kRoot plus "source/" plus filler, 100 bytes in all, so it
// fills the tar name field with no terminator.
std::vector<SampleEntry> SampleEntries() {
  std::string csv;
  // Appends lines until the text reaches 200000 bytes; the code in each line grows with i, so no
  // two lines are equal.
  for (int i = 0; csv.size() < 200000; ++i) csv += "77000000000" + std::to_string(i) + ";\xCB\xE5\xED\xE8\xED\xE0;\xF3\xEB;;\n";
  return {
      {kRoot, true, ""},
      {kRoot + "js/", true, ""},
      {kRoot + "wizard.php", false, "<?php\n"},
      {kRoot + "source/empty.csv", false, ""},
      {kRoot + "source/block.csv", false, std::string(512, 'b')},
      {kRoot + "source/odd.csv", false, std::string(542, 'o')},
      {kRoot + "source/region_77_street.csv", false, csv},
      {kRoot + "source/" + std::string(100 - kRoot.size() - 7, 'n'), false, "hundred"},  // 100 bytes
  };
}

// Runs the command through a shell and returns its standard output; callers add 2>&1 so that error
// text is captured too. exitCode becomes -1 when popen fails or the process did not exit normally,
// for example when a signal killed it. The output gathered so far is still returned, so assertions
// can print it.
std::string RunCommand(const std::string& command, int* exitCode) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    *exitCode = -1;
    return output;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = pclose(pipe);
  *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

// zlib's crc32 is seeded with its own initial value, crc32(0, Z_NULL, 0). The result then matches
// Python's zlib.crc32 of the same bytes, and the two are compared as decimal text.
uint32_t Crc32(const std::string& data) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()),
                                     static_cast<uInt>(data.size())));
}

// `command -v` exits with status 0 only when the shell finds the program. Its output is discarded,
// and tests skip rather than fail when the program is absent.
bool HaveProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The package is written once for the whole suite and shared by every test. The paths live in
// static pointers so that SetUpTestSuite can create them and TearDownTestSuite can free them.
class ExternalReaders : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(test::MakeTempDir("tar-gz-readers"));
    package_ = new fs::path(*dir_ / "zelvo-zkladr.update.2010-05-17-00-00-00.tar.gz");
    // The inner scope ends the TarWriter's life before gz.Finish() is called, so the writer never
    // outlives the finished stream.
    GzipFileStream gz(*package_);
    {
      TarWriter tar(gz);
      for (const SampleEntry& e : SampleEntries()) {
        if (e.directory) tar.AddDirectory(e.name, kMay17th2010);
        else tar.AddFile(e.data, e.name, kMay17th2010);
      }
    }
    gz.Finish();
  }
  static void TearDownTestSuite() {
    // Removing the temporary folder also removes the script and the extracted copy that the tests
    // leave there.
    fs::remove_all(*dir_);
    delete package_;
    delete dir_;
  }
  // Single quotes make the shell take the path as one word.
  static std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

  static fs::path* dir_;
  static fs::path* package_;
};

fs::path* ExternalReaders::dir_ = nullptr;
fs::path* ExternalReaders::package_ = nullptr;

TEST_F(ExternalReaders, GzipAcceptsTheFile) {
  if (!HaveProgram("gzip")) GTEST_SKIP() << "gzip is not installed";
  int rc = 0;
  // gzip -t checks the compressed stream and its trailer, and exits 0 only if both are sound.
  const std::string out = RunCommand("gzip -t " + Quoted(*package_) + " 2>&1", &rc);
  EXPECT_EQ(rc, 0) << out;
}

TEST_F(ExternalReaders, GnuTarListsEveryEntryWithFullPermissionsAndOwnerZero) {
  if (!HaveProgram("tar")) GTEST_SKIP() << "tar is not installed";
  int rc = 0;
  // TZ=UTC makes tar print the entry time in UTC, so the moment shows as 2010-05-17 00:00 whatever
  // the machine's zone is.
  const std::string out = RunCommand("TZ=UTC tar -tvzf " + Quoted(*package_) + " 2>&1", &rc);
  ASSERT_EQ(rc, 0) << out;
  const std::vector<std::string> lines = test::Lines(out);
  const std::vector<SampleEntry> entries = SampleEntries();
  ASSERT_EQ(lines.size(), entries.size()) << out;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::istringstream fields(lines[i]);
    std::string mode, owner, size, date, time, name;
    fields >> mode >> owner >> size >> date >> time;
    // The name is read as the rest of the line after the time, so a name containing spaces would
    // still be compared whole.
    std::getline(fields >> std::ws, name);
    EXPECT_EQ(mode, entries[i].directory ? "drwxrwxrwx" : "-rwxrwxrwx") << lines[i];
    EXPECT_EQ(owner, "0/0") << lines[i];
    EXPECT_EQ(size, std::to_string(entries[i].data.size())) << lines[i];
    EXPECT_EQ(date + " " + time, "2010-05-17 00:00") << lines[i];
    EXPECT_EQ(name, entries[i].name) << lines[i];
  }
}

TEST_F(ExternalReaders, GnuTarExtractsTheSameBytes) {
  if (!HaveProgram("tar")) GTEST_SKIP() << "tar is not installed";
  // The copy is extracted inside the suite folder, so teardown removes it as well.
  const fs::path target = *dir_ / "extracted";
  fs::create_directories(target);
  int rc = 0;
  const std::string out =
      RunCommand("tar -xzf " + Quoted(*package_) + " -C " + Quoted(target) + " 2>&1", &rc);
  ASSERT_EQ(rc, 0) << out;
  for (const SampleEntry& e : SampleEntries()) {
    const fs::path p = target / e.name;
    if (e.directory) {
      EXPECT_TRUE(fs::is_directory(p)) << e.name;
    } else {
      EXPECT_EQ(test::ReadBytes(p), e.data) << e.name;
    }
  }
}

// Python reads the header fields itself: mode, ids, names, size, time, type and
// the CRC-32 of the content, one line per member.
TEST_F(ExternalReaders, PythonTarfileReadsEveryField) {
  if (!HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
  // The script first decompresses the whole file with gzip.decompress, so a gzip-level error ends
  // it with a nonzero exit before tarfile reads anything. It prints the members' fields joined by
  // '|'.
  const fs::path script = *dir_ / "list.py";
  test::WriteBytes(script,
                   "import sys, tarfile, zlib, gzip\n"
                   "gzip.decompress(open(sys.argv[1], 'rb').read())\n"
                   "with tarfile.open(sys.argv[1], 'r:gz') as t:\n"
                   "    for m in t:\n"
                   "        data = t.extractfile(m).read() if m.isfile() else b''\n"
                   "        print('|'.join([m.name, m.type.decode(), oct(m.mode), str(m.uid), str(m.gid),\n"
                   "                        repr(m.uname), repr(m.gname), str(m.size), str(m.mtime),\n"
                   "                        str(zlib.crc32(data))]))\n");
  int rc = 0;
  const std::string out = RunCommand("python3 " + Quoted(script) + " " + Quoted(*package_) + " 2>&1", &rc);
  ASSERT_EQ(rc, 0) << out;
  const std::vector<std::string> lines = test::Lines(out);
  const std::vector<SampleEntry> entries = SampleEntries();
  ASSERT_EQ(lines.size(), entries.size()) << out;

  for (size_t i = 0; i < entries.size(); ++i) {
    const SampleEntry& e = entries[i];
    std::string name = e.name;
    if (e.directory) name.pop_back();  // tarfile drops the directory's trailing slash
    // For wizard.php the expected line is the name, then type 0, mode 0o777, ids 0 and 0, two
    // empty names, size 6, the moment 1274054400, and the CRC of its data.
    const std::string expected = name + "|" + (e.directory ? "5" : "0") + "|0o777|0|0|''|''|" +
                                 std::to_string(e.data.size()) + "|" + std::to_string(kMay17th2010) + "|" +
                                 std::to_string(Crc32(e.data));
    EXPECT_EQ(lines[i], expected);
  }
}

}  // namespace
}  // namespace kladr
#endif
