#include "run/region_export.h"

#include <string>
#include <vector>

#include "kladr/cp866.h"
#include "run/csv_cp866_line.h"
#include "run/region_index.h"
#include "kladr/dbf_table.h"
#include "run/table_pass_progress.h"

namespace kladr {
namespace {

struct RegionFileKind {
  KladrTableId table;
  const char* suffix;                 // file name: "region_" XX suffix
  std::vector<const char*> columns;   // fields, in column order
  bool storedWhenEmpty;               // kladr and street files always exist
  int32_t SavedCounts::*savedCount;  // null: counted when grouping (altnames)
  std::string Region::*fileSize;
};

const std::vector<RegionFileKind>& RegionFileKinds() {
  static const std::vector<RegionFileKind> kinds = {
      {KladrTableId::kKladr, "_kladr.csv", {"name", "socr", "code", "index", "gninmb", "uno", "ocatd", "status"},
       true, &SavedCounts::kladr, &Region::kladrFileSize},
      {KladrTableId::kStreet, "_street.csv", {"name", "socr", "code", "index", "gninmb", "uno", "ocatd"},
       true, &SavedCounts::street, &Region::streetFileSize},
      {KladrTableId::kDoma, "_doma.csv", {"name", "korp", "socr", "code", "index", "gninmb", "uno", "ocatd"},
       false, &SavedCounts::doma, &Region::domaFileSize},
      {KladrTableId::kAltnames, "_altnames.csv", {"oldcode", "newcode", "level"},
       false, nullptr, &Region::altnamesFileSize},
  };
  return kinds;
}

// Code field of the current record as FieldText gives it.
void ReadCode(const DbfTable& table, const DbfField& field, std::string& code) {
  code.clear();
  AppendCp866AsUtf8(table.FieldBytes(field), code);
}

// One pass over a table: the record numbers of every actual region's records.
RegionRecordIndex GroupRecordsByRegion(const TablePaths& tables, KladrTableId id, const std::vector<Region>& regions,
                                       RunContext& run, SavedCounts& saved) {
  RegionRecordIndex index(regions);
  run.observer.OnCurrentAction(ReplacePlaceholder("Распределение записей таблицы #FILE_NAME# по регионам",
                                                  "#FILE_NAME#", TableFileName(id)));
  DbfTable table(tables[id]);
  TablePassProgress progress(run.observer, table.PhysicalRecordCount());
  std::string code;
  std::string newCode;
  if (id == KladrTableId::kAltnames) {
    const DbfField& oldField = table.LookupField("oldcode");
    const DbfField& newField = table.LookupField("newcode");
    for (table.First(); !table.Eof(); table.Next(), progress.RecordDone()) {
      ReadCode(table, oldField, code);
      ReadCode(table, newField, newCode);
      const int oldList = index.ListOf(code);
      const int newList = index.ListOf(newCode);
      const auto recordNumber = static_cast<uint32_t>(table.RecNo());
      if (oldList >= 0) index.Add(oldList, recordNumber);
      if (newList >= 0 && newList != oldList) index.Add(newList, recordNumber);
      // A record that links two regions lands in both files but is one record.
      if (oldList >= 0 || newList >= 0) ++saved.altnames;
    }
  } else {
    const DbfField& codeField = table.LookupField("code");
    const bool regionRecordsApart = id == KladrTableId::kKladr;
    for (table.First(); !table.Eof(); table.Next(), progress.RecordDone()) {
      ReadCode(table, codeField, code);
      if (regionRecordsApart && !IsBelowRegionLevel(code)) continue;
      const int list = index.ListOf(code);
      if (list >= 0) index.Add(list, static_cast<uint32_t>(table.RecNo()));
    }
  }
  progress.Finish();
  return index;
}

// Returns the maximum of the current bar, which the region's end shows full.
int ExportRegionFile(const TablePaths& tables, Region& region, const std::string& regionName,
                     const RegionFileKind& kind, const std::vector<uint32_t>& records, RunContext& run,
                     SavedCounts& saved, std::string& regionMessage) {
  const std::string fileName = "region_" + region.regionCode + kind.suffix;
  std::string action = ReplacePlaceholder("Обработка региона \"#REGION_NAME#\", создание файла \"#FILE_NAME#\"",
                                          "#REGION_NAME#", regionName);
  run.observer.OnCurrentAction(ReplacePlaceholder(action, "#FILE_NAME#", fileName));

  DbfTable table(tables[kind.table]);
  std::vector<const DbfField*> columns;
  for (const char* column : kind.columns) columns.push_back(&table.LookupField(column));

  TablePassProgress progress(run.observer, static_cast<int64_t>(records.size()));
  DataFile& file = run.dataFile;
  file.Open(fileName);
  int32_t written = 0;
  std::string line;
  for (const uint32_t recordNumber : records) {
    table.GoToRecord(recordNumber);
    line.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) line += ';';
      AppendCp866CsvField(table.FieldBytes(*columns[i]), line);
    }
    line += '\n';
    file.AppendRawBytes(line);
    if (kind.savedCount) ++(saved.*kind.savedCount);
    ++written;
    progress.RecordDone();
  }

  if (kind.storedWhenEmpty || written > 0) {
    const std::string size = std::to_string(file.Store());
    region.*kind.fileSize = size;
    regionMessage += "\r\n" + fileName + ": " + std::to_string(written) + " записей, " + size + " байт";
  }
  progress.Finish();
  run.AdvanceOverall();
  return ClampToInt(static_cast<int64_t>(records.size()));
}

}  // namespace

SavedCounts ExportRegions(const TablePaths& tables, std::vector<Region>& regions, RunContext& run) {
  SavedCounts saved;
  std::vector<RegionRecordIndex> indexes;
  for (const RegionFileKind& kind : RegionFileKinds())
    indexes.push_back(GroupRecordsByRegion(tables, kind.table, regions, run, saved));

  for (size_t r = 0; r < regions.size(); ++r) {
    Region& region = regions[r];
    const std::string regionName = region.name + " " + region.socr;
    std::string regionMessage =
        ReplacePlaceholder("Обработан регион \"#REGION_NAME#\", созданы файлы", "#REGION_NAME#", regionName);
    int currentMaximum = 0;
    for (size_t k = 0; k < RegionFileKinds().size(); ++k)
      currentMaximum = ExportRegionFile(tables, region, regionName, RegionFileKinds()[k],
                                        indexes[k].RecordsOfRegion(r), run, saved, regionMessage);
    run.observer.OnProgressPosition(ProgressBar::kCurrent, currentMaximum);
    run.log.Add(regionMessage);
  }
  return saved;
}

}  // namespace kladr
