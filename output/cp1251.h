// UTF-8 to Windows-1251 by the standard mapping (and back); characters the code page lacks
// are dropped, with no replacement and no error.
#pragma once

#include <string>
#include <string_view>

namespace kladr {

std::string Utf8ToWindows1251(std::string_view utf8);
// Appends the converted text to out; utf8 must not point into out.
void AppendUtf8AsWindows1251(std::string_view utf8, std::string& out);
// Converts the UTF-8 tail of text, from byte `from` on, where it stands.
void ConvertToWindows1251InPlace(std::string& text, size_t from);
// Windows-1251 back to UTF-8, for showing texts read from a package; the one
// byte without a character (0x98) is dropped.
std::string Windows1251ToUtf8(std::string_view bytes);

}  // namespace kladr
