// The scan of a data file in the package check: records and field counts in
// the package's CSV dialect, fed in pieces of any size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/check/data_file_scan.h"

namespace kladr {
namespace {

// One input: its bytes, the shape to check them against, and the record count and problem texts
// expected after Finish.
struct ScanCase {
  const char* what;
  std::string bytes;
  DataFileShape shape;
  uint64_t records;
  std::vector<std::string> problems;
};

TEST(DataFileScan, CountsRecordsAndFindsWhatTheWriterNeverWrites) {
  // The third value is the field count each data line must have, as the "6 вместо 3" case shows.
  const DataFileShape three{0, 0, 3};
  // Only lines that end in "\n" count as records, so "a;b;c\na;b;c" gives 1 and a field left open
  // gives 0. A wrong field count is reported once, at its first line, with the number of such
  // lines.
  const std::vector<ScanCase> cases = {
      {"empty file", "", three, 0, {}},
      {"plain lines", "a;b;c\n;x;\n", three, 2, {}},
      {"quoted fields with ; LF and doubled quotes", "\"a;b\";\"He said \"\"hi\"\"\";\"x\ny\"\n", three, 1, {}},
      {"head lines of their own", "1\n2\na;b;c\n", {2, 1, 3}, 3, {}},
      {"two lines merged", "a;b;c;d;e;f\na;b;c\na;b\n", three, 3,
       {"строка 1: полей 6 вместо 3 (всего таких строк 2)"}},
      {"no line end at the end", "a;b;c\na;b;c", three, 1, {"последняя строка не заканчивается переводом строки"}},
      {"a quoted field left open", "a;b;\"c\n", three, 0, {"файл обрывается внутри поля в кавычках"}},
      {"a bare quote", "a;b\"b;c\n", three, 1, {"строка 1: кавычки или символ CR не по правилам файлов данных"}},
      {"CR LF line ends", "a;b;c\r\n", three, 1, {"строка 1: кавычки или символ CR не по правилам файлов данных"}},
      {"text after a closing quote", "\"a\"x;b;c\n", three, 1,
       {"строка 1: кавычки или символ CR не по правилам файлов данных"}},
      {"a byte Windows-1251 lacks", "a;b;c\na;\x98;c\n", three, 2,
       {"строка 2, байт 8: 0x98 — не символ кодировки Windows-1251"}},
  };
  for (const ScanCase& c : cases) {
    // Each case is fed in pieces of 1, 2 and 1000 bytes, and all three must give the same result;
    // the scan must therefore carry its state across Feed calls, for instance a doubled quote or
    // "\r\n" split in two.
    for (const size_t piece : {size_t{1}, size_t{2}, size_t{1000}}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
      DataFileScan scan(c.shape);
      for (size_t at = 0; at < c.bytes.size(); at += piece) scan.Feed(std::string_view(c.bytes).substr(at, piece));
      // Finish returns the problems found; the record count is read after it.
      EXPECT_EQ(scan.Finish(), c.problems);
      EXPECT_EQ(scan.Records(), c.records);
    }
  }
}

}  // namespace
}  // namespace kladr
