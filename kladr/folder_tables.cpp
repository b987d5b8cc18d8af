/*
 * Matches a folder's file entries to the five standard table names in any case, through
 * TableOfFileName, and turns the matches into paths. FindTablesInFolder starts from the standard
 * names in the folder and replaces the path of each table found exactly once.
 * SubfolderHoldingTables runs the same matching on each direct subfolder until one holds every
 * wanted table.
 */
#include "kladr/folder_tables.h"

#include <vector>

#include "base/error.h"
#include "base/platform.h"

namespace kladr {
namespace {

constexpr char kTwice[] = "папка #FOLDER# содержит таблицу #TABLE# дважды: #FIRST# и #SECOND#";

// Replaces every occurrence and resumes after the inserted value, so a value that itself contains
// the placeholder is not expanded again.
std::string Replace(std::string text, std::string_view placeholder, std::string_view value) {
  for (size_t at = 0; (at = text.find(placeholder, at)) != std::string::npos; at += value.size())
    text.replace(at, placeholder.size(), value);
  return text;
}

std::string Joined(std::string_view folder, std::string_view name) {
  return platform::PathInFolder(folder, name);
}

// The entry names of `folder` that name a table in any case, by table; false
// when the folder cannot be listed.
// (and the names of its other .DBF files into `others`, when given).
bool MatchTables(std::string_view folder, std::array<std::vector<std::string>, kKladrTableCount>* names,
                 std::string* reason, std::vector<std::string>* others = nullptr) {
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(platform::PathFromUtf8(folder), &entries, reason)) return false;
  for (const platform::FolderEntry& entry : entries) {
    if (entry.isFolder) continue;
    // Each table collects every spelling found: "kladr.dbf" and "KLADR.DBF" in one folder give two
    // names for the same table.
    if (const std::optional<KladrTableId> id = TableOfFileName(entry.name))
      (*names)[static_cast<size_t>(*id)].push_back(entry.name);
    else if (others && IsDbfFileName(entry.name))
      others->push_back(entry.name);
  }
  return true;
}

}  // namespace

FolderTables FindTablesInFolder(std::string_view folder) {
  FolderTables tables;
  tables.paths = TablePaths::InFolder(folder);
  std::array<std::vector<std::string>, kKladrTableCount> names;
  // When the folder cannot be listed, the standard paths stay, no table is marked matched and
  // otherTables stays empty.
  if (!MatchTables(folder, &names, &tables.listError, &tables.otherTables)) return tables;
  for (int i = 0; i < kKladrTableCount; ++i) {
    const auto id = static_cast<KladrTableId>(i);
    const std::vector<std::string>& found = names[static_cast<size_t>(i)];
    if (found.empty()) continue;
    // Only the first two spellings, in listing order, go into the message.
    if (found.size() > 1) {
      throw KladrError(ErrorKind::kInput,
                       Replace(Replace(Replace(Replace(kTwice, "#FOLDER#", folder), "#TABLE#", TableFileName(id)),
                                       "#FIRST#", found[0]),
                               "#SECOND#", found[1]));
    }
    tables.paths[id] = platform::PathFromUtf8(Joined(folder, found.front()));
    tables.matched[static_cast<size_t>(i)] = true;
  }
  return tables;
}

std::string SubfolderHoldingTables(std::string_view folder, const std::array<bool, kKladrTableCount>& wanted) {
  std::vector<platform::FolderEntry> entries;
  // A folder that cannot be listed offers no subfolder: the result is empty and no reason is kept.
  if (!platform::ListFolder(platform::PathFromUtf8(folder), &entries, nullptr)) return {};
  for (const platform::FolderEntry& entry : entries) {
    if (!entry.isFolder) continue;
    std::array<std::vector<std::string>, kKladrTableCount> names;
    std::string reason;
    // A subfolder that cannot be listed is passed over, and the search goes on.
    if (!MatchTables(Joined(folder, entry.name), &names, &reason)) continue;
    bool holdsAll = true;
    // A table not wanted counts as held, so with nothing wanted the first subfolder in the listing
    // qualifies.
    for (size_t i = 0; i < names.size(); ++i) holdsAll = holdsAll && (!wanted[i] || !names[i].empty());
    if (holdsAll) return entry.name;
  }
  return {};
}

}  // namespace kladr
