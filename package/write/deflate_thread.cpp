// With no flush in between, deflate's output does not depend on how its input
// is cut into pieces: chunk after chunk gives the bytes that one call over the
// whole stream gives.
#include "package/write/deflate_thread.h"

#include <zlib.h>

#include <array>
#include <utility>

#include "base/breathing_wait.h"
#include "base/error.h"

namespace kladr {
namespace {

constexpr size_t kOutputBufferSize = 16 * 1024;
constexpr int kLevel = 6;
constexpr int kRawDeflateWindowBits = -15;  // negative: no zlib wrapper
constexpr int kMemLevel = 8;

}  // namespace

struct DeflateThread::Deflater {
  Deflater(platform::OutputFile& outputFile, std::string name) : file(outputFile), fileName(std::move(name)) {
    if (deflateInit2(&zs, kLevel, Z_DEFLATED, kRawDeflateWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
      throw KladrError(ErrorKind::kPackageWrite, "Could not open gzip compressed file " + fileName + ".");
    ResetOutput();
  }
  ~Deflater() { deflateEnd(&zs); }

  void ResetOutput() {
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
  }

  // Compressed output leaves in 16 KiB pieces, each time the buffer is full.
  void WritePendingOutput() {
    const size_t pending = out.size() - zs.avail_out;
    if (pending > 0) file.Write(out.data(), pending);
    ResetOutput();
  }

  int RunDeflate(int flush) {
    const int rc = deflate(&zs, flush);
    if (rc == Z_STREAM_ERROR) throw KladrError(ErrorKind::kPackageWrite, "не удалось сжать данные файла \"" + fileName + "\"");
    return rc;
  }

  void Compress(unsigned char* data, size_t size) {
    zs.next_in = data;
    zs.avail_in = static_cast<uInt>(size);  // at most one chunk
    do {
      RunDeflate(Z_NO_FLUSH);
      if (zs.avail_out == 0) WritePendingOutput();
    } while (zs.avail_in > 0);
  }

  void Finish() {
    zs.next_in = nullptr;
    zs.avail_in = 0;
    int rc;
    do {
      rc = RunDeflate(Z_FINISH);
      WritePendingOutput();
    } while (rc != Z_STREAM_END);
  }

  platform::OutputFile& file;
  std::string fileName;
  z_stream zs{};
  std::array<unsigned char, kOutputBufferSize> out{};
};

DeflateThread::DeflateThread(platform::OutputFile& file, std::string fileName)
    : deflater_(std::make_unique<Deflater>(file, std::move(fileName))) {
  thread_ = std::thread([this] { Run(); });
}

DeflateThread::~DeflateThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

DeflateThread::Chunk DeflateThread::EmptyChunk() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!spare_.empty()) {
      Chunk chunk = std::move(spare_.back());
      spare_.pop_back();
      return chunk;
    }
  }
  return Chunk{std::unique_ptr<unsigned char[]>(new unsigned char[kChunkSize]), 0};
}

template <typename Ready>
void DeflateThread::WaitUntil(std::unique_lock<std::mutex>& lock, Ready ready, const WaitObserver& whileWaiting) {
  WaitWhileBreathing(lock, changed_, [&] { return error_ || ready(); }, whileWaiting);
  if (error_) std::rethrow_exception(error_);
}

void DeflateThread::RaiseError() {
  if (!failed_.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  std::rethrow_exception(error_);
}

void DeflateThread::Compress(Chunk chunk, const WaitObserver& whileWaiting) {
  std::unique_lock<std::mutex> lock(mutex_);
  WaitUntil(lock, [&] { return queue_.size() < kQueuedChunks; }, whileWaiting);
  queue_.push_back(std::move(chunk));
  lock.unlock();
  changed_.notify_all();
}

void DeflateThread::Finish(std::string tail, const WaitObserver& whileWaiting) {
  std::unique_lock<std::mutex> lock(mutex_);
  tail_ = std::move(tail);
  finishing_ = true;
  changed_.notify_all();
  WaitUntil(lock, [&] { return done_; }, whileWaiting);
  lock.unlock();
  thread_.join();
  // Closed here, not on the thread: until the caller has it back, the file
  // stays open and shut to other writers whenever the front end breathes.
  deflater_->file.Close();
}

void DeflateThread::Run() {
  try {
    for (;;) {
      Chunk chunk;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || finishing_ || !queue_.empty(); });
        if (stopping_) return;
        if (queue_.empty()) break;  // finishing, and every chunk is compressed
        chunk = std::move(queue_.front());
        queue_.pop_front();
      }
      changed_.notify_all();  // a place in the queue is free
      deflater_->Compress(chunk.bytes.get(), chunk.size);
      chunk.size = 0;
      std::lock_guard<std::mutex> lock(mutex_);
      spare_.push_back(std::move(chunk));
    }
    deflater_->Finish();
    std::string tail;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      tail = std::move(tail_);
    }
    deflater_->file.Write(tail.data(), tail.size());
    // The wait for the disk is the longest step of the close; here the run's
    // thread keeps the front end breathing meanwhile.
    deflater_->file.Flush();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
  } catch (...) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      error_ = std::current_exception();
      failed_.store(true, std::memory_order_release);
      queue_.clear();
    }
    changed_.notify_all();
  }
}

}  // namespace kladr
