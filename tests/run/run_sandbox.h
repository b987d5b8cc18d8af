// A whole conversion run on a fixture release in a temporary folder, with the
// package read back by the independent archive reader.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "run/run_driver.h"
#include "tests/run/recording_view.h"
#include "tests/support/archive_reader.h"
#include "tests/support/release_fixture.h"

namespace kladr::test {

inline constexpr const char* kExampleRoot = "zelvo/zkladr.update.2010-05-17-09-05-00/";
inline constexpr const char* kExamplePackage = "zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz";

class RunSandbox {
 public:
  RunSandbox();
  ~RunSandbox();
  RunSandbox(const RunSandbox&) = delete;
  RunSandbox& operator=(const RunSandbox&) = delete;

  std::filesystem::path source, dest;
  RecordingView view;
  RunInput input;  // folders set to source and dest, moment 2010-05-17 09:05:00
  RunOutcome outcome = RunOutcome::kStopped;

  // Runs StartButtonClick; reads the package back when the run completed.
  RunOutcome Run();
  RunOutcome Run(const ReleaseFixture& release) {
    release.Write(source);
    return Run();
  }

  std::filesystem::path PackagePath() const { return dest / kExamplePackage; }
  // Files in the destination folder (the package, and nothing left behind).
  std::vector<std::string> DestFiles() const;

  std::vector<TarEntry> entries;
  // Names of the entries under source/, in archive order.
  std::vector<std::string> DataFileNames() const;
  // Content of source/<name>; fails the test when there is none.
  std::string DataFile(const std::string& name) const;
  bool HasDataFile(const std::string& name) const;

 private:
  std::filesystem::path root_;
};

// UTF-8 to Windows-1251, for expected file contents.
std::string Cp1251(const std::string& utf8);

}  // namespace kladr::test
