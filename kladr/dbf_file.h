// The open table file behind DbfTable: header values, field list and buffered
// reading of record n. Internal to the reader.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/platform.h"
#include "kladr/dbf_table.h"

namespace kladr {

class DbfFile {
 public:
  // Opens and checks the table; throws KladrError with the reader's messages.
  explicit DbfFile(const std::filesystem::path& path);

  int TableLevel() const { return tableLevel_; }
  int LanguageDriverId() const { return languageDriverId_; }
  int HeaderLength() const { return headerLength_; }
  int RecordLength() const { return recordLength_; }
  int64_t PhysicalRecordCount() const { return physicalRecordCount_; }
  int64_t HeaderRecordCount() const { return headerRecordCount_; }
  const std::vector<DbfField>& Fields() const { return fields_; }

  // The bytes of physical record n (1..PhysicalRecordCount), RecordLength long.
  // Valid until the next call that has to read from the file.
  const char* Record(int64_t n) {
    const int64_t index = n - bufferFirst_;
    if (index >= 0 && index < bufferCount_) return buffer_.get() + index * recordLength_;
    return Fill(n);
  }

 private:
  void ReadHeader();
  void ReadFieldDescriptors(const std::vector<unsigned char>& header);
  const char* Fill(int64_t n);

  platform::InputFile file_;
  std::filesystem::path path_;
  int tableLevel_ = 0;
  int languageDriverId_ = 0;
  int headerLength_ = 0;
  int recordLength_ = 0;
  int64_t physicalRecordCount_ = 0;
  int64_t headerRecordCount_ = 0;
  std::vector<DbfField> fields_;

  // A window of whole records: records bufferFirst_ .. bufferFirst_ + bufferCount_ - 1.
  std::unique_ptr<char[]> buffer_;
  int64_t bufferCapacity_ = 0;  // records that fit into buffer_
  int64_t bufferFirst_ = 0;
  int64_t bufferCount_ = 0;
  int64_t readWindow_ = 0;      // records fetched by the next Fill
};

// Where the table stands: the current physical record (0 when there is none)
// and its bytes, and whether a move ran past the last present record.
class DbfCursor {
 public:
  int64_t recordNumber = 0;
  const char* record = nullptr;
  bool atEnd = true;
};

}  // namespace kladr
