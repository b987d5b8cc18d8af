// Write-only gzip file (one member, raw deflate level 6, no name, no time).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/platform.h"
#include "package/write/output_stream.h"

namespace kladr {

class GzipFileStream : public OutputStream {
 public:
  // Input taken between two calls of the progress observer.
  static constexpr size_t kObserverInterval = 32 * 1024;
  // Called on the writing thread after every kObserverInterval bytes of input
  // taken, also in the middle of one large Write, and every few milliseconds
  // while Write or Finish waits for the compressing thread, so that the writer
  // can let the window breathe. An error it raises leaves the stream broken,
  // as a failed write does.
  using ProgressObserver = std::function<void()>;

  enum class Creation {
    kCreateOrEmpty,  // a file of that name is emptied
    kCreateNew,      // a file of that name makes the creation fail
  };
  // Creates the file and writes the 10-byte header. Throws KladrError
  // "не удалось создать файл "<name>": <the system's reason>"; this and every
  // later message (a failed write: "не удалось записать файл "<name>": <reason>")
  // name the file by displayName (or its path).
  explicit GzipFileStream(const std::filesystem::path& path, const std::string& displayName = {},
                          Creation creation = Creation::kCreateOrEmpty);
  ~GzipFileStream() override;  // abandons an unfinished stream without finishing it

  // The bytes are compressed on a thread of the stream's own, which writes the
  // file; a failure there is raised by the next Write or by Finish.
  void Write(const void* data, size_t count) override;
  // Final deflate block, trailer (CRC-32, ISIZE), close, once all bytes written
  // are compressed. Throws on any write failure.
  void Finish();
  // Throws the compressing thread's failure as soon as there is one (Write
  // would raise it only with the next bytes); cheap enough for every record.
  void RaiseError();
  uint64_t BytesIn() const { return bytesIn_; }
  void SetProgressObserver(ProgressObserver observer);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  uint64_t bytesIn_ = 0;
};

}  // namespace kladr
