// UTF-8 to Windows-1251: the whole mapping against the system's converter,
// named characters, malformed input, and ASCII runs around the fast path.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "output/cp1251.h"

#ifndef _WIN32
#include <iconv.h>
#endif

namespace kladr {
namespace {

// Encodes a code point as UTF-8 without checking it, so surrogates would come out encoded too.
// Example: U+0410 gives 0xC0|(0x410>>6) = 0xD0, then 0x80|(0x410&0x3F) = 0x90.
std::string Utf8Of(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

#ifndef _WIN32
// The C library's own WINDOWS-1251 table: the byte for a character, or "".
class SystemConverter {
 public:
  // iconv_open takes the target encoding first and the source second.
  SystemConverter() : cd_(iconv_open("WINDOWS-1251", "UTF-8")) {}
  ~SystemConverter() {
    if (Available()) iconv_close(cd_);
  }
  // iconv_open signals failure by returning (iconv_t)-1.
  bool Available() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  std::string Convert(const std::string& utf8) {
    // Calling iconv with null buffers resets its state, so a failed conversion does not spill into
    // the next one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // Eight bytes is room enough for the output of one character.
    char out[8];
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* o = out;
    size_t outLeft = sizeof out;
    // Any failure, whether the character has no mapping or the input is invalid, yields "", the
    // same as a character that is dropped.
    if (iconv(cd_, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1)) return "";
    // Only the bytes iconv actually wrote, from out up to o.
    return std::string(out, o);
  }

 private:
  iconv_t cd_;
};

TEST(Utf8ToWindows1251, EveryCharacterMatchesTheSystemTable) {
  SystemConverter system;
  if (!system.Available()) GTEST_SKIP() << "no WINDOWS-1251 converter";
  int mapped = 0;
  // Every code point up to 0x2FFFF is checked; above 0x30000 the loop steps by 0x101 and checks a
  // sample.
  for (uint32_t cp = 0; cp <= 0x10FFFF; cp = (cp < 0x30000 ? cp + 1 : cp + 0x101)) {
    // Surrogates are not scalar values and have no valid UTF-8 form.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string utf8 = Utf8Of(cp);
    const std::string expected = system.Convert(utf8);
    // ASSERT stops at the first mismatching code point and prints it in hex.
    ASSERT_EQ(Utf8ToWindows1251(utf8), expected) << "U+" << std::hex << cp;
    // Counts code points at or above 0x80 that gave a byte; the check below expects 127, one short
    // of the 128 upper-half bytes.
    if (cp >= 0x80 && !expected.empty()) ++mapped;
  }
  EXPECT_EQ(mapped, 127);  // every upper-half byte but 0x98 has a character
}
#endif

// An empty expected string means the character has no Windows-1251 byte and is dropped.
TEST(Utf8ToWindows1251, NamedCharacters) {
  const struct {
    uint32_t cp;
    std::string expected;
  } cases[] = {
      {0x0410, "\xC0"}, {0x044F, "\xFF"}, {0x0401, "\xA8"}, {0x0451, "\xB8"}, {0x2116, "\xB9"},
      {0x00A0, "\xA0"}, {0x20AC, "\x88"}, {0x2122, "\x99"}, {0x0490, "\xA5"}, {0x00BB, "\xBB"},
      {0x0098, ""},     {0x00E9, ""},     {0x4E2D, ""},     {0x1F600, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToWindows1251(Utf8Of(c.cp)), c.expected) << std::hex << c.cp;
}

TEST(Utf8ToWindows1251, AsciiIsCopiedUnchanged) {
  std::string all;
  // All 128 ASCII codes, NUL included, must pass through byte for byte.
  for (int c = 0; c < 0x80; ++c) all += static_cast<char>(c);
  EXPECT_EQ(Utf8ToWindows1251(all), all);
}

// Each case shows invalid bytes removed while the valid neighbours stay; e.g. a lead byte cut
// short does not swallow the ';' after it.
TEST(Utf8ToWindows1251, MalformedBytesAreDropped) {
  const struct {
    const char* label;
    std::string input;
    std::string expected;
  } cases[] = {
      {"lone continuation", "a\x80" "b", "ab"},
      {"lead at the end", "a\xD0", "a"},
      {"lead before ASCII", "\xD0;", ";"},
      {"three-byte cut short", "\xE2\x84;", ";"},
      {"overlong semicolon", "\xC0\xBB", ""},
      {"overlong Cyrillic A", "\xE0\x90\x90", ""},
      {"surrogate", "\xED\xA0\x80", ""},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", ""},
      {"invalid leads", "\xF5\xFE\xFF", ""},
      {"valid after invalid", "\xFF\xD0\x90", "\xC0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToWindows1251(c.input), c.expected) << c.label;
}

// A Cyrillic letter at every offset around the eight-byte ASCII steps.
TEST(Utf8ToWindows1251, CyrillicAtAnyOffsetInAsciiRuns) {
  // before runs 0..19 and after runs 0, 3, ..., 18, which moves the two-byte letter across several
  // eight-byte boundaries.
  for (size_t before = 0; before < 20; ++before) {
    for (size_t after = 0; after < 20; after += 3) {
      // Я is 0xD0 0xAF in UTF-8 and 0xDF in Windows-1251.
      const std::string left(before, 'a'), right(after, 'z');
      EXPECT_EQ(Utf8ToWindows1251(left + "\xD0\xAF" + right), left + "\xDF" + right)
          << before << " " << after;
    }
  }
}

TEST(Utf8ToWindows1251, AppendKeepsWhatIsThere) {
  std::string out = "head;";
  // The converted bytes go after "head;", which is left as it was.
  AppendUtf8AsWindows1251("\xD0\xA0\xD0\xBE\xD1\x81\xD1\x81\xD0\xB8\xD1\x8F", out);  // Россия
  EXPECT_EQ(out, "head;\xD0\xEE\xF1\xF1\xE8\xFF");
}

// Back to UTF-8 for showing a package's texts: every byte but 0x98 comes back.
TEST(Windows1251ToUtf8, EveryByteRoundTrips) {
  // Starts at 1, so NUL is left out; 0x98 is skipped because no character maps to it.
  std::string all;
  for (int b = 1; b < 256; ++b)
    if (b != 0x98) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToWindows1251(Windows1251ToUtf8(all)), all);
  // A 0x98 in the input yields nothing, so the text ends with № (0xB9).
  EXPECT_EQ(Windows1251ToUtf8("\xD0\xEE\xF1\xF1\xE8\xFF \xB9\x98"), "Россия №");
}

}  // namespace
}  // namespace kladr
