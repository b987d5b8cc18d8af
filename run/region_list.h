// The region list: the actual and non-actual region records of KLADR.DBF, the
// count of records of vanished regions, the region count check and the sort.
#pragma once

#include <string_view>
#include <vector>

#include "run/run_state.h"

namespace kladr {

inline constexpr size_t kMaxRegions = 200;

// Two passes over KLADR.DBF; fills Regions (sorted by name), DeletedRegions
// and KladrOldCount. False after logging the region count error.
bool BuildRegionList(RunState& state);

// Byte comparison in which only ASCII a-z are taken as A-Z; the end of a text
// counts as a byte 0. Negative, zero or positive.
int CompareNoCaseAscii(std::string_view a, std::string_view b);

// The exchange sort that fixes the order of the regions, equal names included.
void SortRegionsByName(std::vector<TKladrRegion>& regions);

}  // namespace kladr
