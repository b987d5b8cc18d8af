// The system's pickers (the common item dialog): a folder, or the release's
// archive.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace kladr::win32 {

// Shows the picker opening at `startFolder` (when it names a folder); the folder
// chosen, or nothing when the user cancelled. COM must be initialised.
std::optional<std::wstring> PickFolder(HWND owner, const std::wstring& startFolder);

// Shows the file picker for a release's archive (7z, zip, rar; any file on
// request), titled "Архив выпуска КЛАДР", opening in the folder `startText`
// names or the one holding the file it names; the file chosen, or nothing when
// the user cancelled. COM must be initialised.
std::optional<std::wstring> PickArchive(HWND owner, const std::wstring& startText);

}  // namespace kladr::win32
