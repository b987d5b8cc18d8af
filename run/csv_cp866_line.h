// CSV lines rendered straight from the tables' CP866 bytes into Windows-1251.
// The bytes are the same as rendering the UTF-8 field texts and converting the
// line: the four characters that trigger quoting are ASCII, which CP866 keeps.
#pragma once

#include <string>
#include <string_view>

namespace kladr {

void AppendCp866CsvField(std::string_view cp866, std::string& out);

}  // namespace kladr
