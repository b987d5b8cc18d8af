/*
 * Checks that AppendCp866CsvField, which writes a CP866 field straight into a Windows-1251 CSV
 * line, gives the same bytes as the slow path. The slow path converts each field to UTF-8, renders
 * the line with RenderCsvLine and converts it back. FastLine joins fields with ';' and ends with
 * '\n', and the equality checks confirm the renderer does the same. Fixed cases cover quoting
 * triggers and characters Windows-1251 lacks; a seeded random run covers the rest.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kladr/cp866.h"
#include "output/cp1251.h"
#include "output/csv_file.h"
#include "run/csv_cp866_line.h"

namespace kladr {
namespace {

// The plain way: CP866 to UTF-8, render the line, convert to Windows-1251.
std::string PlainLine(const std::vector<std::string>& cp866Fields) {
  std::vector<std::string> utf8;
  for (const std::string& f : cp866Fields) utf8.push_back(Cp866ToUtf8(f));
  std::string line;
  RenderCsvLine(utf8, line);
  return Utf8ToWindows1251(line);
}

std::string FastLine(const std::vector<std::string>& cp866Fields) {
  std::string line;
  for (size_t i = 0; i < cp866Fields.size(); ++i) {
    if (i > 0) line += ';';
    AppendCp866CsvField(cp866Fields[i], line);
  }
  line += '\n';
  return line;
}

TEST(Cp866CsvField, GivesTheBytesOfThePlainRendering) {
  const std::vector<std::vector<std::string>> lines = {
      {"a", "b", "c"},
      {""},
      {"", "x", ""},
      {"a;b"},
      {"He said \"hi\""},
      {"\"", "\"\"", ";"},
      {"line\nbreak", "cr\rhere"},
      {"\x8C\xAE\xE1\xAA\xA2\xA0", "\xF0\xFC"},     // Москва, Ё№
      {"\xCD\xCD box \xFB \xFE", "\"\xB0;\xDB\""},  // characters code page 1251 lacks
  };
  for (const auto& fields : lines) EXPECT_EQ(FastLine(fields), PlainLine(fields));
}

TEST(Cp866CsvField, AgreesOnRandomBytes) {
  // The fixed seed keeps the 2000 rounds the same on every run, and ASSERT stops at the first
  // round that disagrees.
  std::mt19937 random(7);
  const std::string specials = ";\"\n\r a";
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::string> fields(1 + random() % 4);
    for (std::string& f : fields) {
      const size_t length = random() % 12;
      for (size_t i = 0; i < length; ++i) {
        // Mostly any byte 1..255, often one of the quoting triggers.
        f += random() % 3 == 0 ? specials[random() % specials.size()] : static_cast<char>(1 + random() % 255);
      }
    }
    ASSERT_EQ(FastLine(fields), PlainLine(fields)) << round;
  }
}

}  // namespace
}  // namespace kladr
