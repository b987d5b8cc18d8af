// The record counters of one run: counts read by the table check and counts
// written by the stages, compared at the end of the run (32-bit, as the
// control values show them).
#pragma once

#include <cstdint>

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
};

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
