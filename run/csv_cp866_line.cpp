#include "run/csv_cp866_line.h"

#include "kladr/cp866.h"

namespace kladr {

void AppendCp866CsvField(std::string_view cp866, std::string& out) {
  if (cp866.find_first_of(";\"\n\r") == std::string_view::npos) {
    AppendCp866AsWindows1251(cp866, out);
    return;
  }
  out += '"';
  size_t pos = 0;
  while (true) {
    const size_t quote = cp866.find('"', pos);
    if (quote == std::string_view::npos) break;
    AppendCp866AsWindows1251(cp866.substr(pos, quote - pos), out);
    out += "\"\"";
    pos = quote + 1;
  }
  AppendCp866AsWindows1251(cp866.substr(pos), out);
  out += '"';
}

}  // namespace kladr
