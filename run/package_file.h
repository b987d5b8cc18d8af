// The package file: its name, the overwrite question, its creation with the
// run's first log line, and at the end log.txt and the completion.
#pragma once

#include <string>

#include "package/wizard_package.h"
#include "run/run_state.h"

namespace kladr {

enum class PackageOpening { kOpened, kDeclined, kFailed };

// "zelvo-zkladr.update.<yyyy-mm-dd-hh-nn-ss>.tar.gz"
std::string PackageFileNameFor(double updateDateTime);

// Names the package, asks before an existing one is replaced, creates it and
// logs the update moment. An existing package is replaced only when the new
// one is complete.
PackageOpening OpenPackage(RunState& state, WizardPackage& package);

// Stores log.txt and completes the package under its final name. False after
// logging that an existing package could not be replaced.
bool CompletePackage(RunState& state, WizardPackage& package);

}  // namespace kladr
