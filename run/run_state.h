// Everything one run keeps from its start to its end. The stages read and
// fill it in the order the driver calls them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kladr/kladr_tables.h"
#include "output/csv_file.h"
#include "run/kladr_region.h"
#include "run/run_counters.h"
#include "run/run_view.h"

namespace kladr {

struct RunState {
  // Data files go to `sink` (the open package during a real run).
  RunState(RunView& runView, DataFileSink& sink) : view(runView), dest(sink) {}

  RunView& view;
  KladrTableAccess tables;  // KLDB: the one open table
  DestFile dest;            // the one data file under construction

  std::string SourceFolder;  // as typed, UTF-8 (turned into a path by the platform layer)
  std::string DestFolder;
  double UpdateDateTime = 0;
  int32_t UpdateTimestamp = 0;

  RunCounters counters;
  int GlobalProgress = 0;  // position of the global bar once the table check passed
  std::array<std::filesystem::path, kKladrTableCount> TablePath;
  std::filesystem::path PackageFileName;

  std::vector<TKladrRegion> Regions;
  std::vector<TKladrDeletedRegion> DeletedRegions;
  std::vector<TKladrSocrBaseEntry> SocrBaseEntries;

  const std::filesystem::path& PathOf(KladrTableId id) const {
    return TablePath[static_cast<size_t>(id)];
  }
};

}  // namespace kladr
