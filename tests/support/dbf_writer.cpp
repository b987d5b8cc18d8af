/*
 * Builds dBase table bytes from a spec and offers raw byte helpers for bending them. BuildDbf lays
 * out the 32-byte header, one 32-byte descriptor per field, the 0x0D terminator, the records and
 * an optional end marker; PutU16 and PutU32 write its numbers little-endian. WriteBytes and
 * ReadBytes move bytes to and from files. Utf8ToCp866 turns fixture text into table bytes, and
 * MakeTempDir gives each test a fresh folder.
 */
#include "tests/support/dbf_writer.h"

#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>

#include <unistd.h>

namespace kladr::test {

// Little-endian: 0x1234 puts 0x34 at o and 0x12 at o+1. The bytes must already exist in b, because
// the string is not grown.
void PutU16(std::string& b, size_t o, uint16_t v) {
  b[o] = static_cast<char>(v & 0xFF);
  b[o + 1] = static_cast<char>(v >> 8);
}

void PutU32(std::string& b, size_t o, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[o + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string BuildDbf(const DbfTableSpec& spec) {
  // Each record starts with a one-byte deletion flag, so fields of 10 and 5 give a length of 16.
  int recordLength = 1;
  for (const auto& f : spec.fields) recordLength += f.length;
  // 32 fixed bytes, 32 per field descriptor, and 1 for the terminator: two fields give 97.
  const size_t headerLength = 32 + 32 * spec.fields.size() + 1;
  std::string out(headerLength, '\0');
  out[0] = static_cast<char>(spec.version);
  out[1] = 124;  // 2024-01-01
  out[2] = 1;
  out[3] = 1;
  // Record count at offset 4, header length at 8 and record length at 10. The lengths are cut to
  // 16 bits.
  PutU32(out, 4, static_cast<uint32_t>(spec.records.size()));
  PutU16(out, 8, static_cast<uint16_t>(headerLength));
  PutU16(out, 10, static_cast<uint16_t>(recordLength));
  out[29] = static_cast<char>(spec.languageDriver);
  size_t pos = 32;
  int offset = 1;
  for (const auto& f : spec.fields) {
    // Names longer than 11 bytes are cut; shorter ones stay NUL-padded from the zeroed string.
    for (size_t i = 0; i < f.name.size() && i < 11; ++i) out[pos + i] = f.name[i];
    out[pos + 11] = f.type;
    // The field's offset within the record counts the flag byte, so the first field sits at 1.
    PutU32(out, pos + 12, static_cast<uint32_t>(offset));
    // Only the low byte of the length is stored; a length of 300 stores 44, while the records
    // still use all 300 bytes.
    out[pos + 16] = static_cast<char>(f.length & 0xFF);
    out[pos + 17] = static_cast<char>(f.decimals);
    offset += f.length;
    pos += 32;
  }
  out[pos] = 0x0D;
  for (const auto& r : spec.records) {
    out += r.deleted ? '*' : ' ';
    for (size_t i = 0; i < spec.fields.size(); ++i) {
      // Missing values become blanks and long ones are cut, so every record is exactly
      // recordLength bytes.
      std::string v = i < r.values.size() ? r.values[i] : std::string();
      v.resize(static_cast<size_t>(spec.fields[i].length), ' ');
      out += v;
    }
  }
  if (spec.endOfFileMarker) out += '\x1A';
  return out;
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  // trunc replaces any earlier file with these bytes.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot write " + path.string());
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteDbf(const std::filesystem::path& path, const DbfTableSpec& spec) { WriteBytes(path, BuildDbf(spec)); }

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Decodes UTF-8 by hand without checking continuation bytes. А to п (U+0410 to 043F) map to 0x80
// to 0xAF, and р to я map to 0xE0 to 0xEF. For example Ж, U+0416, becomes 0x86.
std::string Utf8ToCp866(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    unsigned cp = 0;
    int len = 1;
    // A lead byte whose sequence would run past the end keeps cp 0 and len 1. It yields '?', and
    // decoding resumes at the next byte; a stray continuation byte does the same.
    if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      len = 2;
    } else if ((c & 0xF0) == 0xE0 && i + 2 < s.size()) {
      cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      // Four-byte sequences lie beyond every mapped code point, so each is skipped whole as a
      // single '?'.
      len = 4;
    }
    i += static_cast<size_t>(len);
    if (cp >= 0x410 && cp <= 0x43F) out += static_cast<char>(0x80 + (cp - 0x410));
    else if (cp >= 0x440 && cp <= 0x44F) out += static_cast<char>(0xE0 + (cp - 0x440));
    else if (cp == 0x401) out += static_cast<char>(0xF0);
    else if (cp == 0x451) out += static_cast<char>(0xF1);
    else if (cp == 0x2116) out += static_cast<char>(0xFC);
    else out += '?';
  }
  return out;
}

// Names mix the process id, a per-process counter and a random number, so separate processes and
// repeated calls choose different names. create_directory returns false for an existing folder,
// and up to 100 names are tried.
std::filesystem::path MakeTempDir(const std::string& prefix) {
  static std::atomic<int> counter{0};
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto p = std::filesystem::temp_directory_path() /
             (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
              std::to_string(rd() % 100000));
    if (std::filesystem::create_directory(p)) return p;
  }
  throw std::runtime_error("cannot create a temporary folder");
}

}  // namespace kladr::test
