#include "run/csv_cp866_line.h"

#include "kladr/cp866.h"
#include "output/csv_file.h"

namespace kladr {

void AppendCp866CsvField(std::string_view cp866, std::string& out) {
  // Not string_view::find_first_of, which calls memchr for every byte of the
  // field: over millions of fields a visible share of a run.
  if (!CsvFieldNeedsQuotes(cp866)) {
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
