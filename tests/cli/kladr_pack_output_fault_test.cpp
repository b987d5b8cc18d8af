// kladr-pack when the package cannot be written: the error is in the printed
// log, the exit status is 1, and neither a package nor a part of one is left
// (an older package stays).
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/example_release.h"
#include "tests/support/dbf_writer.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

const std::string kPackage = "zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz";

std::string Quoted(const std::string& arg) {
  std::string quoted = "'";
  for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class KladrPackOutputFault : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(binary_)) << binary_ << " is not built";
    root_ = MakeTempDir("kladr-cli-fault");
    source_ = root_ / "source";
    dest_ = root_ / "dest";
    fs::create_directory(source_);
    fs::create_directory(dest_);
    ExampleRelease().Write(source_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs the conversion through the shell; `prefix` goes before the command
  // (limits). Returns the exit status; standard output lands in out_.
  int Convert(const std::string& prefix, bool overwrite) {
    const int status = ConvertWith(prefix, overwrite, " >" + Quoted((root_ / "out").string()) + " 2>/dev/null </dev/null");
    out_ = ReadBytes(root_ / "out");
    return status;
  }

  // The same with the standard descriptors as `redirections` leave them.
  int ConvertWith(const std::string& prefix, bool overwrite, const std::string& redirections) {
    const std::string command = prefix + "exec " + Quoted(binary_.string()) + " --source " +
                                Quoted(source_.string()) + " --dest " + Quoted(dest_.string()) +
                                " --moment '2010-05-17 09:05:00'" + (overwrite ? " --overwrite" : "") + redirections;
    return Status(std::system(("/bin/sh -c " + Quoted(command)).c_str()));
  }

  // kladr-pack --verify on the package, its report in out_.
  int VerifyPackage() {
    const std::string command = Quoted(binary_.string()) + " --verify " + Quoted((dest_ / kPackage).string()) +
                                " >" + Quoted((root_ / "out").string()) + " 2>&1 </dev/null";
    const int status = Status(std::system(("/bin/sh -c " + Quoted(command)).c_str()));
    out_ = ReadBytes(root_ / "out");
    return status;
  }

  static int Status(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

  std::vector<std::string> DestFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dest_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  const fs::path binary_ = fs::absolute(fs::path(KLADR_BINARY_DIR) / "kladr-pack");
  fs::path root_, source_, dest_;
  std::string out_;
};

TEST_F(KladrPackOutputFault, AFileSizeLimitHalfwayExits1AndKeepsTheOldPackage) {
  ASSERT_EQ(Convert("", false), 0) << out_;
  const uintmax_t size = fs::file_size(dest_ / kPackage);
  fs::remove(dest_ / kPackage);
  WriteBytes(dest_ / kPackage, "old package");

  // A file size limit of half the package (ulimit counts 512-byte blocks): the
  // program must not be ended by the limit's signal but see the write fail.
  const std::string limit = "ulimit -f " + std::to_string(size / 2 / 512) + "; ";
  EXPECT_EQ(Convert(limit, true), 1) << out_;
  // The package is named as the operator knows it, not by the run's own
  // temporary file ("<package>.<eight hex digits>.part").
  const std::string error =
      "Ошибка: не удалось записать файл \"" + (dest_ / kPackage).string() + "\": файл слишком велик\n\n";
  EXPECT_TRUE(out_.ends_with(error)) << out_;
  EXPECT_EQ(out_.find(".part"), std::string::npos) << out_;
  EXPECT_EQ(DestFiles(), (std::vector<std::string>{kPackage}));
  EXPECT_EQ(ReadBytes(dest_ / kPackage), "old package");
}

// A disk that fills while the package is being finished: the run shows the
// error alone, never a final line above it, and the older package stays.
TEST_F(KladrPackOutputFault, ALimitReachedWhileFinishingShowsNoFinalLine) {
  ASSERT_EQ(Convert("", false), 0) << out_;
  const uintmax_t size = fs::file_size(dest_ / kPackage);
  fs::remove(dest_ / kPackage);
  WriteBytes(dest_ / kPackage, "old package");
  // ulimit counts 512-byte blocks: the last block short, and some more.
  for (const uintmax_t blocks : {(size - 1) / 512, (size - 4096) / 512, (size - 16384) / 512}) {
    SCOPED_TRACE(blocks);
    EXPECT_EQ(Convert("ulimit -f " + std::to_string(blocks) + "; ", true), 1) << out_;
    EXPECT_NE(out_.find("Ошибка: не удалось записать файл \"" + (dest_ / kPackage).string() + "\": "), std::string::npos) << out_;
    EXPECT_EQ(out_.find("Все действия выполнены."), std::string::npos) << out_;
    EXPECT_EQ(out_.find("Время выполнения: "), std::string::npos) << out_;
    EXPECT_EQ(DestFiles(), (std::vector<std::string>{kPackage}));
    EXPECT_EQ(ReadBytes(dest_ / kPackage), "old package");
  }
}

// Started without standard input, output or error (as some job runners start
// programs), the program opens the package on a number of its own: the log
// never lands in the package, which is complete and passes the check.
TEST_F(KladrPackOutputFault, ClosedStandardDescriptorsNeverReceiveThePackage) {
  for (const std::string redirections : {" >&- 2>/dev/null </dev/null", " 2>&- >/dev/null </dev/null",
                                         " <&- >/dev/null 2>/dev/null", " <&- >&- 2>&-"}) {
    SCOPED_TRACE(redirections);
    fs::remove(dest_ / kPackage);
    ASSERT_EQ(ConvertWith("", false, redirections), 0);
    EXPECT_EQ(DestFiles(), (std::vector<std::string>{kPackage}));
    EXPECT_EQ(VerifyPackage(), 0) << out_;
  }
}

}  // namespace
}  // namespace kladr::test

#endif  // !_WIN32
