// Walking the records of a dBase table and reading character values.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/platform.h"
#include "tests/kladr/dbf_test_util.h"

namespace kladr::test {
namespace {

// Each test gets its own temporary dir_ from the shared fixture.
class DbfRecordsTest : public TempFolderTest {};

// Record n holds the text of n in a 6-byte field, giving 7-byte records; deleted lists 1-based
// physical record numbers.
DbfTableSpec NumberedTable(int count, const std::vector<int>& deleted) {
  DbfTableSpec spec;
  spec.fields = {{"N", 'C', 6}};
  for (int i = 1; i <= count; ++i) spec.records.push_back({{std::to_string(i)}});
  for (int d : deleted) spec.records[static_cast<size_t>(d - 1)].deleted = true;
  return spec;
}

TEST_F(DbfRecordsTest, DeletedRecordsAreSkipped) {
  // Records 3 and 7 are marked deleted, so the scan skips from 2 to 4 and from 6 to 8.
  auto table = OpenTable(Write("T.DBF", NumberedTable(10, {3, 7})));
  EXPECT_EQ(table->PhysicalRecordCount(), 10);
  EXPECT_EQ(VisitedRecords(*table), (std::vector<int64_t>{1, 2, 4, 5, 6, 8, 9, 10}));
  EXPECT_EQ(ReadColumn(*table, "n"), (std::vector<std::string>{"1", "2", "4", "5", "6", "8", "9", "10"}));
  EXPECT_TRUE(table->Eof());
}

TEST_F(DbfRecordsTest, OnlyAStarMarksADeletedRecord) {
  std::string bytes = BuildDbf(NumberedTable(3, {}));
  // One field gives a 65-byte header, so byte 65 is record 1's flag and 65 + 7 is record 2's; a
  // zero byte and '#' are not '*', so all three are visited.
  const size_t headerLength = 32 + 32 + 1;
  bytes[headerLength] = '\0';
  bytes[headerLength + 7] = '#';
  auto table = OpenTable(WriteRaw("T.DBF", bytes));
  EXPECT_EQ(VisitedRecords(*table), (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(DbfRecordsTest, OpenPositionsOnTheFirstPresentRecord) {
  // With records 1 and 2 deleted, Open must land on record 3 rather than record 1.
  auto table = OpenTable(Write("T.DBF", NumberedTable(5, {1, 2})));
  EXPECT_FALSE(table->Eof());
  EXPECT_EQ(table->RecNo(), 3);
  EXPECT_EQ(table->AsString(table->LookupField("N")), "3");
}

TEST_F(DbfRecordsTest, TablesWithoutPresentRecordsAreAtTheirEndAtOnce) {
  const struct {
    const char* what;
    DbfTableSpec spec;
    int64_t count;
  } cases[] = {
      {"all deleted", NumberedTable(4, {1, 2, 3, 4}), 4},
      {"no records", NumberedTable(0, {}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto table = OpenTable(Write("T.DBF", c.spec));
    EXPECT_EQ(table->PhysicalRecordCount(), c.count);
    EXPECT_TRUE(table->Eof());
    const DbfField& n = table->LookupField("N");
    // At the end of an empty scan a field reads as empty rather than throwing.
    EXPECT_EQ(table->AsString(n), "");
    table->Next();
    EXPECT_TRUE(table->Eof());
    EXPECT_EQ(table->AsString(n), "");
    table->First();
    EXPECT_TRUE(table->Eof());
  }
}

TEST_F(DbfRecordsTest, PastTheEndTheLastPresentRecordStaysCurrent) {
  // Records 5 and 6 are deleted, so 4 is the last present record.
  auto table = OpenTable(Write("T.DBF", NumberedTable(6, {5, 6})));
  const DbfField& n = table->LookupField("N");
  while (!table->Eof()) table->Next();
  // Reaching Eof keeps record 4 current, and Next past the end does not move it.
  EXPECT_EQ(table->AsString(n), "4");
  table->Next();
  EXPECT_EQ(table->AsString(n), "4");
  // First leaves the end and goes back to record 1.
  table->First();
  EXPECT_FALSE(table->Eof());
  EXPECT_EQ(table->AsString(n), "1");
}

TEST_F(DbfRecordsTest, CharacterValues) {
  const struct {
    const char* what;
    std::string stored;  // padded with blanks to the field width of 8
    std::string value;
  } cases[] = {
      {"trailing blanks go", "ABC", "ABC"},
      {"blanks only", "        ", ""},
      {"leading blank stays", " AB", " AB"},
      {"bytes are not converted", "\x8C\xAE", "\x8C\xAE"},
      {"cut at the first zero byte", std::string("AB\0CD", 5), "AB"},
      {"zero bytes are not trimmed as blanks", std::string("ABC\0\0\0\0\0", 8), "ABC"},
      {"blanks before a zero byte stay", std::string("AB  \0   ", 8), "AB  "},
      {"zero byte first", std::string("\0ABC", 4), ""},
      {"full width", "12345678", "12345678"},
      {"tab is not a blank", "AB\t", "AB\t"},
  };
  DbfTableSpec spec;
  // W follows V with "zz", so any byte of W showing in V's value would mean a read past the field.
  spec.fields = {{"V", 'C', 8}, {"W", 'C', 2}};
  for (const auto& c : cases) spec.records.push_back({{c.stored, "zz"}});
  auto table = OpenTable(Write("T.DBF", spec));
  const DbfField& v = table->LookupField("V");
  size_t i = 0;
  // No record is deleted, so the i-th visited record is the i-th case.
  for (table->First(); !table->Eof(); table->Next(), ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(table->AsString(v), cases[i].value);
    // FieldBytes gives the same cut and trimmed bytes as AsString for character fields.
    EXPECT_EQ(table->FieldBytes(v), cases[i].value);
  }
  // Fails if the scan stopped early or skipped a record.
  EXPECT_EQ(i, std::size(cases));
}

TEST_F(DbfRecordsTest, LookupIgnoresAsciiCaseAndFindsTheFirstMatch) {
  DbfTableSpec spec;
  // "NAME" and "name" both become NAME on Open, so the table holds that name twice.
  spec.fields = {{"NAME", 'C', 3}, {"CODE", 'C', 3}, {"name", 'C', 3}};
  spec.records = {{{"n1", "c1", "n2"}}};
  auto table = OpenTable(Write("T.DBF", spec));
  for (const char* asked : {"name", "Name", "NAME", "nAmE"}) {
    SCOPED_TRACE(asked);
    // Comparing addresses checks that the first of the two is returned, as a reference into
    // Fields().
    EXPECT_EQ(&table->LookupField(asked), &table->Fields()[0]);
  }
  // The remembered last lookup must not answer for another name.
  EXPECT_EQ(table->AsString(table->LookupField("code")), "c1");
  EXPECT_EQ(table->AsString(table->LookupField("name")), "n1");
  EXPECT_EQ(table->AsString(table->LookupField("CODE")), "c1");
  // "NAM" is a prefix and "NAMEX" is longer: only whole names match. "naмe" has a non-ASCII
  // letter, which case folding does not match.
  for (const char* missing : {"nme", "NAMEX", "", "NAM", "naмe"}) {
    SCOPED_TRACE(missing);
    // The message quotes the name as it was asked.
    EXPECT_EQ(ErrorOf([&] { table->LookupField(missing); }), "Field not found : \"" + std::string(missing) + "\"");
    // A failed lookup leaves the table open on record 1.
    EXPECT_FALSE(table->Eof());  // the table stays open and positioned
    EXPECT_EQ(table->RecNo(), 1);
  }
}

TEST_F(DbfRecordsTest, ReopeningForgetsTheFieldsOfTheFormerTable) {
  DbfTableSpec first;
  first.fields = {{"A", 'C', 2}, {"CODE", 'C', 4}};
  first.records = {{{"aa", "1111"}}};
  DbfTableSpec second;
  second.fields = {{"CODE", 'C', 3}};
  second.records = {{{"222"}}};
  Write("A.DBF", first);
  Write("B.DBF", second);

  DbfTable table;
  table.Open(dir_ / "A.DBF");
  EXPECT_EQ(table.AsString(table.LookupField("code")), "1111");
  // Close drops the field list, so the lookup after it fails.
  table.Close();
  EXPECT_FALSE(table.Active());
  EXPECT_THROW(table.LookupField("code"), KladrError);
  table.Close();  // closing a closed table does nothing
  // B has CODE at offset 1, where A had it at 3; the new layout replaces the old one.
  table.Open(dir_ / "B.DBF");
  EXPECT_EQ(table.LookupField("code").offset, 1);
  EXPECT_EQ(table.AsString(table.LookupField("code")), "222");
}

TEST_F(DbfRecordsTest, FieldOfAnotherLayoutReadsNothing) {
  auto table = OpenTable(Write("T.DBF", NumberedTable(2, {})));
  // Offset 5 plus size 100 reaches past the 7-byte record, so FieldBytes returns nothing rather
  // than reading beyond it.
  DbfField foreign;
  foreign.name = "X";
  foreign.offset = 5;
  foreign.size = 100;
  EXPECT_EQ(table->FieldBytes(foreign), "");
}

// "p" followed by the number, so a PAD value shows which record it was read from.
std::string PadOf(int64_t n) {
  std::string pad = "p";
  pad += std::to_string(n);
  return pad;
}

// A table of several read windows: record n holds n, padded to a wide record.
class DbfLargeTableTest : public TempFolderTest {
 protected:
  // Records are 1 + 8 + 291 = 300 bytes, so 6000 of them take 1.8 MB.
  static constexpr int kRecords = 6000;  // about 1.8 MB with 300-byte records

  void SetUp() override {
    TempFolderTest::SetUp();
    DbfTableSpec spec;
    spec.fields = {{"N", 'C', 8}, {"PAD", 'C', 291}};
    for (int i = 1; i <= kRecords; ++i) {
      // Deleted: every 7th record, a run across the first window boundaries and the last 2000.
      const bool deleted = i % 7 == 0 || (i >= 20 && i <= 40) || (i > 1700 && i < 1800) || i > kRecords - 2000;
      spec.records.push_back({{std::to_string(i), PadOf(i)}, deleted});
      if (!deleted) present_.push_back(i);
    }
    path_ = Write("BIG.DBF", spec);
  }

  std::filesystem::path path_;
  std::vector<int64_t> present_;
};

TEST_F(DbfLargeTableTest, SequentialScanSeesEveryPresentRecordInOrder) {
  auto table = OpenTable(path_);
  const DbfField& n = table->LookupField("N");
  const DbfField& pad = table->LookupField("PAD");
  std::vector<int64_t> seen;
  for (table->First(); !table->Eof(); table->Next()) {
    // Record n holds n, so its value must equal RecNo.
    const int64_t number = std::stoll(table->AsString(n));
    ASSERT_EQ(number, table->RecNo());
    ASSERT_EQ(table->AsString(pad), PadOf(number));
    seen.push_back(number);
  }
  EXPECT_EQ(seen, present_);
  // The run of deleted records at the end moved the read window on; the last
  // present record is still the current one.
  EXPECT_EQ(table->AsString(n), std::to_string(present_.back()));
  EXPECT_EQ(table->RecNo(), present_.back());
}

TEST_F(DbfLargeTableTest, GoToRecordReachesAnyRecordInAnyOrder) {
  auto table = OpenTable(path_);
  const DbfField& n = table->LookupField("N");
  std::vector<int64_t> targets;
  // The step is 1 + (r % 5)^2 * 40: from 1 it goes to 42, then 203, then 564.
  for (int64_t r = 1; r <= kRecords; r += 1 + (r % 5) * (r % 5) * 40) targets.push_back(r);  // rising, uneven gaps
  // 7, 1750 and 5999 are deleted records; GoToRecord reaches them as well.
  targets.insert(targets.end(), {kRecords, 1, 3000, 2999, 5999, 7, 7, 4000, 1750});  // jumps both ways
  for (int64_t r : targets) {
    SCOPED_TRACE(r);
    table->GoToRecord(r);
    ASSERT_FALSE(table->Eof());
    ASSERT_EQ(table->RecNo(), r);
    ASSERT_EQ(table->AsString(n), std::to_string(r));  // deleted records too
  }
  // Next goes on from there to the following present record.
  table->GoToRecord(19);
  table->Next();
  EXPECT_EQ(table->RecNo(), 41);
  // Numbers outside 1 to kRecords put the table at its end with empty field values.
  table->GoToRecord(0);
  EXPECT_TRUE(table->Eof());
  EXPECT_EQ(table->AsString(n), "");
  table->GoToRecord(kRecords + 1);
  EXPECT_TRUE(table->Eof());
  // First recovers from an out-of-range GoToRecord.
  table->First();
  EXPECT_EQ(table->RecNo(), 1);
}

TEST_F(DbfLargeTableTest, ShowDeletedVisitsEveryRecord) {
  DbfTable table;
  // Set before Open, so the scan starts on record 1 and counts all 6000, deleted ones too.
  table.SetShowDeleted(true);
  table.Open(path_);
  const auto visited = VisitedRecords(table);
  ASSERT_EQ(visited.size(), size_t(kRecords));
  EXPECT_EQ(visited.back(), kRecords);
}

#ifndef _WIN32
// A table cut short by another program while it is read (Windows keeps other
// writers out): the scan stops with a read error naming the table, in the
// operator's language, instead of handing out records that are not there.
TEST_F(DbfLargeTableTest, ATableCutShortWhileReadStopsWithARussianReadError) {
  auto table = OpenTable(path_);
  // The file is cut to its 97-byte header while the table still counts 6000 records, so a later
  // read finds no data.
  std::filesystem::resize_file(path_, 32 + 2 * 32 + 1);  // the header alone
  std::string message;
  try {
    // The body is empty: only the reads done by First and Next matter.
    for (table->First(); !table->Eof(); table->Next()) {
    }
  } catch (const KladrError& e) {
    // The read failure is a file access error, not a format error.
    EXPECT_EQ(e.kind(), ErrorKind::kFileAccess);
    message = e.what();
  }
  // The path in the message is converted to UTF-8 by the platform helper.
  EXPECT_EQ(message, "не удалось прочитать файл \"" + platform::PathToUtf8(path_) + "\": неожиданный конец файла");
}
#endif

}  // namespace
}  // namespace kladr::test
