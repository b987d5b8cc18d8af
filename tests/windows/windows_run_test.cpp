// Whole runs on Windows where other programs share the files: tables and the
// package are readable but not writable by others while the run has them open,
// a table another program writes cannot be opened, and an old package that
// another program holds open is left as it was. Folder texts are typed the
// Windows way: Cyrillic names, drive letter, backslashes, a trailing backslash.
#include <gtest/gtest.h>

#include <windows.h>
#undef ReplaceFile

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/platform.h"
#include "run/run_conversion.h"
#include "tests/support/example_release.h"
#include "tests/support/recording_observer.h"
#include "tests/support/archive_reader.h"
#include "tests/support/dbf_writer.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

const char* kPackage = "zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz";
const char* kTables[] = {"ALTNAMES.DBF", "DOMA.DBF", "KLADR.DBF", "SOCRBASE.DBF", "STREET.DBF"};

// A file held open by another program, as an archiver or an editor would.
class OtherProgramsHandle {
 public:
  OtherProgramsHandle(const fs::path& path, DWORD access, DWORD share)
      : handle_(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
        error_(handle_ == INVALID_HANDLE_VALUE ? GetLastError() : 0) {}
  ~OtherProgramsHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  OtherProgramsHandle(const OtherProgramsHandle&) = delete;
  OtherProgramsHandle& operator=(const OtherProgramsHandle&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  DWORD Error() const { return error_; }

 private:
  HANDLE handle_;
  DWORD error_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class WindowsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTempDir("kladr-windows-run");
    source_ = root_ / platform::PathFromUtf8("Исходные данные КЛАДР");
    dest_ = root_ / platform::PathFromUtf8("Пакеты обновления");
    fs::create_directory(source_);
    fs::create_directory(dest_);
    // As typed in the window: absolute with the drive letter, ending in a backslash.
    input_.sourceFolder = platform::PathToUtf8(fs::absolute(source_)) + "\\";
    input_.destinationFolder = platform::PathToUtf8(fs::absolute(dest_)) + "\\";
    ASSERT_EQ(input_.sourceFolder.substr(1, 2), ":\\") << input_.sourceFolder;
    input_.year = 2010;
    input_.month = 5;
    input_.day = 17;
    input_.hour = 9;
    input_.minute = 5;
    ExampleRelease().Write(source_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  std::vector<std::string> DestFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dest_)) names.push_back(platform::PathToUtf8(e.path().filename()));
    return names;
  }

  fs::path root_, source_, dest_;
  RunRequest input_;
  RecordingObserver view_;
};

