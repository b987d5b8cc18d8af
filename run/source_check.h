// The checks of the five classifier tables: the table tests before the package
// exists, and the table check (record counts, required fields) after it.
#pragma once

#include "run/run_state.h"

namespace kladr {

// Builds TablePath from SourceFolder and tries to open every table; logs one
// error per failing table. True: go on.
bool RunTableTests(RunState& state);

// Logs the record counts, fills the initial counters and proves that every
// required field exists. True: go on (the global bar is then set to 0 of 10).
bool RunTableCheck(RunState& state);

}  // namespace kladr
