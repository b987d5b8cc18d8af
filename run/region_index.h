// One pass over a table that records, per actual region, the physical numbers
// of the records that belong to it, so that each region's file is then built
// from its own records instead of a scan of the whole table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kladr/kladr_tables.h"
#include "run/region.h"

namespace kladr {

class RegionRecordIndex {
 public:
  // Regions that share a region code share one record list.
  explicit RegionRecordIndex(const std::vector<Region>& regions);

  // The list of a region code (characters 1-2 of a code); -1 when no actual
  // region has that code.
  int ListOf(std::string_view code) const;
  void Add(int list, uint32_t recordNumber) { lists_[static_cast<size_t>(list)].push_back(recordNumber); }

  // Record numbers of the region at `regionIndex` in the region list, rising.
  const std::vector<uint32_t>& RecordsOfRegion(size_t regionIndex) const {
    return lists_[static_cast<size_t>(regionList_[regionIndex])];
  }

 private:
  std::vector<int> listByCode_;   // 65536 entries, keyed by the two bytes of a region code
  std::vector<int> regionList_;   // list of each region
  std::vector<std::vector<uint32_t>> lists_;
};

}  // namespace kladr
