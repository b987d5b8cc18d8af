// Faults on the output side: a destination that is not a folder, cannot be
// written or vanishes, a package that cannot be created, writes that fail in
// the middle of the run. Each ends as an error in the log, never as success,
// with no package or part of one left and an older package kept unless a
// complete new one replaced it.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "base/platform.h"
#include "base/platform_errors.h"
#include "package/check/package_check.h"
#include "tests/support/run_sandbox.h"
#include "tests/support/example_release.h"
#include "tests/support/dbf_writer.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

const char* kOldPackage = "old package";

// "Ошибка: <what> "<the package>": <reason>", one message: the package is
// named as the operator knows it, never by its temporary ".part" name.
bool IsMessageOnPackage(const std::string& log, const std::string& what, const std::string& reason,
                        const RunSandbox& sandbox) {
  return log == "Ошибка: " + what + " \"" + platform::PathToUtf8(sandbox.PackagePath()) + "\": " + reason + "\r\n\r\n";
}

[[maybe_unused]] bool IsCannotCreate(const std::string& log, const RunSandbox& sandbox, int errorNumber) {
  return IsMessageOnPackage(log, "не удалось создать файл", platform::ErrorText(errorNumber), sandbox);
}

TEST(DestinationFault, AFolderThatIsMissingOrAFileIsNamedAndLeftAsItIs) {
  const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> cases = {
      {"missing", [](const fs::path& dest) { fs::remove(dest); }},
      {"a file",
       [](const fs::path& dest) {
         fs::remove(dest);
         WriteBytes(dest, "not a folder");
       }},
  };
  for (const auto& [what, make] : cases) {
    SCOPED_TRACE(what);
    RunSandbox sandbox;
    ExampleRelease().Write(sandbox.source);
    make(sandbox.dest);
    const bool wasFile = fs::exists(sandbox.dest);
    sandbox.Run();
    EXPECT_EQ(sandbox.observer.log, "Ошибка: папка назначения не найдена\r\nпуть: " +
                                        platform::PathToUtf8(sandbox.dest) +
                                        (wasFile ? " - это файл, а не папка" : "") + "\r\n\r\n");
    ExpectStoppedCleanly(sandbox);
    if (wasFile) {
      EXPECT_EQ(ReadBytes(sandbox.dest), "not a folder");
    } else {
      EXPECT_FALSE(fs::exists(sandbox.dest));
    }
  }
}

// Another run's package takes the name while this run writes: it is never
// replaced unless it is the very file the operator agreed to replace.
TEST(DestinationFault, APackageAppearingDuringTheRun) {
  enum class Change { kAppears, kOldReplacedByAnother, kOldRemoved, kNone };
  struct Case {
    const char* what;
    bool oldPackage;  // there at the start, and the overwrite agreed
    Change change;    // while the region list is built
    bool completes;
  };
  const Case cases[] = {
      {"a package appears", false, Change::kAppears, false},
      {"the old package is replaced by another one", true, Change::kOldReplacedByAnother, false},
      {"the old package is removed", true, Change::kOldRemoved, true},
      {"the old package stays", true, Change::kNone, true},
  };
  const char* kOtherPackage = "another run's package";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunSandbox sandbox;
    ExampleRelease().Write(sandbox.source);
    if (c.oldPackage) {
      WriteBytes(sandbox.PackagePath(), kOldPackage);
      sandbox.observer.answerYes = true;
    }
    sandbox.observer.onAction = [&](std::string_view action) {
      if (action != "Создание списка регионов") return;
      if (c.change == Change::kAppears) WriteBytes(sandbox.PackagePath(), kOtherPackage);
      if (c.change == Change::kOldReplacedByAnother) {
        WriteBytes(sandbox.root / "other", kOtherPackage);
        fs::rename(sandbox.root / "other", sandbox.PackagePath());
      }
      if (c.change == Change::kOldRemoved) fs::remove(sandbox.PackagePath());
    };
    const RunOutcome outcome = sandbox.Run();
    if (c.completes) {
      EXPECT_EQ(outcome, RunOutcome::kCompleted) << sandbox.observer.log;
      EXPECT_FALSE(sandbox.entries.empty());
      EXPECT_TRUE(CheckPackage(sandbox.PackagePath()).Intact());
      EXPECT_EQ(sandbox.DestFiles(), std::vector<std::string>{kExamplePackage});
      continue;
    }
    EXPECT_EQ(outcome, RunOutcome::kStopped);
    EXPECT_EQ(sandbox.Messages().back(), "Ошибка: файл " + platform::PathToUtf8(sandbox.PackagePath()) +
                                             " уже существует в папке назначения: он появился во время работы и "
                                             "оставлен без изменений, новый пакет не сохранён");
    ExpectStoppedCleanly(sandbox, {kExamplePackage});
    EXPECT_EQ(ReadBytes(sandbox.PackagePath()), kOtherPackage);
  }
}

