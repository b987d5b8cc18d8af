// A path as people paste it into a window's field: copied from a file manager
// or a terminal it may come with blanks around it, in quotes, or as a file://
// address. Both windows take the path out of such a text before any check.
#pragma once

#include <string>
#include <string_view>

namespace kladr {

enum class PathStyle { kPosix, kWindows };

// The path a pasted text means (UTF-8): surrounding blanks (also line breaks
// and no-break spaces) and one pair of surrounding quotes ("", '', «», “”) are
// dropped; a file:// address becomes the path it names, its %XX escapes
// decoded (on Windows "file:///C:/a%20b" is "C:\a b", "file://server/share"
// is "\\server\share"). Anything else is returned as it is, so a name that
// really begins or ends with a quote mark can still be typed in the middle.
std::string PathFromPastedText(std::string_view text, PathStyle style);

#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::kWindows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::kPosix;
#endif

}  // namespace kladr
