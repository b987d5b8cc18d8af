/*
 * Checks the five classifier tables and turns every problem into one KladrError of kind kInput
 * that carries a list of messages. TestArchiveHoldsTables and TestTablesOpen collect one line per
 * absent or unopenable table, in kTableOrder. SayWhereTablesWereLookedFor then extends the last of
 * those lines with where the search happened. CheckTableContents opens each table again and logs
 * its record count. It warns about header counts that disagree with the file and fails when a
 * table is empty or lacks a required field. Only on success does it reset the overall bar.
 */
#include "run/source_check.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/platform.h"
#include "kladr/dbf_table.h"

namespace kladr {
namespace {

// Alphabetical by file name; this order fixes the order of every failure message and of the
// record-count lines in the log.
constexpr KladrTableId kTableOrder[] = {KladrTableId::kAltnames, KladrTableId::kDoma, KladrTableId::kKladr,
                                        KladrTableId::kSocrbase, KladrTableId::kStreet};

// Maps a table to its counter in InitialCounts. kStreet, and any id not listed, lands on the
// street counter, so the switch needs no default.
int32_t& InitialCount(InitialCounts& counts, KladrTableId id) {
  switch (id) {
    case KladrTableId::kAltnames: return counts.altnames;
    case KladrTableId::kDoma: return counts.doma;
    case KladrTableId::kKladr: return counts.kladr;
    case KladrTableId::kSocrbase: return counts.socrbase;
    case KladrTableId::kStreet: break;
  }
  return counts.street;
}

// The most names of other tables the log lists.
constexpr size_t kOtherTablesListed = 10;

// After the lines of the missing tables: where they were looked for, the
// subfolder that holds them, and, when none of the five is there but other
// tables are, that this is not a release at all.
void SayWhereTablesWereLookedFor(std::vector<std::string>& failures, const TableSource& source,
                                 const std::array<bool, kKladrTableCount>& missing,
                                 const std::vector<std::string>& otherTables) {
  // Needs at least one failure already present. Both callers reach here only after pushing a line
  // for a missing table, and the location text is appended to that last line rather than added as
  // a new one.
  std::string& last = failures.back();
  last += (source.archive ? "\r\nтаблицы искали в архиве " : "\r\nтаблицы искали в папке ") +
          platform::AbsolutePathText(source.text);
  // The subfolder search runs only for a folder; an archive's unpacked tables have no subfolder to
  // point the operator to.
  const std::string subfolder = source.archive ? std::string() : SubfolderHoldingTables(source.text, missing);
  if (!subfolder.empty()) last += "\r\nтаблицы найдены в подпапке " + subfolder + ": укажите её";
  // The not-a-release line needs all five tables missing and at least one other table seen. A
  // source with only some tables absent gets the location lines alone.
  const bool noneFound = std::all_of(missing.begin(), missing.end(), [](bool m) { return m; });
  if (!noneFound || otherTables.empty()) return;
  std::string names;
  // At most kOtherTablesListed names are listed: with 13 other tables the first 10 appear,
  // followed by " и ещё 3".
  for (size_t i = 0; i < otherTables.size() && i < kOtherTablesListed; ++i)
    names += (i == 0 ? "" : ", ") + otherTables[i];
  if (otherTables.size() > kOtherTablesListed)
    names += " и ещё " + std::to_string(otherTables.size() - kOtherTablesListed);
  failures.push_back(std::string("это не выпуск КЛАДР 4.0: ") + (source.archive ? "в архиве" : "в папке") +
                     " лежат другие таблицы: " + names);
}

}  // namespace

void TestArchiveHoldsTables(const std::array<bool, kKladrTableCount>& held,
                            const std::vector<std::string>& otherTables, const TableSource& source) {
  std::vector<std::string> failures;
  // Marks the same tables that get a line, so the subfolder search and the none-found test see
  // exactly what was reported.
  std::array<bool, kKladrTableCount> missing{};
  for (const KladrTableId id : kTableOrder) {
    if (held[static_cast<size_t>(id)]) continue;
    missing[static_cast<size_t>(id)] = true;
    failures.push_back(std::string("не найден файл: ") + TableFileName(id));
  }
  // An archive that holds all five tables returns without a throw.
  if (failures.empty()) return;
  SayWhereTablesWereLookedFor(failures, source, missing, otherTables);
  throw KladrError(ErrorKind::kInput, std::move(failures));
}

void TestTablesOpen(const FolderTables& found, const TableSource& source) {
  const TablePaths& tables = found.paths;
  std::vector<std::string> failures;
  std::array<bool, kKladrTableCount> missing{};
  bool anyMissing = false;
  for (const KladrTableId id : kTableOrder) {
    const std::string fileName = TableFileName(id);
    // A missing file is never opened; anyMissing later selects which closing message is added.
    if (!platform::FileExists(tables[id])) {
      missing[static_cast<size_t>(id)] = anyMissing = true;
      // An unreadable folder is said once, below, with the system's reason.
      if (found.listError.empty()) failures.push_back("не найден файл: " + fileName);
      continue;
    }
    try {
      // The table is opened only to prove it can be, and is closed again at the end of this block.
      // Only KladrError becomes the access-or-format message; any other exception leaves the
      // function.
      DbfTable table(tables[id]);
    } catch (const KladrError&) {
      failures.push_back(ReplacePlaceholder(
          "невозможно открыть файл #FILE_NAME# - возможно, нет доступа к файлу или он имеет неправильный формат",
          "#FILE_NAME#", fileName));
    }
  }
  // With an unreadable folder the per-table missing lines were suppressed, so this single line,
  // with the system's reason and the absolute path, stands in for all of them.
  if (anyMissing && !found.listError.empty()) {
    failures.push_back("папка с исходными файлами не читается: " + found.listError + "\r\nпуть: " +
                       platform::AbsolutePathText(source.text));
  } else if (anyMissing) {
    // For an archive no other tables are passed, so the not-a-release line cannot come from here.
    SayWhereTablesWereLookedFor(failures, source, missing, source.archive ? std::vector<std::string>() : found.otherTables);
  }
  if (!failures.empty()) throw KladrError(ErrorKind::kInput, std::move(failures));
}

InitialCounts CheckTableContents(const TablePaths& tables, RunContext& run) {
  run.log.Add("Количество записей в таблицах:");
  InitialCounts counts;
  bool failed = false;
  std::string text;
  std::vector<std::string> headerWarnings;
  for (const KladrTableId id : kTableOrder) {
    // Each table is opened afresh to read its counts and fields.
    DbfTable table(tables[id]);
    // The control values count in 32 bits; a table beyond that is no KLADR table.
    if (table.PhysicalRecordCount() > std::numeric_limits<int32_t>::max()) {
      throw KladrError(ErrorKind::kInput, std::string("таблица ") + TableFileName(id) + " содержит " +
                                              std::to_string(table.PhysicalRecordCount()) +
                                              " записей, больше, чем программа может учесть");
    }
    const int32_t count = static_cast<int32_t>(table.PhysicalRecordCount());
    // A header count that differs from the physical count is only a warning. It is logged after
    // the counts and kept in counts.headerLines under its table, but it does not fail the check.
    if (table.HeaderRecordCount() != table.PhysicalRecordCount()) {
      headerWarnings.push_back(std::string("Таблица ") + TableFileName(id) + ": в заголовке указано " +
                               std::to_string(table.HeaderRecordCount()) + " записей, в файле " +
                               std::to_string(table.PhysicalRecordCount()) + " - файл неполный или повреждён");
      counts.headerDisagrees = true;
      counts.headerLines[static_cast<size_t>(id)] = headerWarnings.back();
    }
    InitialCount(counts, id) = count;
    // An empty table fails the check, but the loop goes on, so the log still lists every table's
    // count before the throw.
    if (count < 1) failed = true;
    text += TableFileName(id);
    text += ": ";
    text += std::to_string(count);
    try {
      // LookupField throws for an absent field. The first missing one ends the loop over fields
      // and marks the table in its log line.
      for (const std::string& field : RequiredFields(id)) table.LookupField(field);
    } catch (const KladrError&) {
      text += " (отсутствуют необходимые поля)";
      failed = true;
    }
    // Lines are joined with CR LF, with none after kStreet, the last table in kTableOrder, so the
    // message has no trailing break of its own.
    if (id != KladrTableId::kStreet) text += "\r\n";
  }
  run.log.Add(text);
  for (const std::string& warning : headerWarnings) run.log.Add(warning);
  // Thrown only after the counts and warnings are logged, so the log shows which table failed.
  if (failed)
    throw KladrError(ErrorKind::kInput, "найдены пустые таблицы или в них отстутствуют необходимые поля");
  // Reached only when every table passed; run.overallPosition is kept in step with the bar's new
  // position 0 of 10.
  run.observer.OnProgressRange(ProgressBar::kOverall, 0, 10);
  run.overallPosition = 0;
  run.observer.OnProgressPosition(ProgressBar::kOverall, 0);
  return counts;
}

}  // namespace kladr
