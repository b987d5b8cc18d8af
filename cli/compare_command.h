// kladr-pack --compare OLD NEW: what changed since the last package, as a command.
#pragma once

#include <cstdio>

#include "cli/cli_arguments.h"

namespace kladr::cli {

// Prints the comparison to `out` (text or CSV); in CSV the alarms go to
// `messages`, which also gets every error and, when it is a terminal, the
// progress. Returns 0 without alarms, 3 with at least one, 1 when a package
// cannot be read.
int RunCompare(const CompareArguments& arguments, std::FILE* out, std::FILE* messages, bool messagesIsTerminal);

}  // namespace kladr::cli
