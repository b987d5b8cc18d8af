// The key tables behind the package comparison: records matched by their code
// however the file's bytes arrive, quoted fields kept whole, repeated keys
// matched in file order, and a file of the wrong form reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/compare/record_key_table.h"

namespace kladr {
namespace {

// Kind numbers as RegionFileName numbers them: 0 gives the kladr file and 3 the altnames file; the
// houses file's key sits in a different field.
constexpr int kKladr = 0, kDoma = 2, kAltnames = 3;

// Fed in pieces of `piece` bytes (0: whole).
RecordKeyTable Table(int kind, const std::string& bytes, size_t piece = 0) {
  // Builds a table from `bytes` fed in slices. With piece 0 the slice is set one byte longer than
  // the input, so the loop feeds it once; empty input feeds nothing at all. For 10 bytes in pieces
  // of 3, Feed gets slices at 0, 3, 6 and 9, and the last holds one byte because substr stops at
  // the end. Every input given here is well formed, so Finish must report no problems.
  RecordKeyTable table(kind);
  if (piece == 0) piece = bytes.size() + 1;
  for (size_t at = 0; at < bytes.size(); at += piece) table.Feed(std::string_view(bytes).substr(at, piece));
  EXPECT_EQ(table.Finish(), std::vector<std::string>{}) << bytes;
  return table;
}

// Records are matched by key, never by position. For "a repeated key matched in file order", the
// old 01 records a and b meet the new a and c: a is unchanged and b against c counts as changed.
// The new d has no partner and counts as added. For "code changes keyed by both codes", 01/02
// changes its third field, 01/03 is removed and 01/04 is added.
TEST(RecordKeyTable, CountsAddedRemovedAndChangedByKey) {
  struct Case {
    const char* what;
    int kind;
    std::string older, newer;
    uint64_t added, removed, changed;
  };
  const std::vector<Case> cases = {
      {"same lines", kKladr, "a;г;01;;;;;0\nb;г;02;;;;;0\n", "a;г;01;;;;;0\nb;г;02;;;;;0\n", 0, 0, 0},
      {"a line added, one removed", kKladr, "a;г;01;;;;;0\nb;г;02;;;;;0\n", "a;г;01;;;;;0\nc;г;03;;;;;0\n", 1, 1, 0},
      {"a name changed, the key kept", kKladr, "a;г;01;;;;;0\n", "b;г;01;;;;;0\n", 0, 0, 1},
      {"unsorted files", kKladr, "c;г;03;;;;;0\na;г;01;;;;;0\n", "a;г;01;;;;;0\nc;г;03;;;;;1\n", 0, 0, 1},
      {"the key of houses is their fourth field", kDoma, "1;;ДОМ;0100;;;;\n", "2;;ДОМ;0100;;;;\n", 0, 0, 1},
      {"code changes keyed by both codes", kAltnames, "01;02;5\n01;03;5\n", "01;02;6\n01;04;5\n", 1, 1, 1},
      {"a repeated key matched in file order", kKladr, "a;г;01;;;;;0\nb;г;01;;;;;0\n",
       "a;г;01;;;;;0\nc;г;01;;;;;0\nd;г;01;;;;;0\n", 1, 0, 1},
      {"a repeated key lost", kKladr, "a;г;01;;;;;0\nb;г;01;;;;;0\n", "a;г;01;;;;;0\n", 0, 1, 0},
      {"quoted fields with ; and a line break", kKladr, "\"x;y\";г;01;;;;;0\n\"p\nq\";г;02;;;;;0\n",
       "\"x;y\";г;01;;;;;0\n\"p\nq2\";г;02;;;;;0\n", 0, 0, 1},
      {"a quoted key", kKladr, "a;г;\"0;1\";;;;;0\n", "b;г;\"0;1\";;;;;0\n", 0, 0, 1},
      {"empty files", kKladr, "", "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Each case is fed whole, byte by byte and in 3-byte pieces. A cut inside a two-byte letter, a
    // quoted field or a line break must leave the counts unchanged.
    for (const size_t piece : {size_t{0}, size_t{1}, size_t{3}}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
      RecordKeyTable older = Table(c.kind, c.older, piece), newer = Table(c.kind, c.newer, piece);
      const RecordDifference d = CompareRecordKeys(older, newer);
      EXPECT_EQ(d.added, c.added);
      EXPECT_EQ(d.removed, c.removed);
      EXPECT_EQ(d.changed, c.changed);
    }
  }
}

// Finish names the first bad line of each kind of problem, with the total count of such lines.
// Lines with the wrong number of fields are still kept, which gives 3 records in the first case.
// An unterminated last line and a line with an unclosed quote are not kept.
TEST(RecordKeyTable, AFileOfTheWrongFormIsReported) {
  struct Case {
    int kind;
    std::string bytes;
    std::vector<std::string> problems;
    uint64_t kept;  // records in the table
  };
  const std::vector<Case> cases = {
      {kKladr, "a;г;01;;;;;0\na;г;02;;;;0\na;г;03\n", {"строка 2: полей 7 вместо 8 (всего таких строк 2)"}, 3},
      {kAltnames, "01;02;5\n01;03;5", {"последняя строка не заканчивается переводом строки"}, 1},
      {kAltnames, "01;02;\"5\n", {"файл обрывается внутри поля в кавычках"}, 0},
      // Hostile files: nothing past the bounds is kept.
      {kAltnames, "01;02;5\n" + std::string(kMaxRecordLineBytes + 1, 'x') + "\n01;03;5\n",
       {"строка 2: длиннее 65536 байт (всего таких строк 1)"}, 2},
      {kKladr, "a;г;" + std::string(kMaxRecordKeyBytes + 1, '7') + ";;;;;0\na;г;01;;;;;0\n",
       {"строка 1: код длиннее 64 байт (всего таких строк 1)"}, 1},
  };
  for (const Case& c : cases) {
    RecordKeyTable table(c.kind);
    table.Feed(c.bytes);
    EXPECT_EQ(table.Finish(), c.problems) << c.bytes.substr(0, 80);
    EXPECT_EQ(table.Records(), c.kept) << c.bytes.substr(0, 80);
  }
}

}  // namespace
}  // namespace kladr
