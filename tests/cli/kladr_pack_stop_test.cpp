// kladr-pack stopped from outside, and two runs for one package at once. A
// signal ends the run at its next breath with one log line, nothing left
// behind and the status 128 + the signal; a closed standard output does not
// stop it; of two runs for one name, a run that exits 0 leaves a package that
// the check accepts, and without --overwrite no package is ever replaced.
//
// A run is held at a chosen moment through its standard output: a pipe of one
// page, filled beforehand but for the bytes of the log messages that come
// before that moment, so that the next message waits until the test reads.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "package/check/package_check.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/example_release.h"
#include "tests/support/program_run.h"
#include "tests/support/release_archive.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kPackage = "zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz";
const std::string kInterrupted = "Ошибка: работа прервана\n\n";

// Waits for a state the program holds once it reaches it (its output pipe
// full, its .part file there); the bound only ends a test whose program
// never gets there, and is far beyond what a loaded machine takes.
bool WaitUntil(const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + 2min;
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// One kladr-pack with its standard output into a pipe of its own.
class PipedRun {
 public:
  static constexpr size_t kFree = static_cast<size_t>(-1);

  // `room`: bytes the run may write before its output waits (kFree: no wait).
  PipedRun(const std::vector<std::string>& args, const fs::path& tmp, size_t room = kFree) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    read_ = fds[0];
    const int capacity = fcntl(fds[1], F_SETPIPE_SZ, 4096);
    if (capacity < 0) throw std::runtime_error("F_SETPIPE_SZ");
    capacity_ = static_cast<size_t>(capacity);
    if (room != kFree) {
      filler_ = capacity_ - std::min(room, capacity_);
      const std::string filler(filler_, 'x');
      if (write(fds[1], filler.data(), filler.size()) != static_cast<ssize_t>(filler.size()))
        throw std::runtime_error("filler");
    }
    std::vector<std::string> argv = {KladrPackBinary().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string tmpdir = "TMPDIR=" + tmp.string();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDERR_FILENO);
      putenv(const_cast<char*>(tmpdir.c_str()));
      std::vector<char*> list;
      for (std::string& a : argv) list.push_back(a.data());
      list.push_back(nullptr);
      execv(list[0], list.data());
      _exit(127);
    }
    close(fds[1]);
  }
  ~PipedRun() {
    if (read_ >= 0) close(read_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // True once the pipe is full: the run waits in its next message, or is
  // about to.
  bool Full() const {
    int queued = 0;
    return ioctl(read_, FIONREAD, &queued) == 0 && static_cast<size_t>(queued) >= capacity_;
  }
  void Signal(int signal) const { kill(pid_, signal); }
  // Nobody reads any more: the run's next message meets a closed pipe.
  void CloseOutput() {
    close(read_);
    read_ = -1;
  }

  // Reads the output to its end and waits: the exit status, or -1 for a run
  // ended by a signal. out() is what the run printed.
  int Finish() {
    std::string all = Drain();
    out_ = all.substr(std::min(filler_, all.size()));
    int status = 0;
    if (!reaped_) waitpid(pid_, &status, 0);
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& out() const { return out_; }

  // Waits for the end without reading the output first: the exit status,
  // -1 for a run ended by a signal, -2 for one that never ended. out() is
  // then what the pipe held.
  int EndWithoutReading() {
    int status = 0;
    if (!WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) return -2;
    reaped_ = true;
    Finish();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::string Drain() {
    std::string all;
    char buffer[4096];
    for (ssize_t n; read_ >= 0 && (n = read(read_, buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      all.append(buffer, static_cast<size_t>(n));
    }
    return all;
  }

 private:
  pid_t pid_ = -1;
  int read_ = -1;
  size_t capacity_ = 0, filler_ = 0;
  bool reaped_ = false;
  std::string out_;
};

// The printed log's messages, each with the empty line that follows it.
std::vector<std::string> Messages(const std::string& out) {
  std::vector<std::string> messages;
  for (size_t pos = 0; pos < out.size();) {
    const size_t end = out.find("\n\n", pos);
    const size_t next = end == std::string::npos ? out.size() : end + 2;
    messages.push_back(out.substr(pos, next - pos));
    pos = next;
  }
  return messages;
}

class KladrPackStop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(KladrPackBinary())) << KladrPackBinary() << " is not built";
    root_ = MakeTempDir("kladr-cli-stop");
    source_ = root_ / "source";
    dest_ = root_ / "dest";
    tmp_ = root_ / "tmp";
    for (const fs::path& p : {source_, dest_, tmp_}) fs::create_directory(p);
    ExampleRelease().Write(source_);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::vector<std::string> Args(const std::string& source, bool overwrite) const {
    std::vector<std::string> args = {"--source", source, "--dest", dest_.string(), "--moment", "2010-05-17 09:05:00"};
    if (overwrite) args.push_back("--overwrite");
    return args;
  }
  std::vector<std::string> Files(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The bytes printed before the package is created: the answer to the
  // overwrite question when there is an old package.
  size_t RoomBeforePackage() const {
    if (!fs::exists(dest_ / kPackage)) return 0;
    return std::string("Предупреждение: Файл " + kPackage +
                       " уже существует в папке назначения. Перезаписать? Да (--overwrite)\n")
        .size();
  }
  bool PartExists() const {
    for (const std::string& name : Files(dest_))
      if (name.ends_with(".part")) return true;
    return false;
  }
  // The package is there, alone, and the check accepts it.
  void ExpectOnePackageThatChecks() const {
    EXPECT_EQ(Files(dest_), std::vector<std::string>{kPackage});
    const PackageCheckReport report = CheckPackage(dest_ / kPackage);
    EXPECT_TRUE(report.Intact()) << (report.problems.empty() ? "" : report.problems.front());
  }

  fs::path root_, source_, dest_, tmp_;
};

TEST_F(KladrPackStop, ASignalStopsTheRunAndLeavesNothing) {
  // The moments, by the messages of a whole run from the folder.
  PipedRun whole(Args(source_.string(), false), tmp_);
  ASSERT_EQ(whole.Finish(), 0) << whole.out();
  const std::vector<std::string> messages = Messages(whole.out());
  fs::remove(dest_ / kPackage);
  const auto controlValues = std::find_if(messages.begin(), messages.end(), [](const std::string& m) {
    return m.starts_with("Контрольные значения:");
  });
  ASSERT_NE(controlValues, messages.end());
  struct Moment {
    const char* name;
    size_t room;  // the bytes of the messages before it
  };
  // The final lines, from the control values on, are printed only once the
  // package is stored: the last moment with the package unfinished is the
  // message before them, the last data file's.
  ASSERT_NE(controlValues, messages.begin());
  const auto lastDataFile = controlValues - 1;
  size_t beforeLastDataFile = 0;
  for (auto m = messages.begin(); m != lastDataFile; ++m) beforeLastDataFile += m->size();
  const Moment moments[] = {{"the package just created", 0}, {"the last data file's message", beforeLastDataFile}};

  std::vector<std::pair<std::string, std::string>> sources = {{"a folder", source_.string()}};
#ifdef KLADR_HAVE_LIBARCHIVE
  const fs::path zip = root_ / "BASE.zip";
  ASSERT_TRUE(WriteZip(zip, TableMembers(source_, "")));
  sources.emplace_back("an archive", zip.string());
#endif
  for (const auto& [sourceName, source] : sources) {
    for (const Moment& moment : moments) {
      for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sourceName + ", " + moment.name + ", signal " + std::to_string(signal));
        PipedRun run(Args(source, false), tmp_, moment.room);
        ASSERT_TRUE(WaitUntil([&] { return run.Full() && PartExists(); }));
        run.Signal(signal);
        EXPECT_EQ(run.Finish(), 128 + signal) << run.out();
        EXPECT_TRUE(run.out().ends_with(kInterrupted)) << run.out();
        EXPECT_EQ(run.out().find(kInterrupted), run.out().size() - kInterrupted.size()) << run.out();
        EXPECT_TRUE(Files(dest_).empty());
        EXPECT_TRUE(Files(tmp_).empty()) << "unpacked tables left";
      }
    }
  }
}

// A run stuck in a system call (its output, which nobody reads, cannot take
// its next message) cannot stop at a breath: the stop, or a second one at
// once, ends the process all the same, removes the package's part file and
// the unpacked tables and still prints the log's last line where the output
// takes it without waiting. The pipe keeps room for that line only, less
// than the message the run waits with.
TEST_F(KladrPackStop, AStopEndsARunStuckInASystemCall) {
  std::vector<std::pair<std::string, std::string>> sources = {{"a folder", source_.string()}};
#ifdef KLADR_HAVE_LIBARCHIVE
  const fs::path zip = root_ / "BASE.zip";
  ASSERT_TRUE(WriteZip(zip, TableMembers(source_, "")));
  sources.emplace_back("an archive", zip.string());
#endif
  // A second request of the same signal while the first is still pending
  // would be one: the second is another signal, and the status is 128 + the
  // one taken first.
  const std::vector<std::vector<int>> requests = {{SIGINT}, {SIGTERM}, {SIGHUP}, {SIGTERM, SIGINT}, {SIGINT, SIGHUP}};
  for (const auto& [sourceName, source] : sources) {
    for (const std::vector<int>& signals : requests) {
      SCOPED_TRACE(sourceName + ", signals " + std::to_string(signals.front()) +
                   (signals.size() > 1 ? " and " + std::to_string(signals.back()) : ""));
      PipedRun run(Args(source, false), tmp_, kInterrupted.size());
      ASSERT_TRUE(WaitUntil([&] { return PartExists(); }));
      for (const int signal : signals) run.Signal(signal);
      const int status = run.EndWithoutReading();
      EXPECT_TRUE(std::any_of(signals.begin(), signals.end(), [&](int signal) { return status == 128 + signal; }))
          << status << run.out();
      EXPECT_EQ(run.out(), kInterrupted);
      EXPECT_TRUE(Files(dest_).empty());
      EXPECT_TRUE(Files(tmp_).empty()) << "unpacked tables left";
    }
  }
}

// A closed standard output (kladr-pack | head) stops the printed log, not
// the run.
TEST_F(KladrPackStop, AClosedOutputDoesNotStopTheRun) {
  for (const bool midRun : {false, true}) {
    SCOPED_TRACE(midRun ? "closed during the run" : "closed from the start");
    fs::remove(dest_ / kPackage);
    PipedRun run(Args(source_.string(), false), tmp_, midRun ? 0 : PipedRun::kFree);
    if (midRun) {
      ASSERT_TRUE(WaitUntil([&] { return run.Full() && PartExists(); }));
    }
    run.CloseOutput();
    EXPECT_EQ(run.Finish(), 0);
    ExpectOnePackageThatChecks();
    EXPECT_TRUE(Files(tmp_).empty());
  }
}

// Two runs for one package: started together, or the second while the first
// writes; with an old package and --overwrite, or without either.
TEST_F(KladrPackStop, TwoRunsForOnePackage) {
  const std::string kOld = "old package";
  struct Case {
    const char* name;
    bool overwrite;     // both runs; an old package is there at the start
    bool secondMidRun;  // started while the first waits with its package half written
  };
  const Case cases[] = {
      {"together", false, false},
      {"together, --overwrite", true, false},
      {"the second during the first", false, true},
      {"the second during the first, --overwrite", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dest_);
    fs::create_directory(dest_);
    if (c.overwrite) WriteBytes(dest_ / kPackage, kOld);
    PipedRun first(Args(source_.string(), c.overwrite), tmp_, c.secondMidRun ? RoomBeforePackage() : PipedRun::kFree);
    if (c.secondMidRun) {
      ASSERT_TRUE(WaitUntil([&] { return first.Full() && PartExists(); }));
    }
    PipedRun second(Args(source_.string(), c.overwrite), tmp_);
    std::string secondsPackage;
    int secondStatus = -1;
    if (c.secondMidRun) {
      // The second finishes while the first still waits: its package stands.
      secondStatus = second.Finish();
      EXPECT_EQ(secondStatus, 0) << second.out();
      secondsPackage = ReadBytes(dest_ / kPackage);
    }
    const int firstStatus = first.Finish();
    if (!c.secondMidRun) secondStatus = second.Finish();
    // Each run completes or ends with an error; at least one completes.
    for (const PipedRun* run : {&first, &second}) {
      const int status = run == &first ? firstStatus : secondStatus;
      EXPECT_TRUE(status == 0 || status == 1) << status << run->out();
    }
    EXPECT_TRUE(firstStatus == 0 || secondStatus == 0);
    if (!c.overwrite) {
      // Without --overwrite, never both: the other one's package is never replaced.
      EXPECT_NE(firstStatus, secondStatus) << first.out() << second.out();
    }
    if (c.secondMidRun) {
      // The first found the second's package under the name and left it.
      EXPECT_EQ(firstStatus, 1);
      EXPECT_NE(first.out().find("уже существует в папке назначения: он появился во время работы и оставлен без "
                                 "изменений, новый пакет не сохранён"),
                std::string::npos)
          << first.out();
      EXPECT_EQ(ReadBytes(dest_ / kPackage), secondsPackage);
    }
    EXPECT_NE(ReadBytes(dest_ / kPackage), kOld);
    ExpectOnePackageThatChecks();
  }
}

}  // namespace
}  // namespace kladr::test
#endif  // !_WIN32
