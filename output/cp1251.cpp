// UTF-8 to Windows-1251. Data files are mostly ASCII with Cyrillic words, so
// ASCII runs are copied eight bytes at a time and the Cyrillic block (two-byte
// sequences led by D0 or D1) goes through a small direct table. Anything that
// is not well-formed UTF-8 (stray or missing continuation bytes, overlong forms,
// surrogates) is dropped byte by byte, like a character the code page lacks.
#include "output/cp1251.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace kladr {
namespace {

// The upper half of code page 1251: the Unicode character of bytes 0x80..0xFF
// (0 where the code page has no character, at 0x98).
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

// Reverse lookups: one table for U+0000..U+04FF (Latin-1 and Cyrillic), one for
// the General Punctuation and Letterlike rows U+2000..U+21FF. 0 means "none".
struct ReverseTables {
  std::array<unsigned char, 0x500> low{};
  std::array<unsigned char, 0x200> punctuation{};

  constexpr ReverseTables() {
    for (unsigned i = 0; i < kUpperHalf.size(); ++i) {
      const char16_t c = kUpperHalf[i];
      const auto byte = static_cast<unsigned char>(0x80 + i);
      if (c == 0) continue;
      if (c < low.size()) low[c] = byte;
      else if (c >= 0x2000 && c < 0x2000 + punctuation.size()) punctuation[c - 0x2000] = byte;
    }
  }
};

constexpr ReverseTables kReverse;

constexpr bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The code page byte of a non-ASCII code point, or 0.
inline unsigned char EncodeCodePoint(uint32_t cp) {
  if (cp < kReverse.low.size()) return kReverse.low[cp];
  if (cp >= 0x2000 && cp < 0x2000 + kReverse.punctuation.size()) return kReverse.punctuation[cp - 0x2000];
  return 0;
}

// Length of the run of ASCII bytes at the start of [p, end).
inline size_t AsciiRunLength(const unsigned char* p, const unsigned char* end) {
  const unsigned char* start = p;
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & kHighBits) break;
    p += 8;
  }
  while (p < end && *p < 0x80) ++p;
  return static_cast<size_t>(p - start);
}

// Converts [in, end) to out, which may be in itself (out <= in): the output never
// outruns the input. Returns the end of the output.
unsigned char* Convert(const unsigned char* in, const unsigned char* end, unsigned char* out) {
  while (in < end) {
    const size_t run = AsciiRunLength(in, end);
    if (out != in) std::memmove(out, in, run);
    in += run;
    out += run;
    if (in == end) break;

    const unsigned char lead = *in;
    const size_t left = static_cast<size_t>(end - in);
    // Cyrillic block U+0400..U+047F, the common case.
    if ((lead == 0xD0 || lead == 0xD1) && left >= 2 && IsContinuation(in[1])) {
      const uint32_t cp = ((lead & 0x1Fu) << 6) | (in[1] & 0x3Fu);
      if (const unsigned char b = kReverse.low[cp]) *out++ = b;
      in += 2;
      continue;
    }

    uint32_t cp = 0;
    size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07u;
    }
    bool wellFormed = length > 0 && left >= length;
    for (size_t i = 1; wellFormed && i < length; ++i) {
      if (!IsContinuation(in[i])) wellFormed = false;
      else cp = (cp << 6) | (in[i] & 0x3Fu);
    }
    if (wellFormed) {
      // Overlong three- and four-byte forms, surrogates and code points past
      // U+10FFFF are not characters.
      if ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
          (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        wellFormed = false;
    }
    if (!wellFormed) {
      ++in;  // drop the offending byte and resynchronise on the next one
      continue;
    }
    if (const unsigned char b = EncodeCodePoint(cp)) *out++ = b;
    in += length;
  }
  return out;
}

}  // namespace

void ConvertToWindows1251InPlace(std::string& text, size_t from) {
  auto* begin = reinterpret_cast<unsigned char*>(text.data());
  unsigned char* const start = begin + from;
  unsigned char* const end = begin + text.size();
  text.resize(static_cast<size_t>(Convert(start, end, start) - begin));
}

void AppendUtf8AsWindows1251(std::string_view utf8, std::string& out) {
  const size_t start = out.size();
  out.append(utf8);
  ConvertToWindows1251InPlace(out, start);
}

std::string Utf8ToWindows1251(std::string_view utf8) {
  std::string out(utf8);
  ConvertToWindows1251InPlace(out, 0);
  return out;
}

std::string Windows1251ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    const char16_t cp = b < 0x80 ? b : kUpperHalf[b - 0x80];
    if (cp == 0 && b != 0) continue;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace kladr
