// The process's console set-up: arguments in UTF-8 and standard streams that
// pass bytes unchanged.
#pragma once

#include <string>
#include <vector>

namespace kladr::cli {

// The program's arguments in UTF-8, the program name first. Windows hands them
// over in UTF-16 whatever `argv` holds; elsewhere they are `argv` as it is.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Standard output and error pass bytes unchanged (no CR LF translation); a
// Windows console shows them as UTF-8 and understands the terminal's escapes.
void UseUtf8StandardStreams();

}  // namespace kladr::cli
