/*
 * Writes the data-file notes of log.txt and reads them back. A region file gets a line of its own,
 * and the other list files get a parenthesized note inside a line. The reader turns both forms
 * into a name plus record and byte count texts, matching the words in Windows-1251 as the log
 * stores them.
 */
#include "package/format/log_lines.h"

#include "output/cp1251.h"

namespace kladr {
namespace {

// The words after the numbers, as the run writes them (UTF-8).
constexpr char kRecordsWord[] = " записей, ";
constexpr char kBytesWord[] = " байт";
// A file name in log.txt is short: "sale_standard_loc_full.csv" is the longest.
constexpr size_t kLongestLoggedName = 64;

}  // namespace

std::string RegionFileLogLine(std::string_view name, uint64_t records, std::string_view bytes) {
  std::string line(name);
  line.append(": ").append(std::to_string(records)).append(kRecordsWord).append(bytes).append(kBytesWord);
  return line;
}

std::string ListFileLogNote(std::string_view name, std::optional<uint64_t> records, uint64_t bytes) {
  std::string note = "(";
  note.append(name).append(", ");
  if (records) note.append(std::to_string(*records)).append(kRecordsWord);
  note.append(std::to_string(bytes)).append(kBytesWord).append(")");
  return note;
}

std::vector<LoggedDataFile> ReadLoggedDataFiles(std::string_view log) {
  static const std::string kRecords = Utf8ToWindows1251(kRecordsWord);
  static const std::string kBytes = Utf8ToWindows1251(kBytesWord);
  std::vector<LoggedDataFile> files;

  // Reads "<digits><word>" at `at`; returns the number and moves `at` past it.
  auto number = [&](size_t& at, const std::string& word) -> std::optional<std::string> {
    size_t end = at;
    while (end < log.size() && log[end] >= '0' && log[end] <= '9') ++end;
    // Returns nothing when no digit stands at `at` or the word does not follow, and `at` is then
    // left as it was. The digits stay text, so no count can overflow.
    if (end == at || log.compare(end, word.size(), word) != 0) return std::nullopt;
    std::string digits(log.substr(at, end - at));
    at = end + word.size();
    return digits;
  };

  for (size_t lineStart = 0; lineStart < log.size();) {
    // Lines end with CRLF. The last line may have none, and stepping two past the end then stops
    // the loop.
    size_t lineEnd = log.find("\r\n", lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = log.size();
    const std::string_view line = log.substr(lineStart, lineEnd - lineStart);
    const size_t colon = line.find(": ");
    if (colon != std::string_view::npos && line.starts_with("region_") && line.substr(0, colon).ends_with(".csv")) {
      size_t at = lineStart + colon + 2;
      const std::optional<std::string> records = number(at, kRecords);
      std::optional<std::string> bytes;
      if (records) bytes = number(at, kBytes);
      // A region line counts only when it ends right after the byte count, as RegionFileLogLine
      // writes it.
      if (bytes && at == lineEnd) files.push_back({std::string(line.substr(0, colon)), records, *bytes});
    }
    for (size_t open = line.find('('); open != std::string_view::npos; open = line.find('(', open + 1)) {
      // The name must end within kLongestLoggedName bytes of the parenthesis, so a stray '(' does
      // not search the rest of the line.
      const size_t nameEnd = line.substr(open + 1, kLongestLoggedName + 2).find(", ");
      if (nameEnd == std::string_view::npos) continue;
      const size_t comma = open + 1 + nameEnd;
      const std::string name(line.substr(open + 1, comma - open - 1));
      if (!name.ends_with(".csv")) continue;
      size_t at = lineStart + comma + 2;
      size_t probe = at;
      // The record count is optional, and `probe` moves only on success. For "(socrbase.csv, 1234
      // байт)", the bytes are therefore read right after ", ".
      std::optional<std::string> records = number(probe, kRecords);
      if (records) at = probe;
      const std::optional<std::string> bytes = number(at, kBytes);
      if (bytes && at < log.size() && log[at] == ')') files.push_back({name, records, *bytes});
    }
    lineStart = lineEnd + 2;
  }
  return files;
}

}  // namespace kladr
