// CP866 text to UTF-8 and straight to Windows-1251.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kladr/cp866.h"
#include "output/cp1251.h"

#ifndef _WIN32
#include <iconv.h>
#endif

namespace kladr {
namespace {

std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

// Decodes one UTF-8 character that must fill the whole text; -1 when it does not.
long DecodeSingle(const std::string& s) {
  if (s.empty()) return -1;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  size_t length = 0;
  long cp = 0;
  // A byte below 0x80 is its own code point, but only when it is the whole text.
  if (b(0) < 0x80) return s.size() == 1 ? b(0) : -1;
  // Only two- and three-byte lead bytes are accepted, so a four-byte form or a stray continuation
  // byte yields -1.
  if ((b(0) & 0xE0) == 0xC0) length = 2, cp = b(0) & 0x1F;
  else if ((b(0) & 0xF0) == 0xE0) length = 3, cp = b(0) & 0x0F;
  else return -1;
  if (s.size() != length) return -1;
  for (size_t i = 1; i < length; ++i) {
    if ((b(i) & 0xC0) != 0x80) return -1;
    // For D0 81, cp starts as 0xD0 & 0x1F = 0x10, then (0x10 << 6) | (0x81 & 0x3F) = 0x401.
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  // C1 81 would decode to 0x41 in two bytes; such overlong forms are refused.
  return (length == 2 && cp < 0x80) || (length == 3 && cp < 0x800) ? -1 : cp;  // no overlong forms
}

TEST(Cp866ToUtf8Test, ClassifierExamples) {
  EXPECT_EQ(Cp866ToUtf8("\x8C\xAE\xE1\xAA\xA2\xA0"), "Москва");
  EXPECT_EQ(Cp866ToUtf8("\xF0"), "\xD0\x81");  // Ё
  EXPECT_EQ(Cp866ToUtf8("\xFC"), "№");
  EXPECT_EQ(Cp866ToUtf8("\xFF"), "\xC2\xA0");  // no-break space
  EXPECT_EQ(Cp866ToUtf8("\x83. \x8C\xAE\xE1\xAA\xA2\xA0, \xE3\xAB. 1-\xEF 9"), "Г. Москва, ул. 1-я 9");
  EXPECT_EQ(Cp866ToUtf8(""), "");
  EXPECT_EQ(Cp866ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Cp866ToUtf8Test, EveryByteIsOneDistinctCharacter) {
  std::set<long> seen;
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    // Each byte must become exactly one well-formed character, and the set proves no two bytes
    // share a code point, so the mapping is one to one.
    const long cp = DecodeSingle(Cp866ToUtf8(Byte(b)));
    ASSERT_GE(cp, 0) << "not one well-formed UTF-8 character";
    if (b < 0x80) EXPECT_EQ(cp, b);
    else EXPECT_GE(cp, 0x80);
    EXPECT_TRUE(seen.insert(cp).second) << "code point used twice: " << cp;
  }
}

TEST(Cp866ToUtf8Test, StandardCharacters) {
  // 0x80..0xAF run straight onto U+0410..U+043F, and 0xE0..0xEF continue at U+0440, past the block
  // in between.
  for (int i = 0; i < 48; ++i) EXPECT_EQ(DecodeSingle(Cp866ToUtf8(Byte(0x80 + i))), 0x410 + i) << i;  // А..п
  for (int i = 0; i < 16; ++i) EXPECT_EQ(DecodeSingle(Cp866ToUtf8(Byte(0xE0 + i))), 0x440 + i) << i;  // р..я
  const struct {
    int byte;
    long cp;
  } anchors[] = {
      {0xB0, 0x2591}, {0xB3, 0x2502}, {0xBF, 0x2510}, {0xC4, 0x2500}, {0xC5, 0x253C}, {0xCD, 0x2550},
      {0xD9, 0x2518}, {0xDA, 0x250C}, {0xDB, 0x2588}, {0xDF, 0x2580}, {0xF0, 0x0401}, {0xF1, 0x0451},
      {0xF2, 0x0404}, {0xF3, 0x0454}, {0xF4, 0x0407}, {0xF5, 0x0457}, {0xF6, 0x040E}, {0xF7, 0x045E},
      {0xF8, 0x00B0}, {0xF9, 0x2219}, {0xFA, 0x00B7}, {0xFB, 0x221A}, {0xFC, 0x2116}, {0xFD, 0x00A4},
      {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  // The bytes outside the letter runs are pinned by their expected code points, one by one.
  for (const auto& a : anchors) EXPECT_EQ(DecodeSingle(Cp866ToUtf8(Byte(a.byte))), a.cp) << a.byte;
}

#ifndef _WIN32
// The C library's own CP866 table, byte by byte.
TEST(Cp866ToUtf8Test, EveryByteMatchesTheSystemTable) {
  const iconv_t cd = iconv_open("UTF-8", "CP866");
  // A C library without a CP866 converter skips the test rather than failing it.
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "the C library has no CP866 converter";
  for (int b = 0; b < 256; ++b) {
    char in[1] = {static_cast<char>(b)};
    char out[8];
    char* inPos = in;
    char* outPos = out;
    size_t inLeft = 1, outLeft = sizeof out;
    // The shift state is reset before each byte, so one conversion cannot affect the next.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(iconv(cd, &inPos, &inLeft, &outPos, &outLeft), static_cast<size_t>(-1)) << b;
    // outPos was advanced past the bytes iconv wrote, so the string holds exactly its output.
    EXPECT_EQ(Cp866ToUtf8(Byte(b)), std::string(out, outPos)) << "byte " << b;
  }
  iconv_close(cd);
}
#endif

TEST(Cp866ToUtf8Test, AppendKeepsWhatIsThere) {
  std::string out = "x=";
  // The append form adds to the end, keeping the "x=" already there.
  AppendCp866AsUtf8("\x8C!", out);
  EXPECT_EQ(out, "x=М!");
}

std::string To1251(const std::string& cp866) {
  std::string out;
  AppendCp866AsWindows1251(cp866, out);
  return out;
}

TEST(Cp866ToWindows1251Test, Letters) {
  // Letters move by a fixed offset per run: 0x8C becomes 0xCC, and 0xE0 becomes 0xF0.
  for (int i = 0; i < 48; ++i) EXPECT_EQ(To1251(Byte(0x80 + i)), Byte(0xC0 + i)) << i;  // А..п
  for (int i = 0; i < 16; ++i) EXPECT_EQ(To1251(Byte(0xE0 + i)), Byte(0xF0 + i)) << i;  // р..я
  for (int b = 0; b < 0x80; ++b) EXPECT_EQ(To1251(Byte(b)), Byte(b));
}

TEST(Cp866ToWindows1251Test, SignsAndDroppedCharacters) {
  const struct {
    int byte;
    int win;  // -1: dropped
  } cases[] = {
      {0xF0, 0xA8}, {0xF1, 0xB8}, {0xF2, 0xAA}, {0xF3, 0xBA}, {0xF4, 0xAF}, {0xF5, 0xBF},
      {0xF6, 0xA1}, {0xF7, 0xA2}, {0xF8, 0xB0}, {0xF9, -1},   {0xFA, 0xB7}, {0xFB, -1},
      {0xFC, 0xB9}, {0xFD, 0xA4}, {0xFE, -1},   {0xFF, 0xA0},
  };
  // A character with no Windows-1251 byte is dropped, not replaced, so the expected output is
  // empty.
  for (const auto& c : cases) EXPECT_EQ(To1251(Byte(c.byte)), c.win < 0 ? "" : Byte(c.win)) << c.byte;
  for (int b = 0xB0; b <= 0xDF; ++b) EXPECT_EQ(To1251(Byte(b)), "") << "box drawing " << b;
  std::string out = "<";
  // The frame bytes C9, CD and BB vanish while the word, the sign and the digit keep their order:
  // 13 bytes in, 10 out after the "<".
  AppendCp866AsWindows1251("\xC9\xCD\x8C\xAE\xE1\xAA\xA2\xA0 \xFC 5\xBB", out);
  EXPECT_EQ(out, "<\xCC\xEE\xF1\xEA\xE2\xE0 \xB9 5");
}

TEST(Cp866ToWindows1251Test, SameBytesAsGoingThroughUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    all += Byte(b);
    // The direct table must agree with going through UTF-8, first byte by byte and then for all
    // 256 bytes joined into one text.
    EXPECT_EQ(To1251(Byte(b)), Utf8ToWindows1251(Cp866ToUtf8(Byte(b))));
  }
  EXPECT_EQ(To1251(all), Utf8ToWindows1251(Cp866ToUtf8(all)));
}

}  // namespace
}  // namespace kladr
