// Opening a dBase table: the header, the field descriptors, the record count
// and every way a file is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/kladr/dbf_test_util.h"

namespace kladr::test {
namespace {

// Two character fields, NAME of 8 bytes and CODE of 5, so each record is 1 + 8 + 5 = 14 bytes
// counting the leading deletion flag, and the header is 32 + 2 * 32 + 1 = 97 bytes; many tests
// below patch bytes at these positions.
DbfTableSpec SmallTable() {
  DbfTableSpec spec;
  spec.fields = {{"NAME", 'C', 8}, {"CODE", 'C', 5}};
  spec.records = {{{"Alpha", "00001"}}, {{"Beta", "00002"}}, {{"Gamma", "00003"}}};
  return spec;
}

// Each test gets its own dir_, removed again in TearDown, and Write/WriteRaw replace a file there
// by name.
class DbfOpenTest : public TempFolderTest {};

// --- failures of Open ---------------------------------------------------------

TEST_F(DbfOpenTest, MissingFileNamesTheFullPathAndCreatesNothing) {
  DbfTable table;
  // A missing file gives a message with the full path in quotes and a final period, unlike the
  // message for a path that exists but cannot be read.
  const std::string expected = "Open: file not found: \"" + (dir_ / "NOPE.DBF").string() + "\".";
  EXPECT_EQ(ErrorOf([&] { table.Open(dir_ / "NOPE.DBF"); }), expected);
  EXPECT_FALSE(table.Active());
  // Open must not create the file it was asked for.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "NOPE.DBF"));
}

TEST_F(DbfOpenTest, PathThatCannotBeReadIsUnableToOpen) {
  // A folder with a table's name passes the existence check but cannot be opened as a file, which
  // gives the second message.
  std::filesystem::create_directory(dir_ / "FOLDER.DBF");
  DbfTable table;
  EXPECT_EQ(ErrorOf([&] { table.Open(dir_ / "FOLDER.DBF"); }), "Unable to open file \"" + (dir_ / "FOLDER.DBF").string() + "\"");
  EXPECT_FALSE(table.Active());
}

TEST_F(DbfOpenTest, ShortOrUnknownFilesAreInvalid) {
  const std::string good = BuildDbf(SmallTable());
  std::string badVersion = good;
  // Byte 0 is the version byte; 0x07 is also refused in the table level cases below.
  badVersion[0] = 0x07;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"31 bytes of a good header", good.substr(0, 31)},
      {"version byte 0", std::string(64, '\0')},
      {"version byte 7", badVersion},
  };
  // Each case rewrites BAD.DBF on a fresh table; after a refusal the table must be inactive, at
  // its end and with no records.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = WriteRaw("BAD.DBF", c.bytes);
    DbfTable table;
    EXPECT_EQ(ErrorOf([&] { table.Open(dir_ / "BAD.DBF"); }), "Invalid DBF file.");
    EXPECT_FALSE(table.Active());
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.PhysicalRecordCount(), 0);
  }
}

