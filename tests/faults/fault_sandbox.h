// A whole run on a release that a test has bent, with everything a run must
// not do checked afterwards: the source tables changed, a package or a part of
// one left behind, the controls left disabled.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run/run_driver.h"
#include "tests/run/recording_view.h"
#include "tests/support/archive_reader.h"

namespace kladr::test {

inline constexpr const char* kFaultPackage = "zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz";
inline constexpr const char* kFaultRoot = "zelvo/zkladr.update.2010-05-17-09-05-00/";

// Everything under a folder: file bytes by relative path, folders as "name/".
using FolderContent = std::map<std::string, std::string>;
FolderContent ReadFolder(const std::filesystem::path& folder);

class FaultSandbox {
 public:
  FaultSandbox();  // empty source/ and dest/ in a fresh temporary folder
  ~FaultSandbox();
  FaultSandbox(const FaultSandbox&) = delete;
  FaultSandbox& operator=(const FaultSandbox&) = delete;

  // Runs StartButtonClick, remembering the source folder before and after.
  RunOutcome Run();

  std::filesystem::path PackagePath() const { return dest / kFaultPackage; }
  std::vector<std::string> DestFiles() const;  // names in dest/, sorted
  // The log's messages (each ends with an empty line), in order.
  std::vector<std::string> Messages() const;

  std::filesystem::path root, source, dest;
  RecordingView view;
  RunInput input;  // folders as above, moment 2010-05-17 09:05:00
  RunOutcome outcome = RunOutcome::kStopped;
  FolderContent sourceBefore, sourceAfter;
};

// A stopped run: the last message an error, the window idle and red again, the
// source as it was, and the destination holding exactly `destFiles`.
void ExpectStoppedCleanly(const FaultSandbox& sandbox, const std::vector<std::string>& destFiles = {});

}  // namespace kladr::test
