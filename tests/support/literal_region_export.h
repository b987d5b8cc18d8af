// The per-region export written the plain way: for every region and each of
// its four files, a scan of the whole table with GetField, AddToLine and
// WriteLineToDestFile. It is the reference the grouped export of the run must
// match byte for byte, and the baseline of the export benchmark.
#pragma once

#include "run/run_state.h"

namespace kladr::test {

// Same files, sizes, counters and log messages as ExportRegions, except that
// an ALTNAMES record linking two regions adds 2 to AltnamesSavedCount here.
void ExportRegionsByRescans(RunState& state);

}  // namespace kladr::test