TEST_F(DbfOpenTest, TableOpensAgainAfterAFailedOpen) {
  // An empty file fails first, then the same object opens a good file, so a failed Open must leave
  // no state behind.
  WriteRaw("T.DBF", "");
  DbfTable table;
  EXPECT_THROW(table.Open(dir_ / "T.DBF"), KladrError);
  Write("T.DBF", SmallTable());
  table.Open(dir_ / "T.DBF");
  EXPECT_TRUE(table.Active());
  EXPECT_EQ(ReadColumn(table, "name"), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
}

TEST_F(DbfOpenTest, FolderWithOrWithoutTrailingSeparator) {
  Write("T.DBF", SmallTable());
  // dir_ / "" adds a trailing separator; both forms must name the same file.
  for (const std::filesystem::path& folder : {dir_, dir_ / ""}) {
    DbfTable table;
    table.Open(folder / "T.DBF");
    EXPECT_EQ(table.PhysicalRecordCount(), 3);
  }
}

// --- table level ------------------------------------------------------------------

struct LevelCase {
  uint8_t version;
  uint8_t languageDriver;
  // Expected TableLevel, with 0 meaning Open must refuse the file.
  int level;  // 0: refused
};

TEST_F(DbfOpenTest, TableLevelFromVersionByte) {
  // The level depends on both bytes: 0x03 gives 3 with language driver 0 but 4 with driver 0x26;
  // 0x33 gives 3 rather than 25; 0x38 and 0x10 are refused.
  const LevelCase cases[] = {
      {0x03, 0x00, 3},  {0x03, 0x26, 4},  {0x83, 0x00, 3},  {0x8B, 0x65, 4},
      {0x33, 0x00, 3},  // the low bits are tested before 0x30/0x31
      {0x02, 0x26, 25}, {0xF5, 0x00, 25}, {0x32, 0x00, 25}, {0x30, 0x03, 25}, {0x31, 0x00, 25},
      {0x00, 0x00, 0},  {0x01, 0x26, 0},  {0x06, 0x00, 0},  {0x07, 0x00, 0},  {0x38, 0x00, 0},
      {0x10, 0x00, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << int(c.version) << " driver " << int(c.languageDriver));
    DbfTableSpec spec = SmallTable();
    spec.version = c.version;
    spec.languageDriver = c.languageDriver;
    const auto path = Write("T.DBF", spec);
    if (c.level == 0) {
      EXPECT_EQ(ErrorOf([&] { OpenTable(path); }), "Invalid DBF file.");
      continue;
    }
    auto table = OpenTable(path);
    EXPECT_EQ(table->TableLevel(), c.level);
    EXPECT_EQ(table->LanguageDriverId(), c.languageDriver);
    // Reading CODE on every accepted level shows the records are still found after the header.
    EXPECT_EQ(ReadColumn(*table, "code"), (std::vector<std::string>{"00001", "00002", "00003"}));
  }
}

// A level 7 table: 68-byte header, 48-byte descriptors with 32-byte names.
std::string BuildLevel7(const std::vector<std::pair<std::string, char>>& fields, int fieldLength,
                        const std::vector<std::string>& records) {
  // Header for level 7: 68 fixed bytes, 48 per descriptor and one terminator byte; two fields give
  // 68 + 96 + 1 = 165.
  const size_t headerLength = 68 + 48 * fields.size() + 1;
  // One deletion-flag byte plus the fields; two 6-byte fields give 13.
  const int recordLength = 1 + fieldLength * static_cast<int>(fields.size());
  std::string out(headerLength, '\0');
  out[0] = 0x04;
  // Record count at offset 4, header length at 8 and record length at 10, as in the other levels.
  PutU32(out, 4, static_cast<uint32_t>(records.size()));
  PutU16(out, 8, static_cast<uint16_t>(headerLength));
  PutU16(out, 10, static_cast<uint16_t>(recordLength));
  for (size_t i = 0; i < fields.size(); ++i) {
    // Within a 48-byte descriptor the name takes the first 32 bytes, the type is at +32 and the
    // length at +33.
    const size_t d = 68 + 48 * i;
    out.replace(d, fields[i].first.size(), fields[i].first);
    out[d + 32] = fields[i].second;
    out[d + 33] = static_cast<char>(fieldLength);
  }
  // 0x0D right after the last descriptor ends the field list.
  out[headerLength - 1] = 0x0D;
  for (const auto& r : records) {
    // The leading blank is the deletion flag of a present record; resize pads the fields with
    // blanks.
    std::string record = " " + r;
    record.resize(static_cast<size_t>(recordLength), ' ');
    out += record;
  }
  return out;
}

TEST_F(DbfOpenTest, LevelSevenTableReadsItsLongDescriptors) {
  // Each record splits into "abc   " and "000001", so the second field starts at 1 + 6 = 7.
  const auto path = WriteRaw("T7.DBF", BuildLevel7({{"A_RATHER_LONG_FIELD_NAME", 'C'}, {"code", 'C'}}, 6,
                                                   {"abc   000001", "def   000002"}));
  auto table = OpenTable(path);
  EXPECT_EQ(table->TableLevel(), 7);
  ASSERT_EQ(table->Fields().size(), 2u);
  EXPECT_EQ(table->Fields()[0].name, "A_RATHER_LONG_FIELD_NAME");
  EXPECT_EQ(table->Fields()[1].offset, 7);
  // The descriptor says "code" but lookup by "CODE" works, since names are upper-cased on Open.
  EXPECT_EQ(ReadColumn(*table, "CODE"), (std::vector<std::string>{"000001", "000002"}));

  // A '+' field on level 7 is refused, as '+' is in TypeLetters.
  const auto autoIncrement = WriteRaw("T7I.DBF", BuildLevel7({{"ID", '+'}}, 4, {"0001"}));
  EXPECT_EQ(ErrorOf([&] { OpenTable(autoIncrement); }), "Invalid DBF file.");
}

// --- field descriptors --------------------------------------------------------------

TEST_F(DbfOpenTest, FieldNamesUpToTheFirstZeroByteInUpperCase) {
  // Each case holds the name bytes as stored in the descriptor and the name Open should report.
  const struct {
    std::string stored;
    std::string name;
  } cases[] = {
      {"code", "CODE"},
      {"Kod_t_st", "KOD_T_ST"},
      {"ABCDEFGHIJK", "ABCDEFGHIJK"},  // all eleven bytes, no terminating zero
      {std::string("AB\0CD", 5), "AB"},
      {"\x8C\xAE", "\x8C\xAE"},  // only ASCII letters change case
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DbfTableSpec spec;
    spec.fields = {{c.stored, 'C', 3}};
    auto table = OpenTable(Write("T.DBF", spec));
    ASSERT_EQ(table->Fields().size(), 1u);
    EXPECT_EQ(table->Fields()[0].name, c.name);
  }
}

TEST_F(DbfOpenTest, TypeLetters) {
  // Lower-case c, n and t are accepted and reported upper-cased; the refused set includes a blank
  // and a zero byte.
  const std::string accepted = "CcNnFDLMIOTtBGY0@\x91";
  const std::string refused = std::string("+XAZz ", 6) + std::string(1, '\0') + "\x92";
  for (char letter : accepted) {
    SCOPED_TRACE(testing::Message() << "accepted " << int(static_cast<unsigned char>(letter)));
    DbfTableSpec spec;
    // F comes first, so its value sits at offset 1; AsString returns the raw text whatever the
    // type letter.
    spec.fields = {{"F", letter, 4}, {"G", 'C', 2}};
    spec.records = {{{"1234", "xy"}}};
    auto table = OpenTable(Write("T.DBF", spec));
    // Upper-cases ASCII letters only, the same rule the reader applies to names.
    const char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
    EXPECT_EQ(table->Fields()[0].type, upper);
    EXPECT_EQ(table->AsString(table->LookupField("F")), "1234");
  }
  for (char letter : refused) {
    SCOPED_TRACE(testing::Message() << "refused " << int(static_cast<unsigned char>(letter)));
    DbfTableSpec spec;
    // The bad type is put on the second descriptor so the check is seen to cover every descriptor,
    // not only the first.
    spec.fields = {{"G", 'C', 2}, {"F", letter, 4}};
    EXPECT_EQ(ErrorOf([&] { OpenTable(Write("T.DBF", spec)); }), "Invalid DBF file.");
  }
}

TEST_F(DbfOpenTest, EmptyFieldNameIsInvalid) {
  DbfTableSpec spec;
  // The empty name is on the second descriptor, after a valid one.
  spec.fields = {{"A", 'C', 2}, {"", 'C', 2}};
  EXPECT_EQ(ErrorOf([&] { OpenTable(Write("T.DBF", spec)); }), "Invalid DBF file.");
}

TEST_F(DbfOpenTest, OffsetsAreARunningSumAndStatedPositionsAreIgnored) {
  DbfTableSpec spec;
  // B is numeric with length 7 and 2 decimals, so the record is 1 + 3 + 7 + 1 = 12 bytes.
  spec.fields = {{"A", 'C', 3}, {"B", 'N', 7, 2}, {"C", 'C', 1}};
  spec.records = {{{"abc", "1234.56", "z"}}};
  std::string bytes = BuildDbf(spec);
  // B's descriptor starts at 32 + 32 = 64 and its stated position is at +12; C's is at 96 + 12.
  // Both are ignored: offsets run 1, 1 + 3 = 4, 4 + 7 = 11.
  PutU32(bytes, 32 + 32 + 12, 999);  // a wrong stated position for B
  PutU32(bytes, 32 + 64 + 12, 0);
  auto table = OpenTable(WriteRaw("T.DBF", bytes));
  const auto& f = table->Fields();
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].offset, 1);
  EXPECT_EQ(f[1].offset, 4);
  EXPECT_EQ(f[1].size, 7);
  EXPECT_EQ(f[1].precision, 2);
  EXPECT_EQ(f[2].offset, 11);
  EXPECT_EQ(table->AsString(f[1]), "1234.56");
  EXPECT_EQ(table->AsString(f[2]), "z");
}

