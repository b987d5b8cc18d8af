// A small dBase writer for test fixtures. It writes well-formed tables by
// default and lets a test bend any header or descriptor byte afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kladr::test {

struct DbfFieldSpec {
  std::string name;  // stored as given (up to 11 bytes)
  char type = 'C';
  int length = 10;
  int decimals = 0;
};

struct DbfRecordSpec {
  std::vector<std::string> values;  // raw bytes, padded with blanks / cut to the field length
  bool deleted = false;
};

struct DbfTableSpec {
  uint8_t version = 0x03;
  uint8_t languageDriver = 0x26;  // CP866
  std::vector<DbfFieldSpec> fields;
  std::vector<DbfRecordSpec> records;
  bool endOfFileMarker = true;  // 0x1A after the last record
};

// The complete file bytes of a table.
std::string BuildDbf(const DbfTableSpec& spec);
void WriteDbf(const std::filesystem::path& path, const DbfTableSpec& spec);

// Little helpers for hand-made corruptions.
void PutU16(std::string& bytes, size_t offset, uint16_t value);
void PutU32(std::string& bytes, size_t offset, uint32_t value);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& path);

// UTF-8 text to CP866 bytes (Cyrillic, Ё/ё and №; other non-ASCII becomes '?').
std::string Utf8ToCp866(const std::string& utf8);

// A fresh empty folder under the system's temporary folder, removed by the caller.
std::filesystem::path MakeTempDir(const std::string& prefix);

}  // namespace kladr::test
