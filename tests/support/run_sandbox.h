// A whole conversion run on a fixture release in a temporary folder: the
// package read back by the independent archive reader, and what a run must
// not do checked afterwards (the source tables changed, a package or a part of
// one left behind).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run/run_conversion.h"
#include "tests/support/archive_reader.h"
#include "tests/support/recording_observer.h"
#include "tests/support/release_fixture.h"

namespace kladr::test {

inline constexpr const char* kExampleRoot = "zelvo/zkladr.update.2010-05-17-09-05-00/";
inline constexpr const char* kExamplePackage = "zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz";

// Everything under a folder: file bytes by relative path, folders as "name/".
using FolderContent = std::map<std::string, std::string>;
FolderContent ReadFolder(const std::filesystem::path& folder);

class RunSandbox {
 public:
  RunSandbox();  // empty source/ and dest/ in a fresh temporary folder
  ~RunSandbox();
  RunSandbox(const RunSandbox&) = delete;
  RunSandbox& operator=(const RunSandbox&) = delete;

  // Runs the conversion, remembering the source folder before and after; reads
  // the package back when the run completed.
  RunOutcome Run();
  RunOutcome Run(const ReleaseFixture& release) {
    release.Write(source);
    return Run();
  }

  std::filesystem::path PackagePath() const { return dest / kExamplePackage; }
  // Files in the destination folder (the package, and nothing left behind), sorted.
  std::vector<std::string> DestFiles() const;
  // The log's messages (each ends with an empty line), in order.
  std::vector<std::string> Messages() const;

  // Names of the entries under source/, in archive order.
  std::vector<std::string> DataFileNames() const;
  // Content of source/<name>; fails the test when there is none.
  std::string DataFile(const std::string& name) const;
  bool HasDataFile(const std::string& name) const;

  std::filesystem::path root, source, dest;
  RecordingObserver observer;
  RunRequest request;  // folders as above, moment 2010-05-17 09:05:00
  RunOutcome outcome = RunOutcome::kStopped;
  std::vector<TarEntry> entries;
  FolderContent sourceBefore, sourceAfter;
};

// A stopped run: the last message an error, the source as it was, and the
// destination holding exactly `destFiles`.
void ExpectStoppedCleanly(const RunSandbox& sandbox, const std::vector<std::string>& destFiles = {});

// UTF-8 to Windows-1251, for expected file contents.
std::string Cp1251(const std::string& utf8);

}  // namespace kladr::test
