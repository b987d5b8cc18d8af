// The per-region export: for every actual region its kladr, street, doma and
// altnames files, their sizes in the region list and one log message per region.
#pragma once

#include <vector>

#include "kladr/kladr_tables.h"
#include "run/region.h"
#include "run/run_context.h"
#include "run/run_counters.h"

namespace kladr {

// Reads each of the four tables once to group its records by region, then
// writes every region's files from its own records, in record order. Fills
// the regions' file sizes and returns the saved counts (kladrOld stays 0);
// `shortfalls`, when given, gets what the grouping found left out of the files.
SavedCounts ExportRegions(const TablePaths& tables, std::vector<Region>& regions, RunContext& run,
                          TableShortfalls* shortfalls = nullptr);

}  // namespace kladr
