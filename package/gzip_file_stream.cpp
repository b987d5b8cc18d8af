// One gzip member: fixed 10-byte header, raw deflate, CRC-32 and ISIZE trailer.
// Every write reaches the file through OutputFile, which throws on failure; once
// a write has failed the stream refuses everything, so a broken file is never
// completed with a trailer that would make it look whole.
#include "package/gzip_file_stream.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "base/error.h"

namespace kladr {
namespace {

constexpr size_t kOutputBufferSize = 16 * 1024;
constexpr int kLevel = 6;
constexpr int kRawDeflateWindowBits = -15;  // negative: no zlib wrapper
constexpr int kMemLevel = 8;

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
  z_stream zs{};
  bool deflateReady = false;
  bool finished = false;
  bool failed = false;
  uint32_t crc = 0;
  ProgressObserver observer;
  size_t sinceObserved = 0;  // input bytes taken since the observer was last called
  std::array<unsigned char, kOutputBufferSize> out{};

  ~Impl() {
    if (deflateReady) deflateEnd(&zs);
  }

  void CheckWritable() const {
    if (finished) throw KladrError(ErrorKind::kPackageWrite, "Gzip compressed file " + fileName + " is already finished.");
    if (failed) throw KladrError(ErrorKind::kPackageWrite, "Gzip compressed file " + fileName + " is incomplete after a write error.");
  }

  // Runs a file operation; a failure marks the stream unusable before it leaves.
  template <typename Operation>
  void Guarded(Operation&& operation) {
    try {
      operation();
    } catch (...) {
      failed = true;
      throw;
    }
  }

  void ResetOutput() {
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
  }

  void WritePendingOutput() {
    const size_t pending = out.size() - zs.avail_out;
    if (pending > 0) file.Write(out.data(), pending);
    ResetOutput();
  }

  void RunDeflate(int flush) {
    const int rc = deflate(&zs, flush);
    if (rc == Z_STREAM_ERROR) throw KladrError(ErrorKind::kPackageWrite, "Compression failed for gzip compressed file " + fileName + ".");
  }
};

GzipFileStream::GzipFileStream(const std::filesystem::path& path, const std::string& displayName)
    : impl_(std::make_unique<Impl>()) {
  impl_->fileName = displayName.empty() ? platform::PathToUtf8(path) : displayName;
  // The path goes to the system as it is, whatever its length.
  try {
    impl_->file.Create(path);
  } catch (const KladrError&) {
    throw KladrError(ErrorKind::kPackageWrite, "Could not open gzip compressed file " + impl_->fileName + ".");
  }

  if (deflateInit2(&impl_->zs, kLevel, Z_DEFLATED, kRawDeflateWindowBits, kMemLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    throw KladrError(ErrorKind::kPackageWrite, "Could not open gzip compressed file " + impl_->fileName + ".");
  impl_->deflateReady = true;
  impl_->crc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
  impl_->ResetOutput();

  impl_->Guarded([&] { impl_->file.Write(kGzipHeader.data(), kGzipHeader.size()); });
}

GzipFileStream::~GzipFileStream() = default;  // Impl closes the file; no trailer

void GzipFileStream::Write(const void* data, size_t count) {
  Impl& s = *impl_;
  s.CheckWritable();
  const auto* in = static_cast<const unsigned char*>(data);
  s.Guarded([&] {
    while (count > 0) {
      // Pieces end where the observer is due, so a large write is no exception.
      const uInt piece = static_cast<uInt>(std::min(count, kObserverInterval - s.sinceObserved));
      s.crc = static_cast<uint32_t>(crc32(s.crc, in, piece));
      s.zs.next_in = const_cast<unsigned char*>(in);
      s.zs.avail_in = piece;
      do {
        s.RunDeflate(Z_NO_FLUSH);
        if (s.zs.avail_out == 0) s.WritePendingOutput();
      } while (s.zs.avail_in > 0);
      in += piece;
      count -= piece;
      bytesIn_ += piece;
      s.sinceObserved += piece;
      if (s.sinceObserved == kObserverInterval) {
        s.sinceObserved = 0;
        if (s.observer) s.observer();
      }
    }
  });
}

void GzipFileStream::SetProgressObserver(ProgressObserver observer) { impl_->observer = std::move(observer); }

void GzipFileStream::Finish() {
  Impl& s = *impl_;
  s.CheckWritable();
  s.Guarded([&] {
    s.zs.next_in = nullptr;
    s.zs.avail_in = 0;
    int rc;
    do {
      rc = deflate(&s.zs, Z_FINISH);
      if (rc == Z_STREAM_ERROR)
        throw KladrError(ErrorKind::kPackageWrite, "Compression failed for gzip compressed file " + s.fileName + ".");
      s.WritePendingOutput();
    } while (rc != Z_STREAM_END);

    std::array<unsigned char, 8> trailer{};
    PutLittleEndian32(trailer.data(), s.crc);
    PutLittleEndian32(trailer.data() + 4, static_cast<uint32_t>(bytesIn_));  // ISIZE: modulo 2^32
    s.file.Write(trailer.data(), trailer.size());
    s.file.Close();
  });
  s.finished = true;
}

}  // namespace kladr
