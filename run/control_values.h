// The closing control values and completion messages of a run.
#pragma once

#include <string>

#include "run/run_counters.h"
#include "run/run_log.h"

namespace kladr {

// The "Контрольные значения:" text; *mismatch tells whether a line differs.
std::string ControlValuesText(const RunCounters& counters, bool* mismatch);

// Logs the control values and the completion message. Returns true when a
// control value differs or a table disagreed with its header.
bool LogControlValues(RunLog& log, const RunCounters& counters);

}  // namespace kladr