// Every time the run lets the window breathe, others can read all five tables
// and the package, but cannot write the package. Outside the distribution of the
// records by region one table at most is open, and others cannot write it. A
// write probe is a program that writes, which the run must refuse to share a
// table with: it is made only where no thread of the run can be opening a table
// meanwhile. The run's own thread waits in the breath; the distribution runs a
// pass on a thread of its own, which opens its table at a moment of its own, so
// while a distribution action is shown the tables are only read.
TEST_F(WindowsRun, OthersReadButCannotWriteWhatTheRunHasOpen) {
  const std::string kDistribution = "Распределение записей таблицы ";
  int cycles = 0, tablesSeenOpen = 0, packageSeenOpen = 0, distributionCycles = 0;
  view_.onBreathe = [&](long) {
    ++cycles;
    const bool tablesMayBeOpening = view_.action.starts_with(kDistribution);
    if (tablesMayBeOpening) ++distributionCycles;
    int writeDenied = 0;
    for (const char* table : kTables) {
      const fs::path path = source_ / table;
      EXPECT_TRUE(OtherProgramsHandle(path, GENERIC_READ, kShareAll).IsOpen()) << table;
      if (tablesMayBeOpening) continue;
      const OtherProgramsHandle writer(path, GENERIC_WRITE, kShareAll);
      if (!writer.IsOpen()) {
        EXPECT_EQ(writer.Error(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << table;
        ++writeDenied;
      }
    }
    EXPECT_LE(writeDenied, 1);
    tablesSeenOpen += writeDenied;
    for (const auto& e : fs::directory_iterator(dest_)) {
      ++packageSeenOpen;
      EXPECT_TRUE(OtherProgramsHandle(e.path(), GENERIC_READ, kShareAll).IsOpen());
      EXPECT_FALSE(OtherProgramsHandle(e.path(), GENERIC_WRITE, kShareAll).IsOpen());
    }
  };
  EXPECT_EQ(RunConversion(input_, view_), RunOutcome::kCompleted) << view_.log;
  EXPECT_GT(cycles, 0);
  EXPECT_GT(distributionCycles, 0);  // the reads were made there too
  EXPECT_GT(tablesSeenOpen, 0);  // the table passes (the lists built in memory breathe too)
  EXPECT_GT(packageSeenOpen, 0);
  EXPECT_EQ(DestFiles(), std::vector<std::string>{kPackage});
  EXPECT_NO_THROW(ReadTarGz(dest_ / kPackage));
  // Once the run is over, the tables are free again.
  for (const char* table : kTables)
    EXPECT_TRUE(OtherProgramsHandle(source_ / table, GENERIC_WRITE, kShareAll).IsOpen()) << table;
}

// A table that another program has open for writing cannot be opened: the
// table tests say so and no package is made.
TEST_F(WindowsRun, ATableAnotherProgramWritesIsNotOpened) {
  const OtherProgramsHandle writer(source_ / "DOMA.DBF", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(writer.IsOpen());
  EXPECT_EQ(RunConversion(input_, view_), RunOutcome::kStopped);
  EXPECT_EQ(view_.log,
            "Ошибка: невозможно открыть файл DOMA.DBF - возможно, нет доступа к файлу или он имеет "
            "неправильный формат\r\n\r\n");
  EXPECT_TRUE(DestFiles().empty());
}

// The reason Windows gives for a file another program holds without sharing its deletion.
const std::string kInUse = "файл используется другой программой";

// The old package is open in another program that does not let it be deleted:
// the run finds that before converting anything, says so with the package's
// full path (the folder as typed, a backslash, the name) and the reason, and
// keeps the old one. Released, the old package is replaced.
TEST_F(WindowsRun, AnOldPackageInUseIsFoundBeforeTheConversion) {
  WriteBytes(dest_ / kPackage, "old package");
  view_.answerYes = true;
  {
    const OtherProgramsHandle reader(dest_ / kPackage, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_EQ(RunConversion(input_, view_), RunOutcome::kStopped);
  }
  EXPECT_EQ(view_.questions.size(), 1u);
  EXPECT_EQ(view_.log, "Ошибка: не могу удалить файл " + input_.destinationFolder + kPackage + ": " +
                           kInUse + "\r\n\r\n");
  EXPECT_EQ(ReadBytes(dest_ / kPackage), "old package");
  EXPECT_EQ(DestFiles(), std::vector<std::string>{kPackage});

  view_.questions.clear();
  view_.log.clear();
  EXPECT_EQ(RunConversion(input_, view_), RunOutcome::kCompleted) << view_.log;
  EXPECT_NO_THROW(ReadTarGz(dest_ / kPackage));
}

// Taken by another program only during the run, the old package cannot be
// replaced at the end: the complete new package is kept beside it, and the
// log names it and the reason.
TEST_F(WindowsRun, ANewPackageThatCannotReplaceTheOldOneIsKept) {
  WriteBytes(dest_ / kPackage, "old package");
  view_.answerYes = true;
  std::unique_ptr<OtherProgramsHandle> reader;
  view_.onAction = [&](std::string_view action) {
    if (action == "Создание списка регионов" && !reader)
      reader = std::make_unique<OtherProgramsHandle>(dest_ / kPackage, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  };
  EXPECT_EQ(RunConversion(input_, view_), RunOutcome::kStopped);
  ASSERT_TRUE(reader && reader->IsOpen());
  reader.reset();
  const std::string stem = std::string(kPackage).substr(0, std::string(kPackage).size() - 7);
  const std::vector<std::string> files = DestFiles();
  ASSERT_EQ(files.size(), 2u) << view_.log;
  const std::string& kept = files[0] == kPackage ? files[1] : files[0];
  EXPECT_TRUE(kept.starts_with(stem + ".") && kept.ends_with(".tar.gz") && kept.size() == stem.size() + 16) << kept;
  EXPECT_NE(view_.log.find("Ошибка: не могу удалить файл " + input_.destinationFolder + kPackage + ": " +
                           kInUse + "; новый пакет сохранён рядом под именем " +
                           input_.destinationFolder + kept + "\r\n\r\n"),
            std::string::npos)
      << view_.log;
  EXPECT_EQ(ReadBytes(dest_ / kPackage), "old package");
  EXPECT_NO_THROW(ReadTarGz(dest_ / kept));
}

}  // namespace
}  // namespace kladr::test
