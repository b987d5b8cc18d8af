// How log.txt states each data file's size and record count: the run writes
// these notes into its messages, and the package check (kladr-pack --verify)
// reads them back from the stored log to compare them with the files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kladr {

// "<name>: <records> записей, <bytes> байт", a line of a region's message.
std::string RegionFileLogLine(std::string_view name, uint64_t records, std::string_view bytes);
// "(<name>, <bytes> байт)", or "(<name>, <records> записей, <bytes> байт)",
// which ends the message about one of the other files.
std::string ListFileLogNote(std::string_view name, std::optional<uint64_t> records, uint64_t bytes);

// A data file as the log states it; the numbers as written.
struct LoggedDataFile {
  std::string name;
  std::optional<std::string> records;
  std::string bytes;
};
// Every statement of both forms in the stored log (Windows-1251, CR LF between
// lines), in the log's order; text of any other form is passed over.
std::vector<LoggedDataFile> ReadLoggedDataFiles(std::string_view log);

}  // namespace kladr
