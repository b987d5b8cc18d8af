// The package file: its name, the overwrite question, its creation with the
// run's first log line, and at the end log.txt and the completion.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "package/wizard_package.h"
#include "run/run_context.h"
#include "run/update_moment.h"

namespace kladr {

// "zelvo-zkladr.update.<yyyy-mm-dd-hh-nn-ss>.tar.gz"
std::string PackageFileNameFor(double updateDateTime);

// Names the package in the destination folder (UTF-8, as typed), asks before
// an existing one is replaced, creates it and logs the update moment. Returns
// the package's path, or nothing when the operator keeps the old package. An
// existing package is replaced only when the new one is complete.
std::optional<std::filesystem::path> OpenPackage(const std::string& destinationFolder, const UpdateMoment& moment,
                                                 WizardPackage& package, RunContext& run);

// Stores the run's log as log.txt and completes the package under its final
// name. Throws KladrError (kInput) "не могу удалить файл ..." when an existing
// package could not be replaced.
void CompletePackage(const std::filesystem::path& packagePath, WizardPackage& package, RunContext& run);

}  // namespace kladr
