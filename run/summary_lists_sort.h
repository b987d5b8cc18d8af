// The exchange sort of the object types (included by summary_lists.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "run/region_list.h"

namespace kladr {

// Sorts by a key made of level followed by socrName, compared with CompareNoCaseAscii. Each
// position i swaps in every later entry whose key sorts before it, so the position ends with the
// smallest remaining key. Keys swap together with their entries, and equal keys never swap.
template <typename OnSwap>
void SortSocrBaseEntries(std::vector<SocrBaseEntry>& entries, OnSwap swapped) {
  std::vector<std::string> keys;
  keys.reserve(entries.size());
  for (const SocrBaseEntry& e : entries) keys.push_back(e.level + e.socrName);
  const size_t n = entries.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (CompareNoCaseAscii(keys[i], keys[j]) > 0) {
        std::swap(entries[i], entries[j]);
        std::swap(keys[i], keys[j]);
        swapped();
      }
    }
  }
}

}  // namespace kladr
