/*
 * Converts CP866 text to UTF-8 or to Windows-1251 through two 128-entry tables built at compile
 * time from the code point of each byte 0x80 to 0xFF. Both converters copy each run of bytes below
 * 0x80 in one append and look up every higher byte in their table. Cp866ToUtf8 wraps the UTF-8
 * converter with a pre-reserved string.
 */
#include "kladr/cp866.h"

#include <array>
#include <cstdint>

namespace kladr {
namespace {

// IBM 866: the Unicode code point of every byte from 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kCp866High = {
    // 0x80-0x9F: А-Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0-0xAF: а-п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0-0xDF: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0-0xEF: р-я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0-0xFF: Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ no-break space
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// Three bytes suffice because every table entry is a char16_t, below 0x10000.
struct Utf8Sequence {
  uint8_t length = 0;
  char bytes[3] = {};
};

// Only the two- and three-byte forms are needed, since every table entry is at least 0x80. For
// example, 0x0410 gives 0xC0|0x10 = 0xD0, then 0x80|0x10 = 0x90.
constexpr Utf8Sequence EncodeUtf8(char16_t cp) {
  Utf8Sequence s;
  if (cp < 0x800) {
    s.length = 2;
    s.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
    s.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s.length = 3;
    s.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
    s.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// Code page 1251 byte of a character that CP866 can produce; -1 where 1251 lacks it.
constexpr int Windows1251Of(char16_t cp) {
  // А to я are contiguous both as code points and as 1251 bytes. For example, 0x0416 maps to 0xC0
  // + 6 = 0xC6.
  if (cp >= 0x0410 && cp <= 0x044F) return 0xC0 + (cp - 0x0410);
  switch (cp) {
    case 0x0401: return 0xA8;  // Ё
    case 0x0451: return 0xB8;  // ё
    case 0x0404: return 0xAA;  // Є
    case 0x0454: return 0xBA;  // є
    case 0x0407: return 0xAF;  // Ї
    case 0x0457: return 0xBF;  // ї
    case 0x040E: return 0xA1;  // Ў
    case 0x045E: return 0xA2;  // ў
    case 0x2116: return 0xB9;  // №
    case 0x00A0: case 0x00A4: case 0x00B0: case 0x00B7:
      return cp;  // same position in both code pages
    // The table's other characters, such as the shades and box drawing, get -1, and the converter
    // drops them.
    default: return -1;
  }
}

// Both tables are indexed by byte minus 0x80 and computed entirely at compile time.
constexpr auto kUtf8High = [] {
  std::array<Utf8Sequence, 128> table{};
  for (size_t i = 0; i < table.size(); ++i) table[i] = EncodeUtf8(kCp866High[i]);
  return table;
}();

constexpr auto kWindows1251High = [] {
  // int16_t holds both the bytes 0 to 0xFF and the -1 marker, which a char could not tell apart.
  std::array<int16_t, 128> table{};
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<int16_t>(Windows1251Of(kCp866High[i]));
  return table;
}();

// Length of the leading run of bytes below 0x80.
size_t AsciiPrefix(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

}  // namespace

void AppendCp866AsUtf8(std::string_view cp866, std::string& out) {
  while (!cp866.empty()) {
    const size_t ascii = AsciiPrefix(cp866);
    out.append(cp866.data(), ascii);
    cp866.remove_prefix(ascii);
    // High bytes are handled one by one until the next ASCII byte, and then the outer loop resumes
    // the bulk copy.
    while (!cp866.empty() && static_cast<unsigned char>(cp866.front()) >= 0x80) {
      const Utf8Sequence& s = kUtf8High[static_cast<unsigned char>(cp866.front()) - 0x80];
      out.append(s.bytes, s.length);
      cp866.remove_prefix(1);
    }
  }
}

std::string Cp866ToUtf8(std::string_view cp866) {
  std::string out;
  // The reserve is only a hint: a byte can need up to three UTF-8 bytes, so box drawing may grow
  // the string further.
  out.reserve(cp866.size() * 2);
  AppendCp866AsUtf8(cp866, out);
  return out;
}

void AppendCp866AsWindows1251(std::string_view cp866, std::string& out) {
  while (!cp866.empty()) {
    const size_t ascii = AsciiPrefix(cp866);
    out.append(cp866.data(), ascii);
    cp866.remove_prefix(ascii);
    while (!cp866.empty() && static_cast<unsigned char>(cp866.front()) >= 0x80) {
      const int16_t b = kWindows1251High[static_cast<unsigned char>(cp866.front()) - 0x80];
      // Bytes with no 1251 counterpart are dropped, so the output is never longer than the input.
      if (b >= 0) out += static_cast<char>(b);
      cp866.remove_prefix(1);
    }
  }
}

}  // namespace kladr
