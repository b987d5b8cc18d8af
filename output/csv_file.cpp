// The package data file under construction and the CSV dialect of its lines.
#include "output/csv_file.h"

#include <utility>

#include "output/cp1251.h"

namespace kladr {

bool CsvFieldNeedsQuotes(std::string_view field) {
  return field.find_first_of(";\"\n\r") != std::string_view::npos;
}

void RenderCsvLine(const std::vector<std::string>& fields, std::string& out) {
  out.clear();
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ';';
    const std::string& field = fields[i];
    if (!CsvFieldNeedsQuotes(field)) {
      out += field;
      continue;
    }
    out += '"';
    for (const char c : field) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += '\n';
}

void DestFile::OpenDestFile(std::string fileName) {
  name_ = std::move(fileName);
  buffer_.clear();
}

void DestFile::ClearLine() { fields_.clear(); }

void DestFile::AddToLine(std::string_view value) { fields_.emplace_back(value); }

void DestFile::WriteLineToDestFile() {
  // The quoting is decided on the UTF-8 text; the trigger characters are ASCII,
  // so the conversion afterwards cannot change it.
  RenderCsvLine(fields_, line_);
  AppendUtf8AsWindows1251(line_, buffer_);
}

void DestFile::WriteTextToDestFile(std::string_view text) { AppendUtf8AsWindows1251(text, buffer_); }

int32_t DestFile::CloseDestFile() {
  sink_->StoreDataFile(name_, buffer_);
  return static_cast<int32_t>(buffer_.size());
}

}  // namespace kladr
