// CP866 (IBM 866, DOS Cyrillic) to UTF-8: one table entry per byte 0x80-0xFF.
#pragma once

#include <string>
#include <string_view>

namespace kladr {

std::string Cp866ToUtf8(std::string_view cp866);
void AppendCp866AsUtf8(std::string_view cp866, std::string& out);

// CP866 straight to Windows-1251, giving the same bytes as Cp866ToUtf8 followed
// by Utf8ToWindows1251 (characters that code page 1251 lacks are dropped).
void AppendCp866AsWindows1251(std::string_view cp866, std::string& out);

}  // namespace kladr
