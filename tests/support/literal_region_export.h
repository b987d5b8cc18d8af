// The per-region export written the plain way: for every region and each of
// its four files, a scan of the whole table with FieldText, AddField and
// EndLine. It is the reference the grouped export of the run must
// match byte for byte, and the baseline of the export benchmark.
#pragma once

#include <vector>

#include "kladr/kladr_tables.h"
#include "run/region.h"
#include "run/run_context.h"
#include "run/run_counters.h"

namespace kladr::test {

// Same files, sizes, counters and log messages as ExportRegions, except that
// an ALTNAMES record linking two regions adds 2 to the saved altnames here.
SavedCounts ExportRegionsByRescans(const TablePaths& tables, std::vector<Region>& regions, RunContext& run);

}  // namespace kladr::test