#ifndef _WIN32

// Runs `body` in a forked child (a death test) and expects it to end well; the
// child reports its own expectation failures through its exit status.
void ExpectInChild(const std::function<void()>& body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        body();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

bool BecomeNobody() { return setgid(65534) == 0 && setuid(65534) == 0; }

// Tried in a child of its own: a container may deny the change of user.
bool CanBecomeNobody() {
  const pid_t child = fork();
  if (child == 0) std::_Exit(BecomeNobody() ? 0 : 1);
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Without a package the new one cannot be created; an old one cannot be
// replaced, which is found before the conversion and named with the reason.
TEST(DestinationFault, ReadOnlyFolder) {
  for (const bool oldPackage : {false, true}) {
    SCOPED_TRACE(oldPackage ? "with an old package" : "without a package");
    RunSandbox sandbox;
    ExampleRelease().Write(sandbox.source);
    if (oldPackage) {
      WriteBytes(sandbox.PackagePath(), kOldPackage);
      sandbox.observer.answerYes = true;
    }
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(sandbox.dest, readOnly);
    const auto runAndCheck = [&] {
      sandbox.Run();
      if (oldPackage) {
        EXPECT_EQ(sandbox.observer.log, "Ошибка: не могу удалить файл " +
                                            platform::PathToUtf8(sandbox.PackagePath()) +
                                            ": доступ запрещён\r\n\r\n");
        ExpectStoppedCleanly(sandbox, {kExamplePackage});
        EXPECT_EQ(ReadBytes(sandbox.PackagePath()), kOldPackage);
      } else {
        EXPECT_TRUE(IsCannotCreate(sandbox.observer.log, sandbox, EACCES)) << sandbox.observer.log;
        ExpectStoppedCleanly(sandbox);
      }
    };
    if (geteuid() != 0) {
      runAndCheck();
      continue;
    }
    // Permission bits do not stop the superuser: the run goes as nobody, who
    // may read the release (whatever the umask) but not write into the folder.
    const auto readable = readOnly | fs::perms::owner_write;
    fs::permissions(sandbox.root, readable);
    fs::permissions(sandbox.source, readable);
    for (const auto& e : fs::directory_iterator(sandbox.source))
      fs::permissions(e.path(), fs::perms::others_read | fs::perms::group_read, fs::perm_options::add);
    if (oldPackage) fs::permissions(sandbox.PackagePath(), fs::perms::others_read, fs::perm_options::add);
    if (!CanBecomeNobody()) GTEST_SKIP() << "running as root without the right to become nobody";
    ExpectInChild([&] {
      if (!BecomeNobody()) std::_Exit(2);
      runAndCheck();
    });
  }
}

// The source side of the same: a folder that cannot be read gives the system's
// reason once, in place of five missing tables; one that may be entered but
// not listed still gives its tables by their standard names.
TEST(SourceFault, AFolderThatCannotBeListed) {
  const struct {
    const char* what;
    fs::perms perms;
    bool completes;
  } cases[] = {
      {"no rights at all", fs::perms::none, false},
      {"entered but not listed", fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec, true},
  };
  if (geteuid() == 0 && !CanBecomeNobody()) GTEST_SKIP() << "running as root without the right to become nobody";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunSandbox sandbox;
    ExampleRelease().Write(sandbox.source);
    // Everything but the source folder itself is open to the user who runs it.
    for (const auto& e : fs::directory_iterator(sandbox.source))
      fs::permissions(e.path(), fs::perms::others_read | fs::perms::group_read, fs::perm_options::add);
    fs::permissions(sandbox.root, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    fs::permissions(sandbox.dest, fs::perms::all);
    fs::permissions(sandbox.source, c.perms);
    const auto runAndCheck = [&] {
      // Not through sandbox.Run(), which reads the source folder itself.
      const RunOutcome outcome = RunConversion(sandbox.request, sandbox.observer);
      if (c.completes) {
        EXPECT_EQ(outcome, RunOutcome::kCompleted) << sandbox.observer.log;
        return;
      }
      EXPECT_EQ(outcome, RunOutcome::kStopped);
      EXPECT_EQ(sandbox.observer.log, "Ошибка: папка с исходными файлами не читается: " + platform::ErrorText(EACCES) +
                                          "\r\nпуть: " + platform::PathToUtf8(sandbox.source) + "\r\n\r\n");
      EXPECT_TRUE(sandbox.DestFiles().empty());
    };
    if (geteuid() != 0) {
      runAndCheck();
    } else {
      ExpectInChild([&] {
        if (!BecomeNobody()) std::_Exit(2);
        runAndCheck();
      });
    }
    fs::permissions(sandbox.source, fs::perms::owner_all);
  }
}

// The package file may grow to `limit` bytes only; writes beyond fail with
// EFBIG (the signal that would end the process instead is ignored).
void RunWithFileSizeLimit(RunSandbox& sandbox, rlim_t limit) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit rl{limit, limit};
  if (setrlimit(RLIMIT_FSIZE, &rl) != 0) {
    std::fputs("setrlimit failed\n", stderr);
    std::_Exit(2);
  }
  sandbox.Run();
}

uintmax_t CompletePackageSize() {
  RunSandbox sandbox;
  ExampleRelease().Write(sandbox.source);
  EXPECT_EQ(sandbox.Run(), RunOutcome::kCompleted) << sandbox.observer.log;
  return fs::file_size(sandbox.PackagePath());
}

TEST(OutputWriteFault, AFailingWriteAnywhereStopsTheRunAndRemovesThePart) {
  const uintmax_t size = CompletePackageSize();
  ASSERT_GT(size, 1024u);
  // In the gzip header, in the wizard or the data entries, and at the
  // completion (the last piece of compressed data goes out when it finishes).
  const struct {
    const char* what;
    rlim_t limit;
  } cases[] = {{"gzip header", 4}, {"middle", size / 2}, {"completion", size - 40}};
  for (const auto& c : cases) {
    for (const bool oldPackage : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (oldPackage ? ", with an old package" : ""));
      RunSandbox sandbox;
      ExampleRelease().Write(sandbox.source);
      if (oldPackage) {
        WriteBytes(sandbox.PackagePath(), kOldPackage);
        sandbox.observer.answerYes = true;
      }
      ExpectInChild([&] {
        RunWithFileSizeLimit(sandbox, c.limit);
        const std::vector<std::string> messages = sandbox.Messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_TRUE(IsMessageOnPackage(messages.back() + "\r\n\r\n", "не удалось записать файл",
                                       platform::ErrorText(EFBIG), sandbox))
            << sandbox.observer.log;
        // Not even at the completion does a final line stand above the error.
        EXPECT_EQ(sandbox.observer.log.find("Время выполнения: "), std::string::npos) << sandbox.observer.log;
        EXPECT_EQ(sandbox.observer.log.find("Все действия выполнены."), std::string::npos) << sandbox.observer.log;
        ExpectStoppedCleanly(sandbox, oldPackage ? std::vector<std::string>{kExamplePackage}
                                                 : std::vector<std::string>{});
        if (oldPackage) {
          EXPECT_EQ(ReadBytes(sandbox.PackagePath()), kOldPackage);
        }
      });
    }
  }
}

