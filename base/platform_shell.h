// What the Windows window asks of the system's shell. (The Qt window has its
// toolkit's own way.)
#pragma once

#include <filesystem>

namespace kladr::platform {

#ifdef _WIN32
// Opens the file's folder in Explorer with the file selected; false when
// Explorer could not be started.
bool ShowInFileManager(const std::filesystem::path& file);
#endif

}  // namespace kladr::platform
