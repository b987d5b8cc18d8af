// The one CSV dialect of the package's data files, and the in-memory data file
// that is stored whole as one package entry when it is closed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kladr {

// Where a finished data file goes: the open package stores it under source/.
class DataFileSink {
 public:
  virtual ~DataFileSink() = default;
  virtual void StoreDataFile(const std::string& fileName, std::string_view windows1251Bytes) = 0;
};

class DataFile {
 public:
  explicit DataFile(DataFileSink& sink) : sink_(&sink) {}

  void Open(std::string fileName);   // new empty file; an unclosed one is discarded
  void StartLine();
  void AddField(std::string_view value);    // UTF-8
  void EndLine();                // render, convert to Windows-1251, append
  void WriteText(std::string_view text);  // convert and append as is
  int32_t Store();                   // store in the package; returns the byte size

  // Appends bytes that are already a rendered Windows-1251 line (fast paths).
  void AppendRawBytes(std::string_view windows1251) { buffer_.append(windows1251); }

  const std::string& FileName() const { return name_; }
  const std::string& Bytes() const { return buffer_; }

 private:
  DataFileSink* sink_;
  // The line's fields are fields_[0..fieldCount_); cleared strings are kept and
  // reused so that building a line does not allocate.
  std::vector<std::string> fields_;
  size_t fieldCount_ = 0;
  std::string name_;
  std::string buffer_;
};

// Renders one CSV line (";" separators, quoting, LF) in UTF-8; out is replaced.
void RenderCsvLine(const std::vector<std::string>& fields, std::string& out);
// True when a field must be quoted: it holds ';', '"', LF or CR.
bool CsvFieldNeedsQuotes(std::string_view field);

}  // namespace kladr
