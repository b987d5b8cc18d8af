// One gzip member: fixed 10-byte header, raw deflate, CRC-32 and ISIZE trailer.
// The deflate runs on a thread of its own (DeflateThread), fed in chunks, so
// that the conversion goes on while the previous data is compressed; that
// thread also writes the trailer, and Finish closes the file once it is done. Every write reaches the
// file through OutputFile, which throws on failure; a failure on the
// compressing thread is raised by a later Write or by Finish, and once anything
// has failed the stream refuses everything, so a broken file is never completed
// with a trailer that would make it look whole.
#include "package/write/gzip_file_stream.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "base/error.h"
#include "package/write/deflate_thread.h"

namespace kladr {
namespace {

// ID1 ID2, CM deflate, no flags, no time, no extra flags, OS 0.
constexpr std::array<unsigned char, 10> kGzipHeader = {0x1F, 0x8B, 0x08, 0x00, 0x00,
                                                       0x00, 0x00, 0x00, 0x00, 0x00};

void PutLittleEndian32(unsigned char* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

struct GzipFileStream::Impl {
  platform::OutputFile file;
  std::string fileName;  // as messages show it
  bool finished = false;
  bool failed = false;
  uint32_t crc = 0;
  ProgressObserver observer;
  size_t sinceObserved = 0;  // input bytes taken since the observer was last called
  // Declared after the file: the thread stops before the file is closed.
  std::unique_ptr<DeflateThread> deflate;
  DeflateThread::Chunk current;  // being filled by Write

  void CheckWritable() const {
    if (finished) throw KladrError(ErrorKind::kPackageWrite, "сжатый файл \"" + fileName + "\" уже закрыт");
    if (failed)
      throw KladrError(ErrorKind::kPackageWrite, "сжатый файл \"" + fileName + "\" не дописан после ошибки записи");
  }

  // Runs an operation; a failure marks the stream unusable before it leaves.
  template <typename Operation>
  void Guarded(Operation&& operation) {
    try {
      operation();
    } catch (...) {
      failed = true;
      throw;
    }
  }

  // The CRC is taken here, so that the compressing thread has only deflate to do.
  void HandOverCurrent() {
    crc = static_cast<uint32_t>(crc32(crc, current.bytes.get(), static_cast<uInt>(current.size)));
    deflate->Compress(std::move(current), observer);
    current = {};
  }
};

GzipFileStream::GzipFileStream(const std::filesystem::path& path, const std::string& displayName,
                               Creation creation)
    : impl_(std::make_unique<Impl>()) {
  impl_->fileName = displayName.empty() ? platform::PathToUtf8(path) : displayName;
  // The path goes to the system as it is, whatever its length.
  try {
    if (creation == Creation::kCreateNew) {
      impl_->file.CreateNew(path);
    } else {
      impl_->file.Create(path);
    }
  } catch (const KladrError& e) {
    // The file named as the operator knows it (a temporary file by the name
    // it is meant to have), and the system's reason (the text after the
    // platform message's name).
    const std::string message = e.what();
    const size_t colon = message.rfind("\": ");
    const std::string reason = colon == std::string::npos ? message : message.substr(colon + 3);
    throw KladrError(ErrorKind::kPackageWrite, "не удалось создать файл \"" + impl_->fileName + "\": " + reason);
  }
  // Write errors, too, name the file as the operator knows it.
  impl_->file.SetNameInMessages(platform::PathFromUtf8(impl_->fileName));
  impl_->crc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
  try {
    impl_->Guarded([&] { impl_->file.Write(kGzipHeader.data(), kGzipHeader.size()); });
    impl_->deflate = std::make_unique<DeflateThread>(impl_->file, impl_->fileName);
  } catch (...) {
    // A new file is the stream's own: it goes with the failure.
    if (creation == Creation::kCreateNew) {
      impl_.reset();  // closes it
      try {
        platform::RemoveFile(path);
      } catch (const KladrError&) {
        // The write's failure is the one to report.
      }
    }
    throw;
  }
}

GzipFileStream::~GzipFileStream() = default;  // stops the thread, closes the file; no trailer

void GzipFileStream::Write(const void* data, size_t count) {
  Impl& s = *impl_;
  s.CheckWritable();
  const auto* in = static_cast<const unsigned char*>(data);
  s.Guarded([&] {
    s.deflate->RaiseError();  // the compressing thread failed since the last write
    while (count > 0) {
      if (!s.current.bytes) s.current = s.deflate->EmptyChunk();
      // Pieces end where the observer is due, so a large write is no exception.
      const size_t piece =
          std::min({count, kObserverInterval - s.sinceObserved, DeflateThread::kChunkSize - s.current.size});
      std::memcpy(s.current.bytes.get() + s.current.size, in, piece);
      s.current.size += piece;
      in += piece;
      count -= piece;
      bytesIn_ += piece;
      if (s.current.size == DeflateThread::kChunkSize) s.HandOverCurrent();
      s.sinceObserved += piece;
      if (s.sinceObserved == kObserverInterval) {
        s.sinceObserved = 0;
        if (s.observer) s.observer();
      }
    }
  });
}

void GzipFileStream::RaiseError() {
  Impl& s = *impl_;
  if (s.finished || s.failed || !s.deflate) return;
  s.Guarded([&] { s.deflate->RaiseError(); });
}

void GzipFileStream::SetProgressObserver(ProgressObserver observer) { impl_->observer = std::move(observer); }

void GzipFileStream::Finish() {
  Impl& s = *impl_;
  s.CheckWritable();
  s.Guarded([&] {
    if (s.current.size > 0) s.HandOverCurrent();
    std::string trailer(8, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(trailer.data());
    PutLittleEndian32(bytes, s.crc);
    PutLittleEndian32(bytes + 4, static_cast<uint32_t>(bytesIn_));  // ISIZE: modulo 2^32
    s.deflate->Finish(std::move(trailer), s.observer);
    s.deflate.reset();
  });
  s.finished = true;
}

}  // namespace kladr
