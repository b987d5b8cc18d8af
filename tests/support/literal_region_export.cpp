/*
 * Writes each region's four CSV files by rereading a whole table for every region and file.
 * Selected decides from a record's code fields whether it belongs to the region, and the run's
 * single DataFile is opened, filled line by line and stored for each file in turn. Stored sizes go
 * onto the region through SizeField, written lines go into the counter SavedCounter picks, and
 * each region ends with one log message.
 */
#include "tests/support/literal_region_export.h"

#include <string>
#include <vector>

#include "kladr/dbf_table.h"
#include "run/run_log.h"

namespace kladr::test {
namespace {

// One output file: its source table, its file name suffix and the columns written, in order.
struct FileKind {
  KladrTableId table;
  const char* suffix;
  std::vector<const char*> columns;
};

// ALTNAMES records match when either their old or new code has the region's CodePart(…, 1, 2), so
// a record linking two regions goes into both regions' files.
bool Selected(const DbfTable& records, KladrTableId table, const std::string& regionCode) {
  if (table == KladrTableId::kAltnames) {
    return CodePart(FieldText(records, "oldcode"), 1, 2) == regionCode ||
           CodePart(FieldText(records, "newcode"), 1, 2) == regionCode;
  }
  const std::string code = FieldText(records, "code");
  if (CodePart(code, 1, 2) != regionCode) return false;
  // In KLADR, a record whose CodePart(code, 3, 11) is nine zeros is left out; the other tables
  // keep every matching record.
  return table != KladrTableId::kKladr || CodePart(code, 3, 11) != "000000000";
}

// Any table other than the three named ones falls to the altnames counter.
int32_t& SavedCounter(SavedCounts& counts, KladrTableId table) {
  switch (table) {
    case KladrTableId::kKladr: return counts.kladr;
    case KladrTableId::kStreet: return counts.street;
    case KladrTableId::kDoma: return counts.doma;
    default: return counts.altnames;
  }
}

std::string& SizeField(Region& region, KladrTableId table) {
  switch (table) {
    case KladrTableId::kKladr: return region.kladrFileSize;
    case KladrTableId::kStreet: return region.streetFileSize;
    case KladrTableId::kDoma: return region.domaFileSize;
    default: return region.altnamesFileSize;
  }
}

}  // namespace

SavedCounts ExportRegionsByRescans(const TablePaths& tables, std::vector<Region>& regions, RunContext& run) {
  SavedCounts saved;
  const std::vector<FileKind> kinds = {
      {KladrTableId::kKladr, "_kladr.csv", {"name", "socr", "code", "index", "gninmb", "uno", "ocatd", "status"}},
      {KladrTableId::kStreet, "_street.csv", {"name", "socr", "code", "index", "gninmb", "uno", "ocatd"}},
      {KladrTableId::kDoma, "_doma.csv", {"name", "korp", "socr", "code", "index", "gninmb", "uno", "ocatd"}},
      {KladrTableId::kAltnames, "_altnames.csv", {"oldcode", "newcode", "level"}},
  };
  for (Region& region : regions) {
    // For example, "Москва" with socr "г" is shown as "Москва г".
    const std::string regionName = region.name + " " + region.socr;
    std::string message =
        ReplacePlaceholder("Обработан регион \"#REGION_NAME#\", созданы файлы", "#REGION_NAME#", regionName);
    for (const FileKind& kind : kinds) {
      const std::string fileName = "region_" + region.regionCode + kind.suffix;
      // A new DbfTable per region and file means every file rescans its whole table: 4 regions
      // need 16 full scans.
      DbfTable table(tables[kind.table]);
      // All files share one DataFile, so each file is stored (or dropped) before the next Open.
      DataFile& file = run.dataFile;
      file.Open(fileName);
      int written = 0;
      for (table.First(); !table.Eof(); table.Next()) {
        if (!Selected(table, kind.table, region.regionCode)) continue;
        file.StartLine();
        for (const char* column : kind.columns) file.AddField(FieldText(table, column));
        file.EndLine();
        // The counters add every written line, so a record selected for two regions counts twice.
        ++SavedCounter(saved, kind.table);
        ++written;
      }
      // KLADR and STREET files are stored and logged even when empty. DOMA and ALTNAMES files are
      // stored only with at least one line; otherwise the region's size string is left as it was.
      const bool alwaysStored = kind.table == KladrTableId::kKladr || kind.table == KladrTableId::kStreet;
      if (alwaysStored || written > 0) {
        const std::string size = std::to_string(file.Store());
        SizeField(region, kind.table) = size;
        // Each stored file adds a CRLF-led line with its name, record count and the byte count
        // Store returned.
        message += "\r\n" + fileName + ": " + std::to_string(written) + " записей, " + size + " байт";
      }
    }
    // One message per region, sent after all four files.
    run.log.Add(message);
  }
  return saved;
}

}  // namespace kladr::test
