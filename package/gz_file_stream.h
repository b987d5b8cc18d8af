// Write-only gzip file (one member, raw deflate level 6, no name, no time).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "base/platform.h"
#include "package/output_stream.h"

namespace kladr {

class TGZFileStream : public OutputStream {
 public:
  // Creates or empties the file and writes the 10-byte header. Throws KladrError
  // "Could not open gzip compressed file %s." (with displayName, or the path).
  explicit TGZFileStream(const std::filesystem::path& path, const std::string& displayName = {});
  ~TGZFileStream() override;  // abandons an unfinished stream without finishing it

  void Write(const void* data, size_t count) override;
  // Final deflate block, trailer (CRC-32, ISIZE), close. Throws on any write failure.
  void Finish();
  uint64_t BytesIn() const { return bytesIn_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  uint64_t bytesIn_ = 0;
};

}  // namespace kladr
