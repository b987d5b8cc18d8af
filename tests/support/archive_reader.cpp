/*
 * Reads a .tar.gz without relying on the package writer. Gunzip inflates exactly one gzip member
 * through zlib and refuses damaged data or trailing bytes. SplitTar then walks the 512-byte
 * blocks: it checks each header's checksum, reads the number fields with ParseTarOctal, and cuts
 * out each entry's data before requiring the NUL end blocks. ReadTarGzArchive chains file reading,
 * Gunzip and SplitTar, and FindEntry looks entries up by name.
 */
#include "tests/support/archive_reader.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kladr::test {
namespace {

constexpr size_t kBlock = 512;
constexpr int kGzipOnlyWindowBits = 15 + 16;  // gzip wrapper required, CRC and ISIZE checked

// An empty view also counts as all-NUL.
bool IsZeroBlock(std::string_view block) {
  return std::all_of(block.begin(), block.end(), [](char c) { return c == '\0'; });
}

}  // namespace

std::string Gunzip(std::string_view gzipBytes) {
  z_stream zs{};
  if (inflateInit2(&zs, kGzipOnlyWindowBits) != Z_OK) throw std::runtime_error("inflateInit2 failed");
  // zlib's input pointer is non-const, but inflate only reads through it.
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzipBytes.data()));
  zs.avail_in = static_cast<uInt>(gzipBytes.size());
  std::string out;
  // Output comes in 64 KiB chunks appended to out, so the decompressed size need not be known
  // beforehand.
  char buffer[64 * 1024];
  int rc;
  do {
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof buffer;
    rc = inflate(&zs, Z_NO_FLUSH);
    // Corrupt data, a CRC or length mismatch, and a truncated stream (Z_BUF_ERROR once no progress
    // is possible) all end decoding. inflateEnd frees zlib's state before the throw.
    if (rc != Z_OK && rc != Z_STREAM_END) {
      const std::string message = zs.msg ? zs.msg : "code " + std::to_string(rc);
      inflateEnd(&zs);
      throw std::runtime_error("gzip data is damaged: " + message);
    }
    // sizeof buffer minus avail_out is how many bytes this call produced.
    out.append(buffer, sizeof buffer - zs.avail_out);
  } while (rc != Z_STREAM_END);
  // Input left after Z_STREAM_END is a second member or trailing garbage; either is refused.
  const size_t rest = zs.avail_in;
  inflateEnd(&zs);
  if (rest != 0) throw std::runtime_error("bytes after the gzip member: " + std::to_string(rest));
  return out;
}

std::string GunzipFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Gunzip(bytes);
}

// Accepts leading spaces, then octal digits, then only spaces or NULs. For example "0000644\0"
// gives 420. A field with no digit throws, and that includes one starting with a NUL.
uint64_t ParseTarOctal(std::string_view field) {
  uint64_t value = 0;
  size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool any = false;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '7'; ++i) {
    value = value * 8 + static_cast<uint64_t>(field[i] - '0');
    any = true;
  }
  for (; i < field.size(); ++i)
    if (field[i] != ' ' && field[i] != '\0') throw std::runtime_error("bad tar number field");
  if (!any) throw std::runtime_error("empty tar number field");
  return value;
}

TarArchive SplitTar(std::string_view tar) {
  // Refusing a partial block up front means every substr below gets a full 512 bytes.
  if (tar.size() % kBlock != 0) throw std::runtime_error("tar length is not a multiple of 512");
  TarArchive archive;
  archive.totalBytes = tar.size();
  size_t pos = 0;
  while (pos < tar.size()) {
    const std::string_view header = tar.substr(pos, kBlock);
    // The first all-NUL block ends the entries; the rest must then be end blocks.
    if (IsZeroBlock(header)) break;

    // The checksum is the unsigned byte sum of the header, with the checksum field itself (bytes
    // 148 to 155) counted as eight spaces.
    uint64_t sum = 0;
    for (size_t i = 0; i < kBlock; ++i)
      sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
    if (sum != ParseTarOctal(header.substr(148, 8)))
      throw std::runtime_error("bad header checksum at offset " + std::to_string(pos));

    TarEntry entry;
    const std::string_view nameField = header.substr(0, 100);
    // A full 100-byte name has no NUL; find then returns npos and substr keeps all 100 bytes.
    entry.name = std::string(nameField.substr(0, nameField.find('\0')));
    entry.typeflag = header[156];
    entry.modeText = std::string(header.substr(100, 8));
    entry.size = ParseTarOctal(header.substr(124, 12));
    entry.mtime = static_cast<int64_t>(ParseTarOctal(header.substr(136, 12)));
    entry.header = std::string(header);
    pos += kBlock;

    // A directory entry ('5') takes no data blocks, whatever its size field says.
    if (entry.typeflag != '5') {
      // Data is rounded up to whole blocks: size 513 takes 1024 bytes, and size 0 takes none.
      const size_t padded = (entry.size + kBlock - 1) / kBlock * kBlock;
      // pos never passes tar.size() here, so the subtraction cannot wrap.
      if (tar.size() - pos < padded) throw std::runtime_error("entry data is cut off: " + entry.name);
      entry.data = std::string(tar.substr(pos, entry.size));
      pos += padded;
    }
    archive.entries.push_back(std::move(entry));
  }
  // Every block after the entries must be NUL, and each is counted.
  for (; pos < tar.size(); pos += kBlock) {
    if (!IsZeroBlock(tar.substr(pos, kBlock))) throw std::runtime_error("data after the end blocks");
    ++archive.endBlocks;
  }
  // An empty stream (0 bytes) also fails here, since it has no end blocks.
  if (archive.endBlocks < 2) throw std::runtime_error("the archive lacks its two end blocks");
  return archive;
}

TarArchive ReadTarGzArchive(const std::filesystem::path& path) { return SplitTar(GunzipFile(path)); }

// Drops the block counts and returns a copy of the entries.
std::vector<TarEntry> ReadTarGz(const std::filesystem::path& path) {
  return ReadTarGzArchive(path).entries;
}

// Linear search. With duplicate names the first one wins, and the pointer is valid only while
// entries is unchanged.
const TarEntry* FindEntry(const std::vector<TarEntry>& entries, std::string_view name) {
  for (const TarEntry& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace kladr::test
