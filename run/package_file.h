// The package file: its name, the overwrite question, its creation with the
// run's first log line, and at the end log.txt and the completion.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/platform.h"
#include "package/write/wizard_package.h"
#include "run/run_context.h"
#include "run/update_moment.h"

namespace kladr {

// "zelvo-zkladr.update.<yyyy-mm-dd-hh-nn-ss>.tar.gz"
std::string PackageFileNameFor(double updateDateTime);

// Where the package goes: its path, and the file found there that the
// operator agreed to replace (none when there was no package).
struct PackageTarget {
  std::filesystem::path path;
  platform::FileIdentity replaceable;
};

// Names the package in the destination folder (UTF-8, as typed) and asks
// before an existing one is replaced; a package to be replaced is checked to
// be replaceable now, before any table is read. Returns nothing when the
// operator keeps the old package. Throws KladrError (kInput) "не могу удалить
// файл <path>: <reason>" when it cannot be replaced.
std::optional<PackageTarget> ChoosePackageTarget(const std::string& destinationFolder, const UpdateMoment& moment,
                                                 RunContext& run);

// Creates the package (under its temporary name) and logs the update moment.
void CreatePackage(const PackageTarget& target, const UpdateMoment& moment, WizardPackage& package,
                   RunContext& run);

// Stores the run's log as log.txt, completes the package under its final
// name and only then shows the log's held final lines. Throws KladrError
// (kInput) when another file took the name during the run (that file stays;
// the new package goes), or when the old package could not be replaced (it
// stays; the new one is kept beside it, and the message names both and the
// reason).
void CompletePackage(const PackageTarget& target, WizardPackage& package, RunContext& run);

}  // namespace kladr
