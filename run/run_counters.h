// The record counters of one run: counts read by the table check and counts
// written by the stages, compared at the end of the run (32-bit, as the
// control values show them).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "kladr/kladr_tables.h"

namespace kladr {

// Records of each table as the table check read them.
struct InitialCounts {
  int32_t altnames = 0;
  int32_t doma = 0;
  int32_t kladr = 0;
  int32_t socrbase = 0;
  int32_t street = 0;
  // A table holds another number of records than its header states (cut short
  // or grown behind its header's back): the counts above come from the files,
  // so the control values could not show the loss themselves.
  bool headerDisagrees = false;
  // The table check's line for each table that disagrees with its header, by
  // KladrTableId; empty for the others.
  std::array<std::string, kKladrTableCount> headerLines;
};

// Why records of a table were not saved, as the pass that groups the table
// by region finds them.
struct TableShortfall {
  int32_t markedDeleted = 0;  // in the record count, never read
  // Records whose region is not in the region list; an ALTNAMES.DBF record
  // counts once, under each of its two codes' regions.
  int32_t outsideRegionList = 0;
  std::map<std::string, int32_t> outsideByRegion;  // region code -> records

  // The records of these regions are accounted for elsewhere (KLADR.DBF's
  // records of old regions).
  template <typename Codes>
  void LeaveOut(const Codes& codes) {
    for (const std::string& code : codes) {
      const auto it = outsideByRegion.find(code);
      if (it == outsideByRegion.end()) continue;
      outsideRegionList -= it->second;
      outsideByRegion.erase(it);
    }
  }
};
using TableShortfalls = std::array<TableShortfall, kKladrTableCount>;  // by KladrTableId

// Records the stages wrote, and the KLADR records of vanished regions.
struct SavedCounts {
  int32_t kladr = 0;
  int32_t street = 0;
  int32_t doma = 0;
  int32_t altnames = 0;
  int32_t kladrOld = 0;
};

struct RunCounters {
  InitialCounts initial;
  SavedCounts saved;
};

}  // namespace kladr
