// The five tables of a release's folder, found by their names in any case
// (mirrors and unpackers write "kladr.dbf" as well as "KLADR.DBF"), so a folder
// reads the same on every system.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "kladr/kladr_tables.h"

namespace kladr {

struct FolderTables {
  // Each table's file: the one whose name matches in any case, or the standard
  // name in the folder where none does.
  TablePaths paths;
  std::array<bool, kKladrTableCount> matched{};  // a file of the table's name is there
  // Not empty when the folder could not be listed: the system's reason. The
  // standard names are taken then.
  std::string listError;
  // The names of the folder's other .DBF files, as listed.
  std::vector<std::string> otherTables;

  bool Matched(KladrTableId id) const { return matched[static_cast<size_t>(id)]; }
};

// Looks the tables up in `folder` (UTF-8, as typed). Folders named like a table
// are passed over. Throws KladrError (kInput) naming both files when two files
// of the folder differ only in case.
FolderTables FindTablesInFolder(std::string_view folder);

// The name of the first direct subfolder (by name) of `folder` that holds
// every table `wanted` marks; empty when there is none.
std::string SubfolderHoldingTables(std::string_view folder, const std::array<bool, kKladrTableCount>& wanted);

}  // namespace kladr
