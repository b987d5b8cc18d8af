// The gzip file: fixed header, round trips through zlib's own decoder, the same
// bytes as one deflate call over the whole input, the trailer, the empty
// package, the progress observer (also while the compressing thread is held
// up), creation and write failures.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "base/platform_errors.h"
#include "package/write/deflate_thread.h"
#include "package/write/gzip_file_stream.h"
#include "package/write/tar_writer.h"
#include "tests/support/archive_reader.h"
#include "tests/support/dbf_writer.h"

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace kladr {
namespace {

namespace fs = std::filesystem;

const std::string kHeader("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x00", 10);

std::string LittleEndian32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// zlib's own raw deflate of a buffer, with the package's parameters.
std::string RawDeflate(const std::string& data) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&zs, data.size()), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

uint32_t Crc32(const std::string& data) {
  return static_cast<uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

class GzFileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeTempDir("gz-stream"); }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::thread::id testThread_ = std::this_thread::get_id();
};

// The package with no entries: the header, deflate of the two end blocks, the trailer.
TEST_F(GzFileStreamTest, EmptyArchiveIsHeaderDeflatedEndBlocksAndTrailer) {
  const fs::path path = dir_ / "empty.tar.gz";
  {
    GzipFileStream gz(path);
    { TarWriter tar(gz); }
    EXPECT_EQ(gz.BytesIn(), 1024u);
    gz.Finish();
  }
  const std::string endBlocks(1024, '\0');
  const std::string expected = kHeader + RawDeflate(endBlocks) + LittleEndian32(Crc32(endBlocks)) +
                               LittleEndian32(1024);
  EXPECT_EQ(test::ReadBytes(path), expected);
}

TEST_F(GzFileStreamTest, HeaderRecordsNeitherNameNorTime) {
  const fs::path first = dir_ / "zelvo-zkladr.update.2010-05-17-00-00-00.tar.gz";
  const fs::path second = dir_ / "other.gz";
  for (const fs::path& p : {first, second}) {
    GzipFileStream gz(p);
    gz.Write("abc", 3);
    gz.Finish();
  }
  EXPECT_EQ(test::ReadBytes(first).substr(0, 10), kHeader);
  EXPECT_EQ(test::ReadBytes(second).substr(0, 10), kHeader);
}

TEST_F(GzFileStreamTest, HeaderIsOnDiskAfterCreation) {
  const fs::path path = dir_ / "a.gz";
  GzipFileStream gz(path);
  EXPECT_EQ(test::ReadBytes(path), kHeader);
}

struct RoundTripCase {
  const char* label;
  std::string content;
  size_t chunk;  // bytes per Write call
};

// Test lists show the case's label, not its bytes.
void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.label; }

class GzRoundTrip : public GzFileStreamTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(GzRoundTrip, DecodesToWhatWasWrittenWithMatchingTrailer) {
  const RoundTripCase& c = GetParam();
  const fs::path path = dir_ / "r.gz";
  {
    GzipFileStream gz(path);
    for (size_t pos = 0; pos < c.content.size(); pos += c.chunk)
      gz.Write(c.content.data() + pos, std::min(c.chunk, c.content.size() - pos));
    EXPECT_EQ(gz.BytesIn(), c.content.size());
    gz.Finish();
  }
  const std::string file = test::ReadBytes(path);
  ASSERT_GE(file.size(), 18u);
  EXPECT_EQ(test::GunzipFile(path), c.content);
  EXPECT_EQ(file.substr(file.size() - 8),
            LittleEndian32(Crc32(c.content)) + LittleEndian32(static_cast<uint32_t>(c.content.size())));
}

std::string CsvLike(size_t n) {
  std::string s;
  for (int i = 0; s.size() < n; ++i)
    s += "7700000000000" + std::to_string(i % 9973) + ";\xCB\xE5\xED\xE8\xED\xE0;" + std::to_string(i) + ";101000;7701;;\n";
  s.resize(n);
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GzRoundTrip,
    ::testing::Values(RoundTripCase{"Nothing", "", 1}, RoundTripCase{"OneByte", "x", 1},
                      RoundTripCase{"BytewiseText", CsvLike(5000), 1},
                      RoundTripCase{"TarBlocks", CsvLike(300000), 512},
                      // Incompressible data fills the 16 KiB output buffer many times over.
                      RoundTripCase{"RandomInOddPieces", RandomBytes(1 << 20, 1), 100003},
                      RoundTripCase{"RandomWhole", RandomBytes(3 << 20, 2), 3 << 20}),
    [](const auto& info) { return std::string(info.param.label); });

