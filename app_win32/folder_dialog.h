// The system's folder picker (the common item dialog in folder mode).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace kladr::win32 {

// Shows the picker opening at `startFolder` (when it names a folder); the folder
// chosen, or nothing when the user cancelled. COM must be initialised.
std::optional<std::wstring> PickFolder(HWND owner, const std::wstring& startFolder);

}  // namespace kladr::win32