TEST_F(DbfOpenTest, LongCharacterFieldsOfLevel25) {
  DbfTableSpec spec;
  // 272 does not fit one byte, so the length byte holds 272 - 256 = 16 and the decimal byte holds
  // 1.
  spec.fields = {{"NAME", 'C', 272, 1}, {"CODE", 'C', 5}, {"SUM", 'N', 10, 2}};  // length byte 0x10
  spec.records = {{{std::string(271, 'x') + "y", "12345", "1.5"}}};

  spec.version = 0x30;
  // On version 0x30 a character field reads its decimal byte as the high byte of the length: 1 *
  // 256 + 16 = 272, precision 0, so CODE starts at 1 + 272 = 273.
  auto fox = OpenTable(Write("F.DBF", spec));
  EXPECT_EQ(fox->Fields()[0].size, 272);
  EXPECT_EQ(fox->Fields()[0].precision, 0);
  EXPECT_EQ(fox->Fields()[1].offset, 273);
  EXPECT_EQ(fox->Fields()[2].precision, 2);  // the rule is for character fields only
  EXPECT_EQ(fox->AsString(fox->LookupField("NAME")), std::string(271, 'x') + "y");
  EXPECT_EQ(fox->AsString(fox->LookupField("CODE")), "12345");

  spec.version = 0x03;  // elsewhere the two bytes keep their plain meaning
  auto dbase = OpenTable(Write("D.DBF", spec));
  // On version 0x03 the same bytes give length 16 and precision 1, so CODE starts at 1 + 16 = 17.
  EXPECT_EQ(dbase->Fields()[0].size, 16);
  EXPECT_EQ(dbase->Fields()[0].precision, 1);
  EXPECT_EQ(dbase->Fields()[1].offset, 17);
}

