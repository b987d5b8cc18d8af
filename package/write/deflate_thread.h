// Raw deflate (level 6, 15-bit window, memory level 8, default strategy) of
// one byte stream on a thread of its own, the compressed bytes appended to an
// open file. The caller fills chunks and hands them over; at most
// kQueuedChunks wait at any time, so memory stays bounded whatever the length
// of the stream, while the caller can run well ahead of the compression (a
// whole large data file is handed over without waiting). The output is the
// same, byte for byte, as one deflate call over the whole stream.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/platform.h"

namespace kladr {

class DeflateThread {
 public:
  static constexpr size_t kChunkSize = 1024 * 1024;
  // Chunks handed over and not yet taken up by the thread: 32 MiB, over a
  // second of deflate, so that the caller hands over a whole large data file
  // and goes on with the next one while the thread still has work.
  static constexpr size_t kQueuedChunks = 32;

  struct Chunk {
    std::unique_ptr<unsigned char[]> bytes;  // kChunkSize bytes
    size_t size = 0;
  };
  // Called by a waiting caller once for every 2 ms it waits.
  using WaitObserver = std::function<void()>;

  // Starts the thread, which writes to `file` (named `fileName` in messages)
  // until Finish returns or this object is destroyed.
  DeflateThread(platform::OutputFile& file, std::string fileName);
  // Stops the thread soon: chunks still waiting are dropped and the deflate
  // stream stays unfinished.
  ~DeflateThread();
  DeflateThread(const DeflateThread&) = delete;
  DeflateThread& operator=(const DeflateThread&) = delete;

  // An empty chunk to fill: one the thread is done with, or a new one.
  Chunk EmptyChunk();
  // Hands a chunk over, waiting while kQueuedChunks are already waiting.
  // Throws the thread's error once it has failed.
  void Compress(Chunk chunk, const WaitObserver& whileWaiting);
  // Throws the thread's error once it has failed; cheap enough for every write.
  void RaiseError();
  // Ends the stream with deflate's final block, appends `tail` and waits for
  // the disk, all on the thread; waits for that, then closes the file. The
  // file stays open, and shut to other writers, until then. Throws the
  // thread's error once it has failed, or the close's.
  void Finish(std::string tail, const WaitObserver& whileWaiting);

 private:
  struct Deflater;

  void Run();
  // Waits until `ready` holds or the thread failed, calling whileWaiting
  // (without the lock) once for every 2 ms; throws the thread's error.
  template <typename Ready>
  void WaitUntil(std::unique_lock<std::mutex>& lock, Ready ready, const WaitObserver& whileWaiting);

  std::unique_ptr<Deflater> deflater_;  // used by the thread only, once it runs

  std::mutex mutex_;
  std::condition_variable changed_;  // any of the fields below changed
  std::deque<Chunk> queue_;
  std::vector<Chunk> spare_;
  bool finishing_ = false;  // no more chunks; the final block and the tail are due
  std::string tail_;
  bool done_ = false;       // the file is complete and closed
  bool stopping_ = false;   // the owner gives up
  std::exception_ptr error_;
  std::atomic<bool> failed_{false};  // error_ is set: read without the lock

  std::thread thread_;  // last: started when everything above is ready
};

}  // namespace kladr
