// Reads a package file as one stream, without unpacking it to disk: the gzip
// member (header, deflate data, CRC-32 and length) and the tar blocks inside it
// (header checksums, sizes, the two end blocks). Each entry's data is handed to
// a visitor in pieces as it is inflated.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kladr {

struct PackageEntryHeader {
  std::string name;   // the name field up to its first NUL
  char typeFlag = 0;  // '0' normal file, '5' directory, as stored
  uint64_t size = 0;
};

class PackageEntryVisitor {
 public:
  virtual ~PackageEntryVisitor() = default;
  virtual void OnEntryStart(const PackageEntryHeader& header) = 0;
  // The entry's data in order; the pieces together are exactly `size` bytes
  // unless the archive ends early (then OnEntryEnd is not called).
  virtual void OnEntryData(std::string_view bytes) = 0;
  virtual void OnEntryEnd() = 0;
};

// A problem of the container: which entry it concerns (empty for the file as a
// whole) and what is wrong, in the log's language.
struct ContainerProblem {
  std::string entry;
  std::string text;
  bool compression = false;  // the gzip layer: what was read after it is unreliable
};

struct ContainerSummary {
  std::vector<ContainerProblem> problems;
  uint64_t compressedBytes = 0;
  uint64_t uncompressedBytes = 0;
  uint64_t entries = 0;
  bool CompressionBroken() const {
    for (const ContainerProblem& p : problems)
      if (p.compression) return true;
    return false;
  }
};

// Reads the whole file. `progress` (if set) gets the compressed bytes read so
// far and the file's size, every few MiB. Never throws for a damaged file; an
// unreadable one is a problem of the file as a whole.
ContainerSummary ReadPackageContainer(const std::filesystem::path& path, PackageEntryVisitor& visitor,
                                      const std::function<void(uint64_t, uint64_t)>& progress = {});

}  // namespace kladr
