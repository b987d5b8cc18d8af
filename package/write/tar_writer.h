// Writer of the package's tar archive: header blocks in the fixed layout, data
// in 512-byte blocks, two end blocks. The byte layout lives in tar_header.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "package/write/output_stream.h"

namespace kladr {

class TarWriter {
 public:
  explicit TarWriter(OutputStream& target) : target_(&target) {}
  ~TarWriter();  // finishes the archive unless finished (errors are swallowed there)

  // Times are Unix seconds (UTC).
  void AddDirectory(const std::string& name, int64_t timeStamp, int64_t size = 0);
  void AddFile(std::string_view bytes, const std::string& name, int64_t timeStamp);
  void FinishArchive();
  bool Finished() const { return finished_; }

 private:
  OutputStream* target_;
  bool finished_ = false;
};

// The 512-byte header block of one entry ('0' normal file, '5' directory).
std::string BuildTarHeader(const std::string& name, int64_t size, int64_t timeStamp, char typeFlag);

}  // namespace kladr
