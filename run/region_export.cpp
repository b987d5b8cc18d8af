/*
 * Writes the region files of the actual regions. ExportRegions first has GroupRecordsByRegion read
 * each table once, in kRegionFileKinds order, for the record numbers of every region. It then
 * calls ExportRegionFile once for each region and each kind in turn. Each call writes that
 * region's records of the kind's table as lines of semicolon-joined CP866 fields. It stores the
 * file into run.dataFile and puts the file's size into the Region. It also appends one line to the
 * region's log message and moves the current and overall bars. Counts reach SavedCounts through
 * the member pointers of kTallies.
 */
#include "run/region_export.h"

#include <string>
#include <vector>

#include "kladr/dbf_table.h"
#include "package/format/data_files.h"
#include "package/format/log_lines.h"
#include "run/csv_cp866_line.h"
#include "run/region_grouping.h"
#include "run/table_pass_progress.h"

namespace kladr {
namespace {

// Where the run keeps what it wrote of each kind (kRegionFileKinds' order): the
// count of saved records (null: altnames, counted when grouping) and the size
// that regions.csv gives.
struct RegionFileTally {
  // Null for altnames: one record can land in two regions' files, so its count comes from the
  // grouping instead of from the lines written.
  int32_t SavedCounts::*savedCount;
  std::string Region::*fileSize;
};
// Indexed by the kind's position, so its order must follow kRegionFileKinds.
constexpr RegionFileTally kTallies[kRegionFileKindCount] = {
    {&SavedCounts::kladr, &Region::kladrFileSize},
    {&SavedCounts::street, &Region::streetFileSize},
    {&SavedCounts::doma, &Region::domaFileSize},
    {nullptr, &Region::altnamesFileSize},
};

// Returns the maximum of the current bar, which the region's end shows full.
int ExportRegionFile(const TablePaths& tables, Region& region, const std::string& regionName,
                     int kindIndex, const std::vector<uint32_t>& records, RunContext& run,
                     SavedCounts& saved, std::string& regionMessage) {
  const RegionFileKind& kind = kRegionFileKinds[kindIndex];
  const RegionFileTally& tally = kTallies[kindIndex];
  const std::string fileName = RegionFileName(region.regionCode, kindIndex);
  std::string action = ReplacePlaceholder("Обработка региона \"#REGION_NAME#\", создание файла \"#FILE_NAME#\"",
                                          "#REGION_NAME#", regionName);
  run.observer.OnCurrentAction(ReplacePlaceholder(action, "#FILE_NAME#", fileName));

  // The kind's table is opened anew for each region and kind; fields are looked up by name before
  // any record is read.
  DbfTable table(tables[kind.table]);
  std::vector<const DbfField*> columns;
  for (const char* column : kind.columns) columns.push_back(&table.LookupField(column));

  // The current bar runs over the region's record count for this file.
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
      // Fields are joined with ';' in kind.columns' order, and each record ends with a single
      // '\n'.
      AppendCp866CsvField(table.FieldBytes(*columns[i]), line);
    }
    line += '\n';
    file.AppendRawBytes(line);
    if (tally.savedCount) ++(saved.*tally.savedCount);
    ++written;
    progress.RecordDone();
  }

  // An empty file of a kind not stored when empty is not stored; its size stays "0" and it gets no
  // log line.
  if (kind.storedWhenEmpty || written > 0) {
    // Store's result is the size, kept as decimal text for regions.csv and the log line.
    const std::string size = std::to_string(file.Store());
    region.*tally.fileSize = size;
    regionMessage += "\r\n" + RegionFileLogLine(fileName, static_cast<uint64_t>(written), size);
  }
  progress.Finish();
  // Moves the overall bar once per file written, whether or not it was stored.
  run.AdvanceOverall();
  // The count is clamped to int, so a huge list still gives a valid bar maximum.
  return ClampToInt(static_cast<int64_t>(records.size()));
}

}  // namespace

SavedCounts ExportRegions(const TablePaths& tables, std::vector<Region>& regions, RunContext& run,
                          TableShortfalls* shortfalls) {
  std::vector<KladrTableId> groupingOrder;
  for (const RegionFileKind& kind : kRegionFileKinds) groupingOrder.push_back(kind.table);
  // Built from the kinds themselves, so indexes[k] belongs to kind k below.
  const RegionGrouping grouping = GroupRecordsByRegion(tables, groupingOrder, regions, run);
  if (shortfalls) *shortfalls = grouping.shortfalls;
  const std::vector<RegionRecordIndex>& indexes = grouping.indexes;
  SavedCounts saved;
  // Altnames are counted once per record by the grouping; the loop below never adds to this count.
  saved.altnames = grouping.altnamesLinked;

  for (size_t r = 0; r < regions.size(); ++r) {
    Region& region = regions[r];
    const std::string regionName = region.name + " " + region.socr;
    std::string regionMessage =
        ReplacePlaceholder("Обработан регион \"#REGION_NAME#\", созданы файлы", "#REGION_NAME#", regionName);
    // Ends as the record count of the last kind, so the line after the loop shows the bar full for
    // that file's range.
    int currentMaximum = 0;
    for (int k = 0; k < kRegionFileKindCount; ++k)
      currentMaximum = ExportRegionFile(tables, region, regionName, k, indexes[static_cast<size_t>(k)].RecordsOfRegion(r),
                                        run, saved, regionMessage);
    run.observer.OnProgressPosition(ProgressBar::kCurrent, currentMaximum);
    // One message per region, holding a line for each file stored.
    run.log.Add(regionMessage);
  }
  return saved;
}

}  // namespace kladr
