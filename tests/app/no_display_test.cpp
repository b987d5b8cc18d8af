// kladr-pack-gui started where there is no display to show it on: one line on
// standard error that says so and points to the command, and exit status 1.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/dbf_writer.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

// Runs the built GUI program as a child process with no usable display, once per environment, and
// checks its exit status and both output streams.
TEST(NoDisplay, TheWindowExitsWithOneClearLine) {
  const fs::path binary = fs::path(KLADR_BINARY_DIR) / "kladr-pack-gui";
  ASSERT_TRUE(fs::exists(binary)) << binary << " is not built";
  const fs::path scratch = MakeTempDir("kladr-no-display");
  // The first case unsets the platform override and both display variables; the second sets
  // DISPLAY to ":97", and the expected line names that display as unavailable.
  const struct {
    const char* environment;
    std::string line;
  } cases[] = {
      {"env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY",
       "kladr-pack-gui: нет дисплея (DISPLAY и WAYLAND_DISPLAY не заданы), окно открыть нельзя; команда kladr-pack "
       "работает без дисплея\n"},
      {"env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:97",
       "kladr-pack-gui: дисплей :97 недоступен, окно открыть нельзя; команда kladr-pack работает без дисплея\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment);
    // Paths are single-quoted for the shell, stdout and stderr go to files in the scratch folder,
    // and stdin comes from /dev/null so the program cannot wait on input.
    const std::string command = std::string(c.environment) + " '" + binary.string() + "' >'" +
                                (scratch / "out").string() + "' 2>'" + (scratch / "err").string() + "' </dev/null";
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, so a death by signal is rejected and its number printed
    // before the exit code is read.
    ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_EQ(ReadBytes(scratch / "err"), c.line);
    EXPECT_EQ(ReadBytes(scratch / "out"), "");
  }
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace kladr::test