// The observer marks every 32 KiB of input, however the input is cut into
// writes: a large entry written at once is no exception. (Further calls come
// while the stream waits for its compressing thread.)
TEST_F(GzFileStreamTest, ObserverIsCalledAfterEveryIntervalOfInput) {
  const size_t interval = GzipFileStream::kObserverInterval;
  const std::string data = CsvLike(80 * interval + 1000);
  for (const size_t chunk : {size_t{512}, size_t{100003}, data.size()}) {
    SCOPED_TRACE(chunk);
    const fs::path path = dir_ / "observed.gz";
    std::vector<uint64_t> calledAt;
    {
      GzipFileStream gz(path);
      gz.SetProgressObserver([&] { calledAt.push_back(gz.BytesIn()); });
      for (size_t pos = 0; pos < data.size(); pos += chunk)
        gz.Write(data.data() + pos, std::min(chunk, data.size() - pos));
      gz.Finish();
    }
    std::vector<uint64_t> expected;
    for (uint64_t at = interval; at <= data.size(); at += interval) expected.push_back(at);
    EXPECT_TRUE(std::includes(calledAt.begin(), calledAt.end(), expected.begin(), expected.end()));
    EXPECT_EQ(test::GunzipFile(path), data);
  }
}

// An observer that fails (a front end giving up) breaks the stream like a
// failed write: the caller cannot know how much of its write was taken.
TEST_F(GzFileStreamTest, ObserverErrorLeavesTheStreamBroken) {
  const fs::path path = dir_ / "observer-error.gz";
  GzipFileStream gz(path);
  gz.SetProgressObserver([] { throw KladrError(ErrorKind::kInternal, "stopped"); });
  const std::string data = CsvLike(3 * GzipFileStream::kObserverInterval);
  EXPECT_THROW(gz.Write(data.data(), data.size()), KladrError);
  EXPECT_THROW(gz.Finish(), KladrError);
  EXPECT_THROW(test::GunzipFile(path), std::runtime_error);
}

// However the input is cut into writes and into the compressing thread's
// chunks, the file holds exactly what one deflate call over all of it gives.
TEST_F(GzFileStreamTest, OutputIsOneDeflateOfTheWholeInput) {
  std::string data;
  for (unsigned i = 0; data.size() < 3 * DeflateThread::kChunkSize + 12345; ++i)
    data += i % 3 == 2 ? RandomBytes(70000, i) : CsvLike(150000 + i);
  const size_t pieces[] = {1, 511, 4097, 100003, DeflateThread::kChunkSize + 7};
  const fs::path path = dir_ / "identical.gz";
  {
    GzipFileStream gz(path);
    size_t pos = 0;
    for (size_t i = 0; pos < data.size(); ++i) {
      const size_t piece = std::min(pieces[i % std::size(pieces)], data.size() - pos);
      gz.Write(data.data() + pos, piece);
      pos += piece;
    }
    gz.Finish();
  }
  const std::string expected = kHeader + RawDeflate(data) + LittleEndian32(Crc32(data)) +
                               LittleEndian32(static_cast<uint32_t>(data.size()));
  const std::string file = test::ReadBytes(path);
  EXPECT_EQ(file.size(), expected.size());
  EXPECT_TRUE(file == expected) << "the compressed bytes differ from zlib's one-shot deflate";
}

