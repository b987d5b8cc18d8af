/*
 * Maps each region to a list of record numbers. Regions with the same two-byte region code share
 * one list. ListOf finds a code's list and Add fills it.
 */
#include "run/region_index.h"

namespace kladr {
namespace {

size_t KeyOf(std::string_view regionCode) {
  // Packs the first two bytes into 0..65535, e.g. "01" gives 0x30<<8|0x31 = 12337; the caller must
  // supply at least two characters.
  return static_cast<size_t>(static_cast<unsigned char>(regionCode[0])) << 8 |
         static_cast<unsigned char>(regionCode[1]);
}

}  // namespace

RegionRecordIndex::RegionRecordIndex(const std::vector<Region>& regions)
    : listByCode_(65536, -1) {
  regionList_.reserve(regions.size());
  for (const Region& region : regions) {
    // An actual region's code has at least 13 characters, so its region code two.
    if (region.regionCode.size() != 2) {
      regionList_.push_back(static_cast<int>(lists_.size()));
      lists_.emplace_back();
      continue;
    }
    int& list = listByCode_[KeyOf(region.regionCode)];
    if (list < 0) {
      list = static_cast<int>(lists_.size());
      lists_.emplace_back();
    }
    regionList_.push_back(list);
  }
}

int RegionRecordIndex::ListOf(std::string_view code) const {
  if (code.size() < 2) return -1;
  return listByCode_[KeyOf(code)];
}

}  // namespace kladr
