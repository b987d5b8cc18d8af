/*
 * Runs one whole conversion inside a temporary root that holds source/ and dest/. Afterwards it
 * keeps what tests check: snapshots of source/ before and after the run, the outcome, the
 * observer's log, and the tar.gz entries when the run left a package. Data files are looked up
 * under kExampleRoot plus "source/" inside the package. The destructor gives the owner full rights
 * on every folder before deleting, so trees a test made read-only still get removed.
 * ExpectStoppedCleanly bundles the checks made after a stopped run.
 */
#include "tests/support/run_sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/platform.h"
#include "output/cp1251.h"
#include "tests/support/dbf_writer.h"

namespace kladr::test {

namespace fs = std::filesystem;

FolderContent ReadFolder(const fs::path& folder) {
  FolderContent content;
  // A missing folder gives empty content rather than an error.
  if (!fs::is_directory(folder)) return content;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    // Keys are UTF-8 relative paths. Folders get a trailing "/" and an empty value, so a folder
    // created by the run shows up as a difference.
    const std::string name = platform::PathToUtf8(fs::relative(e.path(), folder));
    if (e.is_directory()) content[name + "/"] = "";
    else content[name] = ReadBytes(e.path());
  }
  return content;
}

RunSandbox::RunSandbox() : root(MakeTempDir("kladr-run")) {
  source = root / "source";
  dest = root / "dest";
  fs::create_directory(source);
  fs::create_directory(dest);
  request.sourceFolder = platform::PathToUtf8(source);
  request.destinationFolder = platform::PathToUtf8(dest);
  // The fixed moment 2010-05-17 09:05:00 is the one encoded in kExampleRoot and kExamplePackage.
  request.year = 2010;
  request.month = 5;
  request.day = 17;
  request.hour = 9;
  request.minute = 5;
  request.second = 0;
}

RunSandbox::~RunSandbox() {
  std::error_code ec;
  // The error_code overloads keep the destructor from throwing. Owner rights are added to the root
  // and to every subfolder so remove_all can enter them and delete their entries.
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
  for (const auto& e : fs::recursive_directory_iterator(root, ec))
    if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root, ec);
}

RunOutcome RunSandbox::Run() {
  // Cleared first, so a run that leaves no package does not keep the previous run's entries.
  entries.clear();
  sourceBefore = ReadFolder(source);
  outcome = RunConversion(request, observer);
  sourceAfter = ReadFolder(source);
  // sourceAfter is taken before the package is read, so it reflects only what the run itself did.
  if (LeftPackage(outcome)) entries = ReadTarGz(PackagePath());
  return outcome;
}

std::vector<std::string> RunSandbox::DestFiles() const {
  std::vector<std::string> names;
  if (!fs::is_directory(dest)) return names;
  for (const auto& e : fs::directory_iterator(dest)) names.push_back(platform::PathToUtf8(e.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> RunSandbox::Messages() const {
  std::vector<std::string> messages;
  const std::string& log = observer.log;
  // Splits the log on the "\r\n\r\n" that ends each entry. For "A\r\n\r\nB\r\n\r\n": end=1 gives
  // "A" and pos becomes 5; end=6 gives "B" and pos becomes 10, the size, so the loop stops. Text
  // after the last separator becomes a final message.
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

std::vector<std::string> RunSandbox::DataFileNames() const {
  const std::string prefix = std::string(kExampleRoot) + "source/";
  std::vector<std::string> names;
  for (const TarEntry& e : entries)
    if (e.name.size() > prefix.size() && e.name.starts_with(prefix)) names.push_back(e.name.substr(prefix.size()));
  return names;
}

std::string RunSandbox::DataFile(const std::string& name) const {
  const TarEntry* entry = FindEntry(entries, std::string(kExampleRoot) + "source/" + name);
  if (!entry) {
    // ADD_FAILURE fails the test but lets it continue, and the caller gets an empty string.
    ADD_FAILURE() << "no data file " << name << " in the package";
    return {};
  }
  return entry->data;
}

bool RunSandbox::HasDataFile(const std::string& name) const {
  return FindEntry(entries, std::string(kExampleRoot) + "source/" + name) != nullptr;
}

void ExpectStoppedCleanly(const RunSandbox& sandbox, const std::vector<std::string>& destFiles) {
  EXPECT_EQ(sandbox.outcome, RunOutcome::kStopped);
  // The log must end with the separator, so the last message was written whole.
  EXPECT_TRUE(sandbox.observer.log.ends_with("\r\n\r\n")) << sandbox.observer.log;
  const std::vector<std::string> messages = sandbox.Messages();
  // ASSERT returns at once if there are no messages, which protects the back() call below.
  ASSERT_FALSE(messages.empty());
  EXPECT_TRUE(messages.back().starts_with("Ошибка: ")) << sandbox.observer.log;
  EXPECT_GT(sandbox.observer.errors, 0);
  EXPECT_EQ(sandbox.DestFiles(), destFiles);
  // The whole snapshots are compared, so both changed bytes and added or removed files or folders
  // fail the check.
  EXPECT_TRUE(sandbox.sourceAfter == sandbox.sourceBefore) << "the source folder changed";
}

std::string Cp1251(const std::string& utf8) { return Utf8ToWindows1251(utf8); }

}  // namespace kladr::test