#ifndef _WIN32
// A file that takes nothing until it is let go (a stalled disk; here a pipe
// whose reader waits) holds up the compressing thread.
class StalledFile {
 public:
  explicit StalledFile(fs::path path) : path_(std::move(path)) {
    EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
    reader_ = std::thread([this] {
      std::ifstream in(path_, std::ios::binary);  // opens together with the writer
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // Only a writer that never calls its observer while it waits lets this
        // run into the time limit; its test then fails on the count of calls.
        released_.wait_for(lock, std::chrono::seconds(20), [&] { return release_; });
      }
      received_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
  }
  ~StalledFile() {
    LetGo();
    if (reader_.joinable()) reader_.join();
  }

  const fs::path& Path() const { return path_; }
  void LetGo() {
    std::lock_guard<std::mutex> lock(mutex_);
    release_ = true;
    released_.notify_one();
  }
  // Everything the writer wrote, once it has closed the file.
  const std::string& Received() {
    reader_.join();
    return received_;
  }

 private:
  fs::path path_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::string received_;
  std::thread reader_;
};

// More than the compressing thread takes in advance: both Write and Finish
// wait for it.
std::string MoreThanTheThreadTakes() {
  return RandomBytes((DeflateThread::kQueuedChunks + 4) * DeflateThread::kChunkSize, 6);
}

// The writer waits for the held-up thread, calling the observer all the while
// and on its own thread only, and completes the file once it moves.
TEST_F(GzFileStreamTest, ObserverKeepsBeingCalledWhileTheFileHoldsUpCompression) {
  StalledFile stalled(dir_ / "stalled.gz");
  const std::string data = MoreThanTheThreadTakes();
  constexpr int kCallsToWaitFor = 50;
  int callsWithoutProgress = 0;
  int callsFromElsewhere = 0;
  {
    GzipFileStream gz(stalled.Path());
    uint64_t lastBytesIn = 0;
    gz.SetProgressObserver([&] {
      if (std::this_thread::get_id() != testThread_) ++callsFromElsewhere;
      if (gz.BytesIn() == lastBytesIn && ++callsWithoutProgress == kCallsToWaitFor) stalled.LetGo();
      lastBytesIn = gz.BytesIn();
    });
    gz.Write(data.data(), data.size());
    gz.Finish();
  }
  EXPECT_GE(callsWithoutProgress, kCallsToWaitFor);
  EXPECT_EQ(callsFromElsewhere, 0);
  EXPECT_TRUE(test::Gunzip(stalled.Received()) == data);
}

// A run that stops while the thread is held up: the stream is given up in the
// middle of a wait, with the thread's queue full. It neither hangs nor goes on
// to compress what waits; the file gets no trailer.
TEST_F(GzFileStreamTest, StreamGivenUpWhileCompressionIsHeldUpDropsWhatWaits) {
  StalledFile stalled(dir_ / "stalled.gz");
  const std::string data = MoreThanTheThreadTakes();
  {
    GzipFileStream gz(stalled.Path());
    uint64_t lastBytesIn = 0;
    int callsWithoutProgress = 0;
    gz.SetProgressObserver([&] {
      if (gz.BytesIn() == lastBytesIn && ++callsWithoutProgress == 50) {
        stalled.LetGo();
        throw KladrError(ErrorKind::kInternal, "stopped");
      }
      lastBytesIn = gz.BytesIn();
    });
    EXPECT_THROW(gz.Write(data.data(), data.size()), KladrError);
  }
  const std::string& received = stalled.Received();
  EXPECT_EQ(received.substr(0, 10), kHeader);
  // Random bytes do not shrink: what came out covers a few chunks at most.
  EXPECT_LT(received.size(), 8 * DeflateThread::kChunkSize);
  EXPECT_THROW(test::Gunzip(received), std::runtime_error);
}
#endif

TEST_F(GzFileStreamTest, UnfinishedStreamLeavesNoTrailer) {
  const fs::path path = dir_ / "abandoned.gz";
  {
    GzipFileStream gz(path);
    const std::string data = RandomBytes(100000, 3);
    gz.Write(data.data(), data.size());
  }
  const std::string file = test::ReadBytes(path);
  EXPECT_EQ(file.substr(0, 10), kHeader);
  EXPECT_THROW(test::GunzipFile(path), std::runtime_error);
}

TEST_F(GzFileStreamTest, NothingIsAcceptedAfterFinish) {
  GzipFileStream gz(dir_ / "f.gz");
  gz.Finish();
  EXPECT_THROW(gz.Write("x", 1), KladrError);
  EXPECT_THROW(gz.Finish(), KladrError);
}

struct CreateFailureCase {
  const char* label;
  std::string relativePath;
  GzipFileStream::Creation creation;
  std::string reason;
};

// The message names the file by the name the operator knows (a temporary
// file by its final one) and gives the system's reason.
TEST_F(GzFileStreamTest, CreationFailureNamesTheFileAndTheReason) {
  using Creation = GzipFileStream::Creation;
  std::ofstream(dir_ / "taken.gz", std::ios::binary) << "someone else's";
  const CreateFailureCase cases[] = {
      {"MissingFolder", "no-such-folder/p.tar.gz", Creation::kCreateOrEmpty, platform::ErrorText(ENOENT)},
      {"MissingFolderNewFile", "no-such-folder/p.tar.gz", Creation::kCreateNew, platform::ErrorText(ENOENT)},
      // A name component longer than the system allows fails in the system, uncut.
      {"OverlongComponent", std::string(300, 'n') + ".tar.gz", Creation::kCreateOrEmpty, ""},
      // A new file never takes over one that is there.
      {"NameTaken", "taken.gz", Creation::kCreateNew, platform::ErrorText(EEXIST)},
  };
  for (const CreateFailureCase& c : cases) {
    const fs::path path = dir_ / c.relativePath;
    try {
      GzipFileStream gz(path, "C:\\out\\p.tar.gz", c.creation);
      ADD_FAILURE() << c.label << ": no error";
    } catch (const KladrError& e) {
      const std::string text = e.what();
      // Named by its display name, as the operator knows the file.
      const std::string start = "не удалось создать файл \"C:\\out\\p.tar.gz\": ";
      EXPECT_TRUE(text.starts_with(start)) << c.label << ": " << text;
      // The reason is the system's own; its text is known for the common ones.
      if (!c.reason.empty()) {
        EXPECT_EQ(text, start + c.reason) << c.label;
      }
      EXPECT_GT(text.size(), start.size() + 1) << c.label;
    }
  }
  std::ifstream taken(dir_ / "taken.gz", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(taken), {}), "someone else's");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// Paths longer than 255 bytes are used whole, not cut to a different file.
TEST_F(GzFileStreamTest, LongPathIsUsedAsGiven) {
#ifdef _WIN32
  GTEST_SKIP() << "whether such paths open depends on the system's long path setting";
#endif
  fs::path folder = dir_;
  for (int i = 0; i < 4; ++i) folder /= std::string(80, static_cast<char>('a' + i));
  fs::create_directories(folder);
  const fs::path path = folder / "zelvo-zkladr.update.2010-05-17-00-00-00.tar.gz";
  ASSERT_GT(path.string().size(), 255u);
  {
    GzipFileStream gz(path);
    gz.Write("data", 4);
    gz.Finish();
  }
  EXPECT_EQ(test::GunzipFile(path), "data");
}

#ifdef __linux__
int ThreadsOfThisProcess() {
  return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// The compressing thread lives exactly as long as the stream's work: it is gone
// once the stream is finished, and once it is given up unfinished.
TEST_F(GzFileStreamTest, NoThreadOutlivesTheStream) {
  const int before = ThreadsOfThisProcess();
  const std::string data = RandomBytes(3 * DeflateThread::kChunkSize, 8);
  for (const bool finished : {true, false}) {
    SCOPED_TRACE(finished);
    {
      GzipFileStream gz(dir_ / "threads.gz");
      EXPECT_EQ(ThreadsOfThisProcess(), before + 1);
      gz.Write(data.data(), data.size());
      if (finished) {
        gz.Finish();
        EXPECT_EQ(ThreadsOfThisProcess(), before);
      }
    }
    EXPECT_EQ(ThreadsOfThisProcess(), before);
  }
}
#endif

#ifndef _WIN32
TEST_F(GzFileStreamTest, FullDeviceFailsLoudly) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  try {
    GzipFileStream gz("/dev/full");
    gz.Write("x", 1);
    gz.Finish();
    ADD_FAILURE() << "writing to a full device reported success";
  } catch (const KladrError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("/dev/full"), std::string::npos) << message;
    EXPECT_NE(message.find(platform::ErrorText(ENOSPC)), std::string::npos) << message;
  }
}