// The destination folder is taken away while the package is being written:
// the finished package cannot take its name, and the run says so.
TEST(OutputWriteFault, DestinationThatVanishesDuringTheRun) {
  const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> cases = {
      {"removed", [](const fs::path& dest) { fs::remove_all(dest); }},
      {"replaced by a file",
       [](const fs::path& dest) {
         fs::remove_all(dest);
         WriteBytes(dest, "not a folder");
       }},
      {"removed and made anew",
       [](const fs::path& dest) {
         fs::remove_all(dest);
         fs::create_directory(dest);
       }},
  };
  for (const auto& [what, change] : cases) {
    SCOPED_TRACE(what);
    RunSandbox sandbox;
    ExampleRelease().Write(sandbox.source);
    sandbox.observer.onAction = [&, change = change](std::string_view action) {
      if (action == "Создание списка регионов") change(sandbox.dest);
    };
    sandbox.Run();
    const std::vector<std::string> messages = sandbox.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.back().starts_with("Ошибка: не удалось переименовать файл \"")) << sandbox.observer.log;
    EXPECT_NE(messages.back().find(kExamplePackage), std::string::npos) << messages.back();
    ExpectStoppedCleanly(sandbox);
    if (fs::is_regular_file(sandbox.dest)) {
      EXPECT_EQ(ReadBytes(sandbox.dest), "not a folder");
    }
    if (std::string(what) == "removed") {
      EXPECT_FALSE(fs::exists(sandbox.dest));
    }
  }
}

#endif  // !_WIN32

}  // namespace
}  // namespace kladr::test
