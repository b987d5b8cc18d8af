// One package read on a thread of its own, its region data files handed over
// one at a time as key tables, in archive order. The reading waits while the
// file handed over last is still in use and the next one is complete, so at
// most two of its files are held at once: the comparison reads two packages
// in step without holding either whole.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "package/compare/record_key_table.h"

namespace kladr {

struct RegionFileKeys {
  RegionFileKeys(std::string region, int kind) : region(std::move(region)), kind(kind), table(kind) {}
  std::string region;  // two-digit code
  int kind;            // index into kRegionFileKinds
  RecordKeyTable table;
};

class RegionFileFeed {
 public:
  explicit RegionFileFeed(const std::filesystem::path& package);
  ~RegionFileFeed();
  RegionFileFeed(const RegionFileFeed&) = delete;
  RegionFileFeed& operator=(const RegionFileFeed&) = delete;

  // The next region file, or null when the package is over. Waits for it. The
  // file returned before is no longer counted as held: the caller either is
  // done with it or keeps it on purpose. Rethrows what stopped the reading.
  std::unique_ptr<RegionFileKeys> Next();

  // Once Next has returned null: what makes the package unreadable (each line
  // "<entry or file>: <problem>", in the log's language; empty when it is
  // sound) and the text of regions.csv as stored.
  const std::vector<std::string>& Problems() const { return problems_; }
  const std::string& RegionsText() const { return regionsText_; }

  // Compressed bytes read so far and the file's size; safe from any thread.
  uint64_t BytesRead() const;
  uint64_t FileSize() const;

 private:
  class Reader;
  void Read(std::filesystem::path package);
  // Called on the reading thread; false when the feed is being closed.
  bool Hand(std::unique_ptr<RegionFileKeys> file);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::unique_ptr<RegionFileKeys> ready_;
  bool handedOut_ = false;  // the caller still holds the file returned last
  bool over_ = false, closing_ = false;
  std::exception_ptr failure_;
  uint64_t bytesRead_ = 0, fileSize_ = 0;
  std::vector<std::string> problems_;
  std::string regionsText_;
  std::thread thread_;
};

}  // namespace kladr
