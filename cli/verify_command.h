// kladr-pack --verify PACKAGE: the package check as a command.
#pragma once

#include <cstdio>
#include <string>

namespace kladr::cli {

// Prints one line per problem and the summary line to `out`; the progress to
// `progress` when it is a terminal. Returns 0 when the package is intact, 1 otherwise.
int RunVerify(const std::string& packagePath, std::FILE* out, std::FILE* progress, bool progressIsTerminal);

}  // namespace kladr::cli
