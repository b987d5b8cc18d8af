// The checks of the five classifier tables: the table tests before the package
// exists, and the table check (record counts, required fields) after it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "kladr/folder_tables.h"
#include "kladr/kladr_tables.h"
#include "run/run_context.h"
#include "run/run_counters.h"

namespace kladr {

// Where the run looked for the tables: the source as given (UTF-8), and
// whether it is an archive whose tables were unpacked.
struct TableSource {
  std::string text;
  bool archive = false;
};

// Tries to open every table. Throws KladrError (kInput) with one message per
// table that is missing or cannot be opened; the last one goes on to say where
// the tables were looked for and, when a subfolder holds them, which one. A
// folder that cannot be read gives the system's reason instead of the missing
// tables' lines.
void TestTablesOpen(const FolderTables& tables, const TableSource& source);

// The same for an archive before it is unpacked, from its list of entries:
// one message per table it does not hold. When it holds none of them but other
// .DBF tables, a last message says that it is no KLADR release and names them.
void TestArchiveHoldsTables(const std::array<bool, kKladrTableCount>& held,
                            const std::vector<std::string>& otherTables, const TableSource& source);

// Logs the record counts and proves that every required field exists; returns
// the counts. Throws KladrError (kInput) when a table is empty or lacks a field.
// Afterwards the overall bar shows 0 of 10.
InitialCounts CheckTableContents(const TablePaths& tables, RunContext& run);

}  // namespace kladr
