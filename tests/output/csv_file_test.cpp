// The data file: CSV lines, conversion to Windows-1251, and what reaches the package.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "output/csv_file.h"

namespace kladr {
namespace {

struct StoredFile {
  std::string name;
  std::string bytes;
};

// Keeps every StoreDataFile call in order, so the tests can check how many entries were stored,
// and under which names and bytes.
class RecordingSink : public DataFileSink {
 public:
  void StoreDataFile(const std::string& fileName, std::string_view windows1251Bytes) override {
    // The view is copied into a string, so the record does not depend on the view's storage after
    // the call.
    stored.push_back({fileName, std::string(windows1251Bytes)});
  }
  std::vector<StoredFile> stored;
};

class DataFileTest : public ::testing::Test {
 protected:
  // One complete line: StartLine, each field added in order, then EndLine.
  void WriteLine(const std::vector<std::string>& fields) {
    file.StartLine();
    for (const std::string& f : fields) file.AddField(f);
    file.EndLine();
  }
  RecordingSink sink;
  // Declared after sink, so the sink exists before the DataFile is built on it.
  DataFile file{sink};
};

struct LineCase {
  const char* label;
  std::vector<std::string> fields;
  // The expected bytes include the trailing "\n" and are already converted.
  std::string bytes;  // the stored Windows-1251 line
};

// Test lists show the case's label, not its bytes.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.label; }

class CsvLines : public DataFileTest, public ::testing::WithParamInterface<LineCase> {};

// Store returns the number of bytes it stored, here the length of one converted line.
TEST_P(CsvLines, LineIsStoredAsRenderedAndConverted) {
  const LineCase& c = GetParam();
  file.Open("f.csv");
  WriteLine(c.fields);
  EXPECT_EQ(file.Store(), static_cast<int32_t>(c.bytes.size()));
  ASSERT_EQ(sink.stored.size(), 1u);
  EXPECT_EQ(sink.stored[0].bytes, c.bytes);
}

// Each test takes its case's label as its name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvLines,
    ::testing::Values(
        LineCase{"ThreeFields", {"a", "b", "c"}, "a;b;c\n"},
        LineCase{"OneField", {"a"}, "a\n"},
        LineCase{"NoFields", {}, "\n"},
        LineCase{"EmptyAroundX", {"", "x", ""}, ";x;\n"},
        LineCase{"Semicolon", {"a;b"}, "\"a;b\"\n"},
        LineCase{"Quotes", {"He said \"hi\""}, "\"He said \"\"hi\"\"\"\n"},
        LineCase{"LineFeed", {"a\nb", "c"}, "\"a\nb\";c\n"},
        LineCase{"CarriageReturn", {"a\rb"}, "\"a\rb\"\n"},
        LineCase{"CommaAndSpaces", {"a,b", " lead", "trail "}, "a,b; lead;trail \n"},
        LineCase{"Russia", {"\xD0\xA0\xD0\xBE\xD1\x81\xD1\x81\xD0\xB8\xD1\x8F"}, "\xD0\xEE\xF1\xF1\xE8\xFF\n"},
        LineCase{"CjkDropped", {"a\xE4\xB8\xAD" "b"}, "ab\n"},
        // A character that is dropped does not undo quoting decided on the UTF-8 text.
        LineCase{"QuotedWithDroppedCharacter", {"\xE4\xB8\xAD;"}, "\";\"\n"},
        LineCase{"Street", {"\xD0\x9B\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xBD\xD0\xB0", "\xD1\x83\xD0\xBB",
                            "77000000000123400", "", "", "", ""},
                 "\xCB\xE5\xED\xE8\xED\xE0;\xF3\xEB;77000000000123400;;;;\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// 32 = "Ленина" (6 bytes) + "ул" (2) + 17 digits + 6 separators for 7 fields + "\n"; the extra
// line "x\n" brings it to 34.
TEST_F(DataFileTest, SizeCountsWindows1251BytesOfAllLines) {
  file.Open("region_77_street.csv");
  WriteLine({"\xD0\x9B\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xBD\xD0\xB0", "\xD1\x83\xD0\xBB", "77000000000123400", "",
             "", "", ""});
  EXPECT_EQ(file.Bytes().size(), 32u);
  WriteLine({"x"});
  EXPECT_EQ(file.Store(), 34);
  ASSERT_EQ(sink.stored.size(), 1u);
  EXPECT_EQ(sink.stored[0].name, "region_77_street.csv");
  EXPECT_EQ(sink.stored[0].bytes.size(), 34u);
}

// EndLine keeps the fields, so a second EndLine writes "a" again and AddField extends it to "a;b";
// only StartLine clears the fields, which leaves an empty line.
TEST_F(DataFileTest, LineFieldsStayAfterWritingUntilCleared) {
  file.Open("f.csv");
  file.StartLine();
  file.AddField("a");
  file.EndLine();
  file.EndLine();
  file.AddField("b");
  file.EndLine();
  file.StartLine();
  file.EndLine();
  EXPECT_EQ(file.Bytes(), "a\na\na;b\n\n");
}

// 15 bytes = "Ошибка" (6) + ": " + "\"a;b\"" (5) + "\r\n"; the ✓ has no Windows-1251 byte and is
// dropped, and nothing is quoted or added.
TEST_F(DataFileTest, TextIsConvertedButNotQuotedNorEnded) {
  file.Open("log.txt");
  file.WriteText("\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0: \"a;b\"\r\n\xE2\x9C\x93");
  EXPECT_EQ(file.Store(), 15);
  ASSERT_EQ(sink.stored.size(), 1u);
  EXPECT_EQ(sink.stored[0].bytes, "\xCE\xF8\xE8\xE1\xEA\xE0: \"a;b\"\r\n");
}

// Store with nothing written still stores an entry, with a name and no bytes.
TEST_F(DataFileTest, OpenThenCloseStoresAnEmptyEntry) {
  file.Open("deleted_regions.csv");
  EXPECT_EQ(file.Store(), 0);
  ASSERT_EQ(sink.stored.size(), 1u);
  EXPECT_EQ(sink.stored[0].name, "deleted_regions.csv");
  EXPECT_EQ(sink.stored[0].bytes, "");
}

// Opening again without Store throws away the first file's lines, so only the second file reaches
// the sink.
TEST_F(DataFileTest, ReopeningDiscardsAnUnclosedFile) {
  file.Open("region_01_doma.csv");
  WriteLine({"first", "file"});
  file.Open("region_01_altnames.csv");
  EXPECT_EQ(file.Bytes(), "");
  WriteLine({"second"});
  // "second\n" is 7 bytes.
  EXPECT_EQ(file.Store(), 7);
  ASSERT_EQ(sink.stored.size(), 1u);
  EXPECT_EQ(sink.stored[0].name, "region_01_altnames.csv");
  EXPECT_EQ(sink.stored[0].bytes, "second\n");
}

// Each of the 256 byte values is placed between "x" and "y"; only ';', '"', LF and CR may call for
// quotes.
TEST(CsvFieldNeedsQuotes, OnlyTheFourTriggerCharacters) {
  for (int c = 0; c < 256; ++c) {
    const std::string field = std::string("x") + static_cast<char>(c) + "y";
    const bool trigger = c == ';' || c == '"' || c == '\n' || c == '\r';
    EXPECT_EQ(CsvFieldNeedsQuotes(field), trigger) << c;
  }
}

// Whatever was in the output string is replaced, not appended to.
TEST(RenderCsvLine, ReplacesThePreviousLine) {
  std::string out = "old";
  RenderCsvLine({"a", "b"}, out);
  EXPECT_EQ(out, "a;b\n");
}

}  // namespace
}  // namespace kladr
