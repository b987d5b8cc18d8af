// A sink of bytes that the archive writers write into.
#pragma once

#include <cstddef>

namespace kladr {

class OutputStream {
 public:
  virtual ~OutputStream() = default;
  // Takes all bytes or throws KladrError.
  virtual void Write(const void* data, size_t count) = 0;
};

}  // namespace kladr
