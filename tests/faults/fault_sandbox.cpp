/*
 * Builds a fresh temporary root holding empty source and dest folders, then runs StartButtonClick
 * once through a RecordingView with a fixed input moment. Run snapshots the whole source folder
 * before and after the click, so a test can tell whether the run touched it; until Run is called
 * both snapshots stay empty and equal. Messages splits the recorded log on its blank-line
 * separators, and ExpectStoppedCleanly combines the outcome, log tail, colour, last view event,
 * dest listing and source snapshots into one check.
 */
#include "tests/faults/fault_sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/platform.h"
#include "tests/support/dbf_writer.h"

namespace kladr::test {

namespace fs = std::filesystem;

FolderContent ReadFolder(const fs::path& folder) {
  FolderContent content;
  if (!fs::is_directory(folder)) return content;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = platform::PathToUtf8(fs::relative(e.path(), folder));
    // Folders are stored with a trailing slash, so an empty folder still appears in the map and
    // cannot share a key with a file of the same name.
    if (e.is_directory()) content[name + "/"] = "";
    else content[name] = ReadBytes(e.path());
  }
  return content;
}

FaultSandbox::FaultSandbox() : root(MakeTempDir("kladr-faults")) {
  source = root / "source";
  dest = root / "dest";
  fs::create_directory(source);
  fs::create_directory(dest);
  input.sourceFolder = platform::PathToUtf8(source);
  input.destinationFolder = platform::PathToUtf8(dest);
  input.year = 2010;
  input.month = 5;
  input.day = 17;
  input.hour = 9;
  input.minute = 5;
}

FaultSandbox::~FaultSandbox() {
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(root, ec))
    if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root, ec);
}

RunOutcome FaultSandbox::Run() {
  sourceBefore = ReadFolder(source);
  outcome = StartButtonClick(view, input);
  sourceAfter = ReadFolder(source);
  return outcome;
}

std::vector<std::string> FaultSandbox::DestFiles() const {
  std::vector<std::string> names;
  if (!fs::is_directory(dest)) return names;
  for (const auto& e : fs::directory_iterator(dest)) names.push_back(platform::PathToUtf8(e.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> FaultSandbox::Messages() const {
  std::vector<std::string> messages;
  const std::string& log = view.log;
  // Each message ends in "\r\n\r\n": "A\r\n\r\nB\r\n\r\n" yields {"A", "B"} with pos ending at 10,
  // while text after the last separator is kept as a final message.
  for (size_t pos = 0; pos < log.size();) {
    const size_t end = log.find("\r\n\r\n", pos);
    if (end == std::string::npos) {
      messages.push_back(log.substr(pos));
      break;
    }
    messages.push_back(log.substr(pos, end - pos));
    pos = end + 4;
  }
  return messages;
}

void ExpectStoppedCleanly(const FaultSandbox& sandbox, const std::vector<std::string>& destFiles) {
  EXPECT_EQ(sandbox.outcome, RunOutcome::kStopped);
  EXPECT_TRUE(sandbox.view.log.ends_with("\r\n\r\n")) << sandbox.view.log;
  const std::vector<std::string> messages = sandbox.Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_TRUE(messages.back().starts_with("Ошибка: ")) << sandbox.view.log;
  EXPECT_EQ(sandbox.view.colour, LogColour::kLightRed);
  ASSERT_FALSE(sandbox.view.events.empty());
  EXPECT_EQ(sandbox.view.events.back(), "enable");
  EXPECT_EQ(sandbox.DestFiles(), destFiles);
  EXPECT_TRUE(sandbox.sourceAfter == sandbox.sourceBefore) << "the source folder changed";
}

}  // namespace kladr::test
