// The per-region export: for every actual region its kladr, street, doma and
// altnames files, their sizes in the region list, the saved counters and one
// log message per region.
#pragma once

#include "run/run_state.h"

namespace kladr {

// Reads each of the four tables once to group its records by region, then
// writes every region's files from its own records, in record order.
void ExportRegions(RunState& state);

}  // namespace kladr
