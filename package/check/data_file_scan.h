// One pass over a package data file as its bytes arrive: the CSV records of
// the package's dialect (";" between fields, double quotes around a field that
// holds ";", a quote, CR or LF, LF after every line), their field counts, and
// the Windows-1251 text (one byte, 0x98, has no character there).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "package/format/data_files.h"

namespace kladr {

class DataFileScan {
 public:
  explicit DataFileScan(DataFileShape shape) : shape_(shape) {}

  void Feed(std::string_view bytes);
  // The file is over; returns its problems (empty when the file is sound),
  // one line each, in the log's language, without the file's name.
  std::vector<std::string> Finish();

  uint64_t Records() const { return records_; }

 private:
  void EndRecord();

  DataFileShape shape_;
  uint64_t records_ = 0;
  uint64_t bytes_ = 0;
  int fields_ = 1;
  bool fieldStart_ = true;
  bool inQuotes_ = false;
  bool quoteInQuotes_ = false;  // a quote inside a quoted field: doubled or closing
  bool afterClosingQuote_ = false;

  uint64_t wrongLines_ = 0;
  uint64_t firstWrongLine_ = 0;
  int firstWrongFields_ = 0;
  uint64_t badQuoteLine_ = 0;  // 1-based; 0 while none seen
  uint64_t badByteOffset_ = UINT64_MAX;
  uint64_t badByteLine_ = 0;
};

}  // namespace kladr
