// The header block byte by byte: number fields, fixed fields, names, checksum.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "base/error.h"
#include "package/write/tar_writer.h"
#include "tests/support/archive_reader.h"

namespace kladr {
namespace {

constexpr int64_t kMay17th2010 = 1274054400;  // 2010-05-17 00:00:00 UTC

// Headers here are always 512 bytes, so every fixed offset used with this helper lies inside them.
std::string Field(const std::string& header, size_t offset, size_t width) {
  return header.substr(offset, width);
}

struct NumberCase {
  const char* label;
  std::string name;
  int64_t size;
  int64_t time;
  char type;
  std::string sizeField;    // 12 bytes at 124
  std::string mtimeField;   // 12 bytes at 136
  std::string chksumField;  // 8 bytes at 148 ("" = not checked against a literal)
};

// Test lists show the case's label, not its bytes.
void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.label; }

class TarHeaderNumbers : public ::testing::TestWithParam<NumberCase> {};

// Numbers are written in octal, right-aligned in eleven characters with spaces in place of leading
// zeros, and followed by a space. Size 542 is octal 1036, which gives seven spaces, 1036 and a
// space; the type byte sits at offset 156.
TEST_P(TarHeaderNumbers, FieldsAreWrittenWithSpacesForLeadingZeros) {
  const NumberCase& c = GetParam();
  const std::string h = BuildTarHeader(c.name, c.size, c.time, c.type);
  ASSERT_EQ(h.size(), 512u);
  EXPECT_EQ(Field(h, 124, 12), c.sizeField);
  EXPECT_EQ(Field(h, 136, 12), c.mtimeField);
  if (!c.chksumField.empty()) {
    EXPECT_EQ(Field(h, 148, 8), c.chksumField);
  }
  EXPECT_EQ(h[156], c.type);
}

// LargestSize fills all eleven digits, so it has no leading space. Its mtime, octal 1000000000,
// has ten digits and so a single leading space. Only ReleaseFolder checks its checksum against a
// literal: digits, then a space, then NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, TarHeaderNumbers,
    ::testing::Values(
        NumberCase{"ReleaseFolder", "zelvo/zkladr.update.2010-05-17-00-00-00/", 0, kMay17th2010, '5',
                   "          0 ", "11374103400 ", std::string(" 14007 \0", 8)},
        NumberCase{"File542", "a.txt", 542, 0, '0', "       1036 ", "          0 ", ""},
        NumberCase{"File512", "a.txt", 512, 1, '0', "       1000 ", "          1 ", ""},
        NumberCase{"File8", "a.txt", 8, 7, '0', "         10 ", "          7 ", ""},
        NumberCase{"LargestSize", "a.txt", 077777777777, 01000000000, '0', "77777777777 ",
                   " 1000000000 ", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// A size the eleven digits cannot hold must not wrap into a header that
// reads back as a smaller entry.
TEST(TarHeader, ASizeBeyondTheFieldIsRefused) {
  // Octal 100000000000 is one more than the largest size eleven digits can hold; 2^40 lies far
  // beyond it, and -1 is negative. Each of them must throw.
  for (const int64_t size : {int64_t{0100000000000}, int64_t{1} << 40, int64_t{-1}}) {
    EXPECT_THROW(BuildTarHeader("a.txt", size, 0, '0'), KladrError) << size;
  }
}

TEST(TarHeader, FixedFieldsAreTheSameForEveryEntry) {
  // The fixed fields must not depend on whether the entry is a file ('0') or a folder ('5').
  for (const char type : {'0', '5'}) {
    const std::string h = BuildTarHeader("x", 3, kMay17th2010, type);
    const std::string terminatedZero("     0 \0", 8);
    EXPECT_EQ(Field(h, 100, 8), std::string("   777 \0", 8)) << "mode";
    EXPECT_EQ(Field(h, 108, 8), terminatedZero) << "uid";
    EXPECT_EQ(Field(h, 116, 8), terminatedZero) << "gid";
    EXPECT_EQ(Field(h, 257, 8), "ustar   ") << "magic and version";
    EXPECT_EQ(Field(h, 329, 8), terminatedZero) << "devmajor";
    EXPECT_EQ(Field(h, 337, 8), terminatedZero) << "devminor";
    EXPECT_EQ(Field(h, 157, 100), std::string(100, '\0')) << "linkname";
    EXPECT_EQ(Field(h, 265, 64), std::string(64, '\0')) << "uname, gname";
    EXPECT_EQ(Field(h, 345, 167), std::string(167, '\0')) << "prefix, padding";
  }
}

struct NameCase {
  size_t length;
  std::string expectedField;  // the 100 bytes at offset 0
};

TEST(TarHeader, NamesOfHundredBytesOrMoreAreCutWithoutTerminator) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  // Cycling through 36 distinct characters makes the cut position visible in the compared bytes.
  auto nameOf = [&](size_t n) {
    std::string s;
    while (s.size() < n) s += letters[s.size() % letters.size()];
    return s;
  };
  // Names shorter than 100 bytes end in NUL. Names of 100 bytes or more are cut to exactly 100
  // bytes with no terminator.
  const NameCase cases[] = {
      {99, nameOf(99) + std::string(1, '\0')},
      {100, nameOf(100)},
      {101, nameOf(100)},
      {300, nameOf(100)},
  };
  for (const NameCase& c : cases) {
    const std::string h = BuildTarHeader(nameOf(c.length), 0, 0, '0');
    EXPECT_EQ(Field(h, 0, 100), c.expectedField) << "length " << c.length;
    // The mode field begins with a space ("   777 \0"), so a space at byte 100 shows that a long
    // name did not spill past its field.
    EXPECT_EQ(h[100], ' ') << "the mode field follows unchanged, length " << c.length;
  }
}

// The checksum counts bytes as unsigned: names with bytes above 0x7F (UTF-8 or
// Windows-1251 text) must still give a header that readers accept.
TEST(TarHeader, ChecksumIsTheUnsignedSumWithSpacesInItsField) {
  // The last two names contain bytes above 0x7F; summed as signed char, such bytes would lower the
  // checksum.
  const std::string names[] = {"a", "zelvo/zkladr.update.2010-05-17-00-00-00/source/regions.csv",
                               "\xD0\xA0\xD0\xBE\xD1\x81\xD1\x81\xD0\xB8\xD1\x8F.csv",
                               std::string(100, '\xFF')};
  for (const std::string& name : names) {
    std::string h = BuildTarHeader(name, 123456, kMay17th2010, '0');
    // After the stored value is read, the field is filled with eight spaces before the bytes are
    // summed as unsigned. That is how the checksum is defined, so the two sums must agree.
    const uint64_t stored = test::ParseTarOctal(Field(h, 148, 8));
    // The checksum field ends with a space at 154 and a NUL at 155, which leaves six bytes for the
    // digits.
    EXPECT_EQ(h[154], ' ');
    EXPECT_EQ(h[155], '\0');
    h.replace(148, 8, 8, ' ');
    uint64_t sum = 0;
    for (unsigned char b : h) sum += b;
    EXPECT_EQ(stored, sum) << name;
  }
}

}  // namespace
}  // namespace kladr
