// UTF-8 (the core's texts) and UTF-16 (the Windows API's texts).
#pragma once

#include <string>
#include <string_view>

namespace kladr::win32 {

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace kladr::win32
