/*
 * Builds a fresh temporary root holding empty source and dest folders, runs one conversion through
 * StartButtonClick at a fixed moment, and reads the resulting .tar.gz back into entries. Run
 * clears entries first, so after a stopped or declined run every lookup finds nothing rather than
 * an earlier package. The data-file lookups all use paths under kExampleRoot plus "source/", whose
 * date matches the moment the constructor sets.
 */
#include "tests/run/run_sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/platform.h"
#include "output/cp1251.h"
#include "tests/support/dbf_writer.h"

namespace kladr::test {

namespace fs = std::filesystem;

// The moment set here is the one spelled in kExampleRoot and kExamplePackage, which PackagePath
// and the entry lookups rely on.
RunSandbox::RunSandbox() : root_(MakeTempDir("kladr-run")) {
  source = root_ / "source";
  dest = root_ / "dest";
  fs::create_directory(source);
  fs::create_directory(dest);
  input.sourceFolder = platform::PathToUtf8(source);
  input.destinationFolder = platform::PathToUtf8(dest);
  input.year = 2010;
  input.month = 5;
  input.day = 17;
  input.hour = 9;
  input.minute = 5;
  input.second = 0;
}

RunSandbox::~RunSandbox() {
  std::error_code ec;
  // Adding owner permissions first lets remove_all enter folders a test left locked, and the
  // error_code overloads keep a failing cleanup from throwing out of the destructor.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root_, ec);
}

RunOutcome RunSandbox::Run() {
  entries.clear();
  outcome = StartButtonClick(view, input);
  // Only the two completed outcomes have a package to read; any other outcome returns with entries
  // empty.
  const bool complete = outcome == RunOutcome::kCompleted || outcome == RunOutcome::kCompletedWithMismatch;
  if (complete) entries = ReadTarGz(PackagePath());
  return outcome;
}

std::vector<std::string> RunSandbox::DestFiles() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dest)) names.push_back(platform::PathToUtf8(e.path().filename()));
  // Sorted so that comparisons do not depend on directory iteration order.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> RunSandbox::DataFileNames() const {
  const std::string prefix = std::string(kExampleRoot) + "source/";
  std::vector<std::string> names;
  // The size check drops the entry named exactly by the prefix, so only files beneath source/ are
  // returned, with the prefix stripped.
  for (const TarEntry& e : entries)
    if (e.name.size() > prefix.size() && e.name.starts_with(prefix)) names.push_back(e.name.substr(prefix.size()));
  return names;
}

std::string RunSandbox::DataFile(const std::string& name) const {
  const TarEntry* entry = FindEntry(entries, std::string(kExampleRoot) + "source/" + name);
  // A missing file records a non-fatal failure and returns empty content, so the test carries on
  // and reports later mismatches too.
  if (!entry) {
    ADD_FAILURE() << "no data file " << name << " in the package";
    return {};
  }
  return entry->data;
}

bool RunSandbox::HasDataFile(const std::string& name) const {
  return FindEntry(entries, std::string(kExampleRoot) + "source/" + name) != nullptr;
}

std::string Cp1251(const std::string& utf8) { return Utf8ToWindows1251(utf8); }

}  // namespace kladr::test