TEST_F(DbfOpenTest, DescriptorTerminatorEndsTheFieldList) {
  DbfTableSpec spec;
  spec.fields = {{"A", 'C', 2}, {"B", 'C', 2}, {"C", 'C', 2}};
  spec.records = {{{"a1", "b1", "c1"}}};
  std::string bytes = BuildDbf(spec);
  // Offset 96 is the first byte of the third descriptor, so only A and B are read while records
  // are still found by the stated header length.
  bytes[32 + 64] = 0x0D;  // right after the second descriptor; the header length stays
  auto table = OpenTable(WriteRaw("T.DBF", bytes));
  ASSERT_EQ(table->Fields().size(), 2u);
  EXPECT_EQ(table->Fields()[1].name, "B");
  EXPECT_EQ(table->AsString(table->Fields()[1]), "b1");
  // C is gone from the field list, so looking it up fails like any unknown name.
  EXPECT_EQ(ErrorOf([&] { table->LookupField("C"); }), "Field not found : \"C\"");
}

// --- record count ---------------------------------------------------------------

TEST_F(DbfOpenTest, RecordCountComesFromTheFileSize) {
  DbfTableSpec spec;
  spec.fields = {{"N", 'C', 9}};
  // A 9-byte field makes 10-byte records.
  for (int i = 1; i <= 98; ++i) spec.records.push_back({{std::to_string(i)}});
  // With no end marker the only bytes after the last record are the ones added below.
  spec.endOfFileMarker = false;
  std::string bytes = BuildDbf(spec);
  // The count at offset 4 says 100, yet only 98 full records fit; the 5 trailing bytes are less
  // than one 10-byte record, so the count is 98.
  PutU32(bytes, 4, 100);  // the header claims more
  bytes += " half";       // and half a record follows
  auto table = OpenTable(WriteRaw("T.DBF", bytes));
  EXPECT_EQ(table->PhysicalRecordCount(), 98);
  EXPECT_EQ(ReadColumn(*table, "N").back(), "98");
  // The reader never writes: the stated count stays as it was.
  EXPECT_EQ(ReadBytes(dir_ / "T.DBF"), bytes);

  spec.endOfFileMarker = true;
  // The one-byte end marker is also less than a record, so the count stays 98.
  EXPECT_EQ(OpenTable(Write("M.DBF", spec))->PhysicalRecordCount(), 98);
}

