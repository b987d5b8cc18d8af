#include "run/region_export.h"

#include <string>
#include <vector>

#include "kladr/cp866.h"
#include "run/csv_cp866_line.h"
#include "run/region_index.h"
#include "run/run_log.h"
#include "run/table_pass_progress.h"

namespace kladr {
namespace {

struct RegionFileKind {
  KladrTableId table;
  const char* suffix;                 // file name: "region_" XX suffix
  std::vector<const char*> columns;   // fields, in column order
  bool storedWhenEmpty;               // kladr and street files always exist
  int32_t RunCounters::*savedCounter; // null: counted when grouping (altnames)
  std::string TKladrRegion::*fileSize;
};

const std::vector<RegionFileKind>& RegionFileKinds() {
  static const std::vector<RegionFileKind> kinds = {
      {KladrTableId::kKladr, "_kladr.csv", {"name", "socr", "code", "index", "gninmb", "uno", "ocatd", "status"},
       true, &RunCounters::KladrSavedCount, &TKladrRegion::KladrFileSize},
      {KladrTableId::kStreet, "_street.csv", {"name", "socr", "code", "index", "gninmb", "uno", "ocatd"},
       true, &RunCounters::StreetSavedCount, &TKladrRegion::StreetFileSize},
      {KladrTableId::kDoma, "_doma.csv", {"name", "korp", "socr", "code", "index", "gninmb", "uno", "ocatd"},
       false, &RunCounters::DomaSavedCount, &TKladrRegion::DomaFileSize},
      {KladrTableId::kAltnames, "_altnames.csv", {"oldcode", "newcode", "level"},
       false, nullptr, &TKladrRegion::AltnamesFileSize},
  };
  return kinds;
}

// Code field of the current record as GetField gives it.
void ReadCode(const TDbf& table, const TDbfFieldDef& field, std::string& code) {
  code.clear();
  AppendCp866AsUtf8(table.FieldBytes(field), code);
}

// One pass over a table: the record numbers of every actual region's records.
RegionRecordIndex GroupRecordsByRegion(RunState& state, KladrTableId id) {
  RegionRecordIndex index(state.Regions);
  state.view.SetCurrentAction(ReplacePlaceholder("Распределение записей таблицы #FILE_NAME# по регионам",
                                                 "#FILE_NAME#", TableFileName(id)));
  state.tables.OpenKladrTable(state.PathOf(id));
  TDbf& table = *state.tables.KLDB();
  TablePassProgress progress(state.view, table.PhysicalRecordCount());
  std::string code;
  std::string newCode;
  if (id == KladrTableId::kAltnames) {
    const TDbfFieldDef& oldField = table.LookupField("oldcode");
    const TDbfFieldDef& newField = table.LookupField("newcode");
    for (table.First(); !table.Eof(); table.Next(), progress.RecordDone()) {
      ReadCode(table, oldField, code);
      ReadCode(table, newField, newCode);
      const int oldList = index.ListOf(code);
      const int newList = index.ListOf(newCode);
      const auto recordNumber = static_cast<uint32_t>(table.RecNo());
      if (oldList >= 0) index.Add(oldList, recordNumber);
      if (newList >= 0 && newList != oldList) index.Add(newList, recordNumber);
      // A record that links two regions lands in both files but is one record.
      if (oldList >= 0 || newList >= 0) ++state.counters.AltnamesSavedCount;
    }
  } else {
    const TDbfFieldDef& codeField = table.LookupField("code");
    const bool regionRecordsApart = id == KladrTableId::kKladr;
    for (table.First(); !table.Eof(); table.Next(), progress.RecordDone()) {
      ReadCode(table, codeField, code);
      if (regionRecordsApart && !IsBelowRegionLevel(code)) continue;
      const int list = index.ListOf(code);
      if (list >= 0) index.Add(list, static_cast<uint32_t>(table.RecNo()));
    }
  }
  progress.Finish();
  state.tables.CloseKladrTable();
  return index;
}

// Returns the maximum of the current bar, which the region's end shows full.
int ExportRegionFile(RunState& state, TKladrRegion& region, const std::string& regionName,
                      const RegionFileKind& kind, const std::vector<uint32_t>& records,
                      std::string& regionMessage) {
  const std::string fileName = "region_" + region.RegionCode + kind.suffix;
  std::string action = ReplacePlaceholder("Обработка региона \"#REGION_NAME#\", создание файла \"#FILE_NAME#\"",
                                          "#REGION_NAME#", regionName);
  state.view.SetCurrentAction(ReplacePlaceholder(action, "#FILE_NAME#", fileName));

  state.tables.OpenKladrTable(state.PathOf(kind.table));
  TDbf& table = *state.tables.KLDB();
  std::vector<const TDbfFieldDef*> columns;
  for (const char* column : kind.columns) columns.push_back(&table.LookupField(column));

  TablePassProgress progress(state.view, static_cast<int64_t>(records.size()));
  state.dest.OpenDestFile(fileName);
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
    state.dest.AppendRawBytes(line);
    if (kind.savedCounter) ++(state.counters.*kind.savedCounter);
    ++written;
    progress.RecordDone();
  }

  if (kind.storedWhenEmpty || written > 0) {
    const std::string size = std::to_string(state.dest.CloseDestFile());
    region.*kind.fileSize = size;
    regionMessage += "\r\n" + fileName + ": " + std::to_string(written) + " записей, " + size + " байт";
  }
  state.tables.CloseKladrTable();
  progress.Finish();
  state.view.SetProgressPosition(ProgressBarId::kGlobal, ++state.GlobalProgress);
  return ClampToInt(static_cast<int64_t>(records.size()));
}

}  // namespace

void ExportRegions(RunState& state) {
  std::vector<RegionRecordIndex> indexes;
  for (const RegionFileKind& kind : RegionFileKinds()) indexes.push_back(GroupRecordsByRegion(state, kind.table));

  for (size_t r = 0; r < state.Regions.size(); ++r) {
    TKladrRegion& region = state.Regions[r];
    const std::string regionName = region.Name + " " + region.Socr;
    std::string regionMessage =
        ReplacePlaceholder("Обработан регион \"#REGION_NAME#\", созданы файлы", "#REGION_NAME#", regionName);
    int currentMaximum = 0;
    for (size_t k = 0; k < RegionFileKinds().size(); ++k)
      currentMaximum = ExportRegionFile(state, region, regionName, RegionFileKinds()[k],
                                        indexes[k].RecordsOfRegion(r), regionMessage);
    state.view.SetProgressPosition(ProgressBarId::kCurrent, currentMaximum);
    AddLogMessage(state.view, regionMessage, false);
  }
}

}  // namespace kladr
