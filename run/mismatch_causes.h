// Why the control values differ: per table, the records left out of the
// package counted by cause, named in the log right after the control values.
#pragma once

#include <map>
#include <string>

#include "run/run_counters.h"

namespace kladr {

struct MismatchCauses {
  TableShortfalls tables;  // as the grouping passes found them; KLADR.DBF's old regions left out
  // "name socr" of each region code that has a region record in KLADR.DBF,
  // a deleted one included.
  std::map<std::string, std::string> regionTitles;
};

// The "Причины расхождения:" text: for every table whose control value
// differs or whose file disagrees with its header, in table order, one line
// per cause with a count above zero; what the causes found do not explain is
// a line of its own, so that a table's counts add up to its difference.
// Empty when every control value matches and every header agrees.
std::string MismatchCausesText(const RunCounters& counters, const MismatchCauses& causes);

}  // namespace kladr
