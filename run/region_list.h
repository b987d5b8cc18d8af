// The region list: the actual and non-actual region records of KLADR.DBF, the
// count of records of vanished regions, the region count check and the sort.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "run/region.h"
#include "run/run_context.h"

namespace kladr {

struct RegionList {
  std::vector<Region> actual;   // sorted by name
  std::vector<Region> deleted;  // non-actual region records, in table order
  // Records below region level whose region has non-actual records only.
  int32_t oldRecordCount = 0;
  std::set<std::string> oldRegionCodes;  // those regions' codes
  // "name socr" of every region code with a region record, a deleted one
  // included; an actual record's name wins over a non-actual one's.
  std::map<std::string, std::string> regionTitles;
};

// Two passes over KLADR.DBF. Throws KladrError (kInput) "неправильное
// количество регионов" after logging what it found.
RegionList BuildRegionList(const std::filesystem::path& kladrTable, RunContext& run);

// Byte comparison in which only ASCII a-z are taken as A-Z; the end of a text
// counts as a byte 0. Negative, zero or positive.
int CompareNoCaseAscii(std::string_view a, std::string_view b);

// The exchange sort that fixes the order of the regions, equal names included.
void SortRegionsByName(std::vector<Region>& regions);

}  // namespace kladr
