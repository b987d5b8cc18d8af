// The summary lists: regions.csv, deleted_regions.csv and the sorted socrbase.csv.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "kladr/kladr_tables.h"
#include "run/region_list.h"
#include "run/run_context.h"

namespace kladr {

struct SummaryLists {
  std::vector<SocrBaseEntry> socrBase;  // read and sorted
  int32_t regionLinesWritten = 0;       // lines of regions.csv and deleted_regions.csv
};

// Writes the three files; `updateTimestamp` heads regions.csv.
SummaryLists WriteSummaryLists(const std::filesystem::path& socrbaseTable, const RegionList& regions,
                               int32_t updateTimestamp, RunContext& run);

// The exchange sort by level followed by socrName (ASCII letters without case),
// which decides the entry FullTypeName finds first; `swapped` runs after each swap.
template <typename OnSwap>
void SortSocrBaseEntries(std::vector<SocrBaseEntry>& entries, OnSwap swapped);

}  // namespace kladr

#include "run/summary_lists_sort.h"
