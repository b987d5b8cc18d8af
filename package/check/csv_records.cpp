/*
 * Splits CSV text into records of unquoted fields in one left-to-right pass, with only the
 * inside-quotes flag carried between characters.
 */
#include "package/check/csv_records.h"

#include <utility>

namespace kladr {

std::vector<std::vector<std::string>> SplitCsvRecords(std::string_view text, size_t maxRecords, size_t maxFields,
                                                      bool* more) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> fields(1);
  bool inQuotes = false;
  *more = false;
  for (size_t i = 0; i < text.size(); ++i) {
    // The cap is tested before each character is read, so `more` becomes true only when text
    // remains after maxRecords records. A text that ends right after the last allowed record's LF
    // leaves it false.
    if (records.size() == maxRecords) {
      *more = true;
      return records;
    }
    const char c = text[i];
    if (inQuotes) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        inQuotes = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      inQuotes = true;
    } else if (c == ';') {
      if (fields.size() < maxFields) fields.emplace_back();
      else fields.back().clear();  // only the count of fields matters beyond here
    } else if (c == '\n') {
      records.push_back(std::move(fields));
      fields.assign(1, std::string());
    } else {
      fields.back() += c;
    }
  }
  // Text without a final LF still yields its last record. After a final LF only one empty field is
  // left, and that is not a record.
  if (fields.size() > 1 || !fields.front().empty()) {
    if (records.size() == maxRecords) *more = true;
    else records.push_back(std::move(fields));
  }
  return records;
}

}  // namespace kladr
