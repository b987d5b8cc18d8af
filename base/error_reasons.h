// Why a file operation failed, in the operator's words: the common reasons have
// one Russian text on every system, whatever language the system speaks.
#pragma once

#include <string>

namespace kladr::platform {

// The Russian text for a common error number (errno): no room, no access, no
// such file, a read-only drive and the like; empty for the rest, which keep
// the system's own text.
std::string CommonReason(int errorNumber);

}  // namespace kladr::platform
