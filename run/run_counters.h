// The record counters of one run: counts read by the table check and counts
// written by the stages, compared at the end of the run.
#pragma once

#include <cstdint>

namespace kladr {

struct RunCounters {
  int32_t AltnamesInitialCount = 0;
  int32_t DomaInitialCount = 0;
  int32_t KladrInitialCount = 0;
  int32_t SocrbaseInitialCount = 0;
  int32_t StreetInitialCount = 0;

  int32_t KladrOldCount = 0;
  int32_t KladrSavedCount = 0;
  int32_t StreetSavedCount = 0;
  int32_t DomaSavedCount = 0;
  int32_t AltnamesSavedCount = 0;
};

}  // namespace kladr
