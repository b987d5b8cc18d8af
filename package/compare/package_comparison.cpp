#include "package/compare/package_comparison.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/error.h"
#include "base/platform.h"
#include "output/cp1251.h"
#include "package/check/csv_records.h"
#include "package/format/package_names.h"
#include "package/compare/region_file_feed.h"

namespace kladr {
namespace {

// The update moment (line 1) and the listed regions with their names.
struct RegionsList {
  std::optional<int64_t> moment;
  std::vector<std::pair<std::string, std::string>> regions;  // code, "Name Socr"
};

RegionsList ReadRegionsList(std::string_view text) {
  RegionsList list;
  // regions.csv is bounded in size where it is read, and here in lines: a
  // package lists at most kMaxPackageRegions regions, and a hostile file of
  // line ends alone would otherwise make millions of empty records.
  bool more = false;
  const std::vector<std::vector<std::string>> records =
      SplitCsvRecords(text, kRegionsHeadLines + kMaxPackageRegions, kRegionLineFields + 1, &more);
  if (!records.empty() && records[0].size() == 1) {
    // Seconds since 1970, negative before; a number beyond any moment stays
    // one (the largest), for the text to call it no date.
    const std::string& stamp = records[0][0];
    const size_t digits = stamp.starts_with('-') ? 1 : 0;
    if (stamp.size() > digits && std::all_of(stamp.begin() + static_cast<std::ptrdiff_t>(digits), stamp.end(),
                                             [](char c) { return c >= '0' && c <= '9'; })) {
      int64_t seconds = 0;
      const auto [end, error] = std::from_chars(stamp.data(), stamp.data() + stamp.size(), seconds);
      list.moment = error == std::errc() ? seconds : std::numeric_limits<int64_t>::max();
    }
  }
  for (size_t line = kRegionsHeadLines; line < records.size(); ++line) {
    const std::vector<std::string>& fields = records[line];
    if (fields.size() != kRegionLineFields) continue;
    list.regions.emplace_back(Windows1251ToUtf8(fields[0]), Windows1251ToUtf8(fields[1] + " " + fields[2]));
  }
  return list;
}


using FileKey = std::pair<std::string, int>;  // region, kind
using HeldFiles = std::map<FileKey, std::unique_ptr<RegionFileKeys>>;

class Comparer {
 public:
  Comparer(const std::filesystem::path& older, const std::filesystem::path& newer,
           const std::function<void(uint64_t, uint64_t)>& progress)
      : paths_{older, newer}, progress_(progress) {}

  PackageComparison Run() {
    std::vector<std::string> problems;
    std::string regionsText[2];
    {
      std::unique_ptr<RegionFileFeed> feeds[2];
      feeds[0] = std::make_unique<RegionFileFeed>(paths_[0]);
      feeds[1] = std::make_unique<RegionFileFeed>(paths_[1]);
      ReadInStep(feeds);
      for (int side = 0; side < 2; ++side) {
        const std::string file = platform::PathToUtf8(paths_[side]);
        for (const std::string& problem : feeds[side]->Problems()) problems.push_back(file + ": " + problem);
        regionsText[side] = feeds[side]->RegionsText();
      }
    }
    if (!problems.empty()) throw KladrError(ErrorKind::kInput, std::move(problems));

    PackageComparison comparison;
    const RegionsList oldList = ReadRegionsList(regionsText[0]), newList = ReadRegionsList(regionsText[1]);
    comparison.oldMoment = oldList.moment;
    comparison.newMoment = newList.moment;
    for (const auto& [code, name] : oldList.regions) {
      RegionComparison& region = Region(code);
      region.inOldList = true;
      region.oldName = name;
    }
    for (const auto& [code, name] : newList.regions) {
      RegionComparison& region = Region(code);
      region.inNewList = true;
      region.newName = name;
    }
    for (auto& [code, region] : regions_) comparison.regions.push_back(std::move(region));
    return comparison;
  }

 private:
  // Both packages list their regions in the order of their names, so a region
  // whose name (and so place) is the same in both comes at the same step. A
  // file without its counterpart yet is held until the other package brings
  // it or ends; meanwhile only the other package is read, so that it catches up.
  void ReadInStep(std::unique_ptr<RegionFileFeed> (&feeds)[2]) {
    HeldFiles held[2];
    bool over[2] = {false, false};
    uint64_t heldBytes = 0;  // of the files waiting for their counterparts
    while (!over[0] || !over[1]) {
      bool read[2] = {true, true};
      if (held[0].empty() != held[1].empty()) read[held[0].empty() ? 1 : 0] = false;
      for (int side = 0; side < 2; ++side)
        if (over[side]) read[side] = false;
      if (!read[0] && !read[1]) read[over[0] ? 1 : 0] = true;
      for (int side = 0; side < 2; ++side) {
        if (!read[side]) continue;
        std::unique_ptr<RegionFileKeys> file = feeds[side]->Next();
        ShowProgress(feeds);
        if (!file) {
          over[side] = true;
          continue;
        }
        FileKey key{file->region, file->kind};
        HeldFiles& other = held[1 - side];
        const auto match = other.find(key);
        if (match == other.end()) {
          heldBytes += file->table.HeldBytes();
          if (heldBytes > kMaxHeldKeyBytes) {
            throw KeyMemoryBoundExceeded("пакеты слишком различаются: файлы, ждущие пары в другом пакете, больше " +
                                         std::to_string(kMaxHeldKeyBytes >> 20) + " МиБ ключей");
          }
          held[side].emplace(std::move(key), std::move(file));
          continue;
        }
        heldBytes -= match->second->table.HeldBytes();
        if (side == 0) {
          Record(file.get(), match->second.get());
        } else {
          Record(match->second.get(), file.get());
        }
        other.erase(match);
      }
    }
    for (auto& [key, file] : held[0]) Record(file.get(), nullptr);
    for (auto& [key, file] : held[1]) Record(nullptr, file.get());
  }

  void Record(RegionFileKeys* older, RegionFileKeys* newer) {
    const RegionFileKeys& any = older ? *older : *newer;
    KindComparison& kind = Region(any.region).kinds[any.kind];
    kind.inOld = older != nullptr;
    kind.inNew = newer != nullptr;
    kind.oldRecords = older ? older->table.Records() : 0;
    kind.newRecords = newer ? newer->table.Records() : 0;
    if (older && newer) {
      kind.difference = CompareRecordKeys(older->table, newer->table);
    } else {
      kind.difference.removed = kind.oldRecords;
      kind.difference.added = kind.newRecords;
    }
  }

  RegionComparison& Region(const std::string& code) {
    RegionComparison& region = regions_[code];
    region.code = code;
    return region;
  }

  void ShowProgress(std::unique_ptr<RegionFileFeed> (&feeds)[2]) {
    if (!progress_) return;
    progress_(feeds[0]->BytesRead() + feeds[1]->BytesRead(), feeds[0]->FileSize() + feeds[1]->FileSize());
  }

  std::filesystem::path paths_[2];
  std::function<void(uint64_t, uint64_t)> progress_;
  std::map<std::string, RegionComparison> regions_;
};

}  // namespace

bool RegionComparison::Changed() const {
  return inOldList != inNewList || std::any_of(kinds.begin(), kinds.end(), [](const KindComparison& k) {
           return k.Changed() || k.inOld != k.inNew;
         });
}

PackageComparison ComparePackages(const std::filesystem::path& older, const std::filesystem::path& newer,
                                  const std::function<void(uint64_t, uint64_t)>& progress) {
  return Comparer(older, newer, progress).Run();
}

}  // namespace kladr
