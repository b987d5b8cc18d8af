// An independent reader of the package for tests: gunzips a .tar.gz through
// zlib's own gzip decoding (which checks the CRC-32 and ISIZE) and splits the
// tar stream into entries, checking each header's checksum.
//
//   std::vector<TarEntry> entries = ReadTarGz(packagePath);
//   const TarEntry* log = FindEntry(entries, root + "source/log.txt");
//
// Every function throws std::runtime_error on a damaged file (bad gzip data,
// wrong CRC, trailing garbage, bad header checksum, truncated data, missing end
// blocks), so a test that reads a package also checks that it is well-formed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kladr::test {

struct TarEntry {
  std::string name;      // the name field up to its first NUL (at most 100 bytes)
  char typeflag = 0;     // '0' normal file, '5' directory
  std::string modeText;  // the 8 bytes of the mode field as stored, e.g. "   777 \0"
  uint64_t size = 0;     // from the size field
  int64_t mtime = 0;     // from the mtime field, Unix seconds
  std::string data;      // the entry's size bytes (padding removed)
  std::string header;    // the raw 512-byte header block
};

struct TarArchive {
  std::vector<TarEntry> entries;
  size_t endBlocks = 0;     // all-NUL blocks after the last entry (2 for the package)
  size_t totalBytes = 0;    // length of the tar stream
};

// The whole decompressed content of a single-member gzip file / byte string.
std::string GunzipFile(const std::filesystem::path& path);
std::string Gunzip(std::string_view gzipBytes);

// Splits an uncompressed tar stream. Requires a multiple of 512 bytes that ends
// in NUL blocks only after the last entry.
TarArchive SplitTar(std::string_view tarBytes);

// GunzipFile + SplitTar.
TarArchive ReadTarGzArchive(const std::filesystem::path& path);
std::vector<TarEntry> ReadTarGz(const std::filesystem::path& path);

// The first entry with this name, or nullptr.
const TarEntry* FindEntry(const std::vector<TarEntry>& entries, std::string_view name);

// Parses a tar number field: octal digits with leading/trailing spaces and NULs.
uint64_t ParseTarOctal(std::string_view field);

}  // namespace kladr::test
