// The grouping passes that come before the region files: each table read once
// to record, per actual region, the physical numbers of its records.
#pragma once

#include <cstdint>
#include <vector>

#include "kladr/kladr_tables.h"
#include "run/region.h"
#include "run/region_index.h"
#include "run/run_context.h"
#include "run/run_counters.h"

namespace kladr {

struct RegionGrouping {
  std::vector<RegionRecordIndex> indexes;  // one per table, in the order asked for
  int32_t altnamesLinked = 0;              // altnames records that name an actual region
  TableShortfalls shortfalls;              // of the tables grouped, by KladrTableId
};

// Groups the records of `order`'s tables by region. The package has nothing
// to compress until these passes are done, so the largest table is read on a
// thread of its own beside the others; the run's thread shows every pass in
// turn (action, bar) and raises the first error in that order.
RegionGrouping GroupRecordsByRegion(const TablePaths& tables, const std::vector<KladrTableId>& order,
                                    const std::vector<Region>& regions, RunContext& run);

}  // namespace kladr