TEST_F(DbfOpenTest, ZeroHeaderOrRecordLengthOpensEmpty) {
  // Offset 8 holds the header length and offset 10 the record length; either being zero opens a
  // table with no fields and no records.
  for (size_t at : {size_t{8}, size_t{10}}) {
    SCOPED_TRACE(at == 8 ? "header length 0" : "record length 0");
    std::string bytes = BuildDbf(SmallTable());
    PutU16(bytes, at, 0);
    auto table = OpenTable(WriteRaw("T.DBF", bytes));
    EXPECT_TRUE(table->Fields().empty());
    EXPECT_EQ(table->PhysicalRecordCount(), 0);
    EXPECT_TRUE(table->Eof());
    // With no fields every lookup fails.
    EXPECT_THROW(table->LookupField("NAME"), KladrError);
  }
}

// --- layouts that would reach outside the file or the record ---------------------

TEST_F(DbfOpenTest, LayoutsReachingOutsideTheRecordOrFileAreInvalid) {
  const std::string good = BuildDbf(SmallTable());  // record length 1 + 8 + 5
  // A copy of the good file with one 16-bit value patched.
  const auto withU16 = [&](size_t at, uint16_t value) {
    std::string b = good;
    PutU16(b, at, value);
    return b;
  };
  std::string longField = good;
  // Offset 64 + 17 is CODE's decimal byte; with version 0x30 CODE becomes 1 * 256 + 5 = 261 bytes,
  // far past the 14-byte record.
  longField[32 + 32 + 17] = 1;  // CODE becomes 261 bytes on level 25
  longField[0] = 0x30;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"fields one byte longer than the record", withU16(10, 13)},
      {"record of the deletion flag only", withU16(10, 1)},
      {"long character field past the record", longField},
      {"header length past the end of the file", withU16(8, static_cast<uint16_t>(good.size() + 1))},
      {"header length 65535", withU16(8, 65535)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf([&] { OpenTable(WriteRaw("T.DBF", c.bytes)); }), "Invalid DBF file.");
  }
  // Fields that fill the record exactly, or leave bytes over, are fine.
  for (uint16_t recordLength : {uint16_t{14}, uint16_t{20}}) {
    auto table = OpenTable(WriteRaw("T.DBF", withU16(10, recordLength)));
    EXPECT_EQ(table->Fields().size(), 2u);
  }
}

TEST_F(DbfOpenTest, HugeRecordLengthOnASmallFileHasNoRecords) {
  std::string bytes = BuildDbf(SmallTable());
  // A 65535-byte record is longer than all data after the header, so not one record fits.
  PutU16(bytes, 10, 65535);
  auto table = OpenTable(WriteRaw("T.DBF", bytes));
  EXPECT_EQ(table->PhysicalRecordCount(), 0);
  EXPECT_TRUE(table->Eof());
  // With no current record a field reads as empty instead of reading past the file.
  EXPECT_EQ(table->AsString(table->LookupField("CODE")), "");
}