// A file size limit lets the header through and makes a later write fail, in a
// child process so the limit stays there. The exit code tells what went wrong.
enum class FailingStep { kWrite, kFinish };

void RunUnderFileSizeLimit(const fs::path& path, rlim_t limit, const std::string& data, FailingStep step) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit rl{limit, limit};
  if (setrlimit(RLIMIT_FSIZE, &rl) != 0) std::_Exit(3);
  GzipFileStream gz(path);
  FailingStep current = FailingStep::kWrite;
  try {
    if (step == FailingStep::kWrite) {
      // The compressing thread fails on the data handed over; the next write
      // raises its error, even one that hands nothing over.
      gz.Write(data.data(), data.size());
      // Until the thread has failed; the bound only ends a stream that never
      // reports its failure.
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
      while (std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gz.Write("x", 1);
      }
      std::_Exit(4);  // expected a write to fail
    }
    gz.Write(data.data(), data.size());
    current = FailingStep::kFinish;
    gz.Finish();
    std::_Exit(5);  // a failed finish reported as success
  } catch (const KladrError& e) {
    // The limit also applies to the captured stderr, so the message is checked here.
    if (current != step) std::_Exit(8);
    const std::string message = e.what();
    if (message.find(path.string()) == std::string::npos ||
        message.find(platform::ErrorText(EFBIG)) == std::string::npos)
      std::_Exit(7);
    // Once broken, the stream never completes the file.
    bool refused = false;
    try {
      gz.Finish();
    } catch (const KladrError&) {
      refused = true;
    }
    std::_Exit(refused ? 0 : 6);
  }
}

TEST_F(GzFileStreamTest, FailedWriteIsReported) {
  const fs::path path = dir_ / "limited.gz";
  EXPECT_EXIT(RunUnderFileSizeLimit(path, 4096, RandomBytes(DeflateThread::kChunkSize, 4), FailingStep::kWrite),
              ::testing::ExitedWithCode(0), "");
}

TEST_F(GzFileStreamTest, FailedFinishIsReported) {
  const fs::path path = dir_ / "limited.gz";
  EXPECT_EXIT(RunUnderFileSizeLimit(path, 10, RandomBytes(1000, 5), FailingStep::kFinish),
              ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace kladr
