// Entries go out block by block: full data blocks straight from the caller's
// bytes, only the last partial block through a NUL-filled copy.
#include "package/write/tar_writer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "package/format/tar_layout.h"

namespace kladr {

using tar::kBlockSize;
using tar::kEndBlocks;
constexpr char kNormalFile = tar::kTypeFile;
constexpr char kDirectory = tar::kTypeDirectory;

TarWriter::~TarWriter() {
  if (finished_) return;
  try {
    FinishArchive();
  } catch (...) {
    // A writer torn down by an earlier failure: the owner abandons the file.
  }
}

void TarWriter::AddDirectory(const std::string& name, int64_t timeStamp, int64_t size) {
  const std::string header = BuildTarHeader(name, size, timeStamp, kDirectory);
  target_->Write(header.data(), header.size());
}

void TarWriter::AddFile(std::string_view bytes, const std::string& name, int64_t timeStamp) {
  const std::string header =
      BuildTarHeader(name, static_cast<int64_t>(bytes.size()), timeStamp, kNormalFile);
  target_->Write(header.data(), header.size());

  const size_t fullBlocks = bytes.size() / kBlockSize;
  for (size_t i = 0; i < fullBlocks; ++i) target_->Write(bytes.data() + i * kBlockSize, kBlockSize);

  const size_t rest = bytes.size() % kBlockSize;
  if (rest > 0) {
    std::array<char, kBlockSize> last{};
    std::memcpy(last.data(), bytes.data() + fullBlocks * kBlockSize, rest);
    target_->Write(last.data(), last.size());
  }
}

void TarWriter::FinishArchive() {
  const std::array<char, kBlockSize> zero{};
  for (size_t i = 0; i < kEndBlocks; ++i) target_->Write(zero.data(), zero.size());
  finished_ = true;
}

}  // namespace kladr