// Whatever the bytes, Open either refuses the file or yields a table whose
// every field of every record can be read within the field.
void ExpectRefusedOrReadable(const std::filesystem::path& path) {
  // A refusal with KladrError counts as a pass; any other exception fails the test.
  std::unique_ptr<DbfTable> table;
  try {
    table = OpenTable(path);
  } catch (const KladrError&) {
    return;
  }
  // Every field inside the record, every counted record inside the file.
  for (const auto& field : table->Fields()) ASSERT_LE(field.offset + field.size, table->RecordLength());
  if (table->PhysicalRecordCount() > 0) {
    ASSERT_LE(table->HeaderLength() + table->PhysicalRecordCount() * table->RecordLength(),
              static_cast<int64_t>(std::filesystem::file_size(path)));
  }
  int64_t visited = 0;
  for (table->First(); !table->Eof(); table->Next()) {
    // The visit count bounds the loop, so a scan that never reaches Eof fails instead of running
    // forever.
    ASSERT_LE(++visited, table->PhysicalRecordCount());
    for (const auto& field : table->Fields()) ASSERT_LE(table->FieldBytes(field).size(), size_t(field.size));
  }
  // GoToRecord also reaches deleted records, so every physical number is checked, not only those
  // First/Next visit.
  for (int64_t n = 1; n <= table->PhysicalRecordCount(); ++n) {
    table->GoToRecord(n);
    for (const auto& field : table->Fields()) ASSERT_LE(table->FieldBytes(field).size(), size_t(field.size));
  }
}

TEST_F(DbfOpenTest, TruncatedFilesNeverReadPastTheirEnd) {
  DbfTableSpec spec = SmallTable();
  spec.records[1].deleted = true;
  const std::string good = BuildDbf(spec);
  // Every prefix from the empty file to the whole file, so each cut through the header,
  // descriptors and records is tried.
  for (size_t length = 0; length <= good.size(); ++length) {
    SCOPED_TRACE(length);
    ExpectRefusedOrReadable(WriteRaw("T.DBF", good.substr(0, length)));
  }
}

TEST_F(DbfOpenTest, DamagedHeaderBytesNeverReadOutOfBounds) {
  DbfTableSpec spec = SmallTable();
  // Version 0x30 turns on the long character rule, so damaged decimal bytes can change field
  // lengths.
  spec.version = 0x30;
  spec.records[0].deleted = true;
  const std::string good = BuildDbf(spec);
  // 97 bytes: the fixed header, two descriptors and the terminator.
  const size_t headerLength = 32 + 2 * 32 + 1;
  for (size_t at = 0; at < headerLength; ++at) {
    // The values include zero, 0x0D (the list terminator), 0x2A ('*', the deletion mark), 0x43
    // ('C') and high bytes, each written at every header position.
    for (unsigned char value : {0x00, 0x01, 0x0D, 0x2A, 0x43, 0x7F, 0x80, 0xFF}) {
      SCOPED_TRACE(testing::Message() << "byte " << at << " = " << int(value));
      std::string bytes = good;
      bytes[at] = static_cast<char>(value);
      ExpectRefusedOrReadable(WriteRaw("T.DBF", bytes));
    }
  }
}

TEST_F(DbfOpenTest, ShortHeaderLengthReadsNoDescriptors) {
  std::string bytes = BuildDbf(SmallTable());
  // A header length of 20 is shorter than the 32 fixed bytes, so no descriptor is read; records
  // are still counted from byte 20.
  PutU16(bytes, 8, 20);
  auto table = OpenTable(WriteRaw("T.DBF", bytes));
  EXPECT_TRUE(table->Fields().empty());
  // The stated count of 3 is not used: the count is the bytes after offset 20 divided by the
  // 14-byte record length, rounded down.
  EXPECT_EQ(table->PhysicalRecordCount(), static_cast<int64_t>(bytes.size() - 20) / 14);
}

}  // namespace
}  // namespace kladr::test
