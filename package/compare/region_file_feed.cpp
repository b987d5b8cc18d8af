/*
 * Reads one package on a thread of its own and passes each region data file to the caller through
 * a one-slot handover once its key table is built. Reader visits the container's entries. It takes
 * the wizard's root folder from the first entry, feeds the region files directly under the data
 * folder into RecordKeyTable, and keeps regions.csv as text. At the end of each file, Hand blocks
 * until the slot is free, and Next frees it. The mutex guards the slot, the progress counters and
 * the final problems, which Read publishes when the container is over.
 */
#include "package/compare/region_file_feed.h"

#include <set>
#include <string_view>

#include "package/format/data_files.h"
#include "package/format/package_names.h"
#include "package/check/package_reader.h"
#include "package/format/tar_layout.h"

namespace kladr {
namespace {

// regions.csv is kept whole; a package of 200 regions holds it below 100 KiB.
constexpr uint64_t kRegionsFileLimit = 4u << 20;

// Thrown through the container reader when the feed is closed early.
struct FeedClosed {};

}  // namespace

// Builds the key table of each region file as its bytes arrive.
class RegionFileFeed::Reader : public PackageEntryVisitor {
 public:
  explicit Reader(RegionFileFeed& feed) : feed_(feed) {}

  // Only the first entry can name the root. Later entries count only when they are plain files
  // directly inside the root's data folder, so files in subfolders or outside the root are
  // ignored.
  void OnEntryStart(const PackageEntryHeader& header) override {
    current_.reset();
    keepRegions_ = false;
    if (first_) {
      first_ = false;
      if (header.typeFlag == tar::kTypeDirectory && header.name.starts_with(kWizardRootPrefix) &&
          header.name.ends_with("/"))
        root_ = header.name;
    }
    if (root_.empty() || header.typeFlag != tar::kTypeFile) return;
    const std::string folder = root_ + kDataFolder;
    if (!header.name.starts_with(folder) || header.name.find('/', folder.size()) != std::string::npos) return;
    name_ = header.name.substr(root_.size());
    const std::string_view dataName = std::string_view(header.name).substr(folder.size());
    if (dataName == kRegionsFile) {
      // An oversized regions.csv is reported and not kept. regionsSeen then stays false, so the
      // missing-file message follows as well.
      if (header.size > kRegionsFileLimit) {
        problems.push_back(name_ + ": файл слишком велик (" + std::to_string(header.size) + " байт)");
        return;
      }
      keepRegions_ = true;
      regionsSeen = true;
      feed_.regionsText_.clear();
      return;
    }
    const std::optional<RegionFileOfName> file = ParseRegionFileName(dataName);
    if (!file) return;
    // A second entry with the same data name is reported, and its bytes go nowhere because
    // current_ stays empty.
    if (!seen_.insert(std::string(dataName)).second) {
      problems.push_back(name_ + ": запись встречается дважды");
      return;
    }
    current_ = std::make_unique<RegionFileKeys>(file->region, file->kind);
  }
  void OnEntryData(std::string_view bytes) override {
    if (current_) current_->table.Feed(bytes);
    if (keepRegions_) feed_.regionsText_.append(bytes);
  }
  void OnEntryEnd() override {
    keepRegions_ = false;
    if (!current_) return;
    for (const std::string& problem : current_->table.Finish()) problems.push_back(name_ + ": " + problem);
    // Hand fails only while the destructor closes the feed; the throw unwinds the container
    // reader, and Read drops FeedClosed without a message.
    if (!feed_.Hand(std::move(current_))) throw FeedClosed{};
  }

  std::string Relative(const std::string& entry) const {
    return !root_.empty() && entry.size() > root_.size() && entry.starts_with(root_) ? entry.substr(root_.size())
                                                                                    : entry;
  }
  bool HasRoot() const { return !root_.empty(); }

  std::vector<std::string> problems;
  bool regionsSeen = false;

 private:
  RegionFileFeed& feed_;
  bool first_ = true;
  std::string root_;
  std::string name_;  // the current entry below the root
  std::unique_ptr<RegionFileKeys> current_;
  bool keepRegions_ = false;
  std::set<std::string> seen_;
};

// thread_ is the last member, so every other member is built before the thread starts reading.
RegionFileFeed::RegionFileFeed(const std::filesystem::path& package)
    : thread_([this, package] { Read(package); }) {}

RegionFileFeed::~RegionFileFeed() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  // Setting closing_ wakes a Hand waiting for the slot, so the reading stops early and join need
  // not wait for the whole package.
  thread_.join();
}

void RegionFileFeed::Read(std::filesystem::path package) {
  Reader reader(*this);
  std::vector<std::string> problems;
  std::exception_ptr failure;
  try {
    const ContainerSummary container = ReadPackageContainer(package, reader, [this](uint64_t done, uint64_t total) {
      std::lock_guard lock(mutex_);
      bytesRead_ = done;
      fileSize_ = total;
    });
    // What was read from a broken compressed stream would only repeat the damage.
    const bool broken = container.CompressionBroken();
    for (const ContainerProblem& p : container.problems) {
      // With a broken stream, only the compression problems are kept; the reader's problems and
      // the root and regions.csv checks are skipped.
      if (broken && !p.compression) continue;
      problems.push_back((p.entry.empty() ? std::string() : reader.Relative(p.entry) + ": ") + p.text);
    }
    if (!broken) {
      problems.insert(problems.end(), reader.problems.begin(), reader.problems.end());
      if (!reader.HasRoot()) {
        problems.push_back(std::string("первая запись должна быть корневой папкой мастера ") + kWizardRootPrefix +
                           "<метка>/");
      } else if (!reader.regionsSeen) {
        problems.push_back(std::string(kDataFolder) + kRegionsFile + ": файл данных отсутствует");
      }
    }
  } catch (const FeedClosed&) {
  } catch (...) {
    failure = std::current_exception();
  }
  std::lock_guard lock(mutex_);
  problems_ = std::move(problems);
  failure_ = failure;
  over_ = true;
  // Progress reads as complete once reading stops, even when it stopped early.
  bytesRead_ = fileSize_;
  changed_.notify_all();
}

bool RegionFileFeed::Hand(std::unique_ptr<RegionFileKeys> file) {
  std::unique_lock lock(mutex_);
  // Waiting for an empty slot and for no file still held by the caller keeps at most two files in
  // memory: the caller's file and this one.
  changed_.wait(lock, [this] { return closing_ || (!ready_ && !handedOut_); });
  if (closing_) return false;
  ready_ = std::move(file);
  changed_.notify_all();
  return true;
}

std::unique_ptr<RegionFileKeys> RegionFileFeed::Next() {
  std::unique_lock lock(mutex_);
  // Calling Next releases the previous file, which lets Hand go on. ready_ is tested before over_,
  // so the last file handed before the end is still returned.
  handedOut_ = false;
  changed_.notify_all();
  changed_.wait(lock, [this] { return ready_ || over_; });
  if (ready_) {
    handedOut_ = true;
    changed_.notify_all();
    return std::move(ready_);
  }
  // Null comes only after the reading thread is over, and a failure it caught is rethrown here on
  // the caller's thread.
  if (failure_) std::rethrow_exception(failure_);
  return nullptr;
}

uint64_t RegionFileFeed::BytesRead() const {
  std::lock_guard lock(mutex_);
  return bytesRead_;
}

uint64_t RegionFileFeed::FileSize() const {
  std::lock_guard lock(mutex_);
  return fileSize_;
}

}  // namespace kladr
