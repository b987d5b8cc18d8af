// The closing control values and completion messages of a run.
#pragma once

#include <string>
#include <string_view>

#include "run/mismatch_causes.h"
#include "run/run_counters.h"
#include "run/run_log.h"

namespace kladr {

// The "Контрольные значения:" text; *mismatch tells whether a line differs.
std::string ControlValuesText(const RunCounters& counters, bool* mismatch);

// Logs the control values, the causes of a mismatch when there is one,
// `warning` when there is one, and the completion message. Returns true when
// a control value differs or a table disagreed with its header (the warning
// alone makes the run yellow too, but for another reason).
bool LogControlValues(RunLog& log, const RunCounters& counters, const MismatchCauses& causes,
                      std::string_view warning = {});
// The same without any cause found by the passes (the causes are built here:
// clang leaves a `= {}` default argument of this aggregate unlinkable).
bool LogControlValues(RunLog& log, const RunCounters& counters);

}  // namespace kladr
