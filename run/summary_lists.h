// The summary lists: regions.csv, deleted_regions.csv and the sorted socrbase.csv.
#pragma once

#include <vector>

#include "run/run_state.h"

namespace kladr {

// Writes the three files and leaves SocrBaseEntries read and sorted.
void WriteSummaryLists(RunState& state);

// The exchange sort by Level followed by SocrName (ASCII letters without case),
// which decides the entry GetFullType finds first; `swapped` runs after each swap.
template <typename OnSwap>
void SortSocrBaseEntries(std::vector<TKladrSocrBaseEntry>& entries, OnSwap swapped);

}  // namespace kladr

#include "run/summary_lists_sort.h"
