// The checks of the five classifier tables: the table tests before the package
// exists, and the table check (record counts, required fields) after it.
#pragma once

#include "kladr/kladr_tables.h"
#include "run/run_context.h"
#include "run/run_counters.h"

namespace kladr {

// Tries to open every table. Throws KladrError (kInput) with one message per
// table that is missing or cannot be opened.
void TestTablesOpen(const TablePaths& tables);

// Logs the record counts and proves that every required field exists; returns
// the counts. Throws KladrError (kInput) when a table is empty or lacks a field.
// Afterwards the overall bar shows 0 of 10.
InitialCounts CheckTableContents(const TablePaths& tables, RunContext& run);

}  // namespace kladr
