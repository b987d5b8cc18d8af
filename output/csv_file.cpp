// The package data file under construction and the CSV dialect of its lines.
#include "output/csv_file.h"

#include <limits>
#include <utility>

#include "base/error.h"
#include "output/cp1251.h"

namespace kladr {
namespace {

// Appends one rendered line; the caller's buffer may already hold other lines.
void AppendCsvLine(const std::string* fields, size_t count, std::string& out) {
  for (size_t i = 0; i < count; ++i) {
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

}  // namespace

bool CsvFieldNeedsQuotes(std::string_view field) {
  for (const char c : field)
    if (c == ';' || c == '"' || c == '\n' || c == '\r') return true;
  return false;
}

void RenderCsvLine(const std::vector<std::string>& fields, std::string& out) {
  out.clear();
  AppendCsvLine(fields.data(), fields.size(), out);
}

void DataFile::Open(std::string fileName) {
  name_ = std::move(fileName);
  buffer_.clear();
}

void DataFile::StartLine() { fieldCount_ = 0; }

void DataFile::AddField(std::string_view value) {
  if (fieldCount_ < fields_.size()) fields_[fieldCount_].assign(value);
  else fields_.emplace_back(value);
  ++fieldCount_;
}

void DataFile::EndLine() {
  // The line is rendered in UTF-8 at the end of the file and converted where it
  // stands. The quoting is decided on the UTF-8 text; the trigger characters are
  // ASCII, so the conversion afterwards cannot change it.
  const size_t lineStart = buffer_.size();
  AppendCsvLine(fields_.data(), fieldCount_, buffer_);
  ConvertToWindows1251InPlace(buffer_, lineStart);
}

void DataFile::WriteText(std::string_view text) { AppendUtf8AsWindows1251(text, buffer_); }

int32_t DataFile::Store() {
  // regions.csv and the log give sizes as 32-bit numbers; a file that does not
  // fit fails rather than going into the package with a wrapped size.
  if (buffer_.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw KladrError(ErrorKind::kPackageWrite, "файл " + name_ + " больше 2 ГиБ: такой файл пакет содержать не может");
  sink_->StoreDataFile(name_, buffer_);
  return static_cast<int32_t>(buffer_.size());
}

}  // namespace kladr
