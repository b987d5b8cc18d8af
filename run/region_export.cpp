#include "run/region_export.h"

#include <string>
#include <vector>

#include "kladr/dbf_table.h"
#include "run/csv_cp866_line.h"
#include "run/region_grouping.h"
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

SavedCounts ExportRegions(const TablePaths& tables, std::vector<Region>& regions, RunContext& run,
                          TableShortfalls* shortfalls) {
  std::vector<KladrTableId> groupingOrder;
  for (const RegionFileKind& kind : RegionFileKinds()) groupingOrder.push_back(kind.table);
  const RegionGrouping grouping = GroupRecordsByRegion(tables, groupingOrder, regions, run);
  if (shortfalls) *shortfalls = grouping.shortfalls;
  const std::vector<RegionRecordIndex>& indexes = grouping.indexes;
  SavedCounts saved;
  saved.altnames = grouping.altnamesLinked;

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
