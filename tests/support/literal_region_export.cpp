#include "tests/support/literal_region_export.h"

#include <string>
#include <vector>

#include "run/run_log.h"

namespace kladr::test {
namespace {

struct FileKind {
  KladrTableId table;
  const char* suffix;
  std::vector<const char*> columns;
};

bool Selected(const KladrTableAccess& tables, KladrTableId table, const std::string& regionCode) {
  if (table == KladrTableId::kAltnames) {
    return CodePart(tables.GetField("oldcode"), 1, 2) == regionCode ||
           CodePart(tables.GetField("newcode"), 1, 2) == regionCode;
  }
  const std::string code = tables.GetField("code");
  if (CodePart(code, 1, 2) != regionCode) return false;
  return table != KladrTableId::kKladr || CodePart(code, 3, 11) != "000000000";
}

int32_t& SavedCounter(RunCounters& counters, KladrTableId table) {
  switch (table) {
    case KladrTableId::kKladr: return counters.KladrSavedCount;
    case KladrTableId::kStreet: return counters.StreetSavedCount;
    case KladrTableId::kDoma: return counters.DomaSavedCount;
    default: return counters.AltnamesSavedCount;
  }
}

std::string& SizeField(TKladrRegion& region, KladrTableId table) {
  switch (table) {
    case KladrTableId::kKladr: return region.KladrFileSize;
    case KladrTableId::kStreet: return region.StreetFileSize;
    case KladrTableId::kDoma: return region.DomaFileSize;
    default: return region.AltnamesFileSize;
  }
}

}  // namespace

void ExportRegionsByRescans(RunState& state) {
  const std::vector<FileKind> kinds = {
      {KladrTableId::kKladr, "_kladr.csv", {"name", "socr", "code", "index", "gninmb", "uno", "ocatd", "status"}},
      {KladrTableId::kStreet, "_street.csv", {"name", "socr", "code", "index", "gninmb", "uno", "ocatd"}},
      {KladrTableId::kDoma, "_doma.csv", {"name", "korp", "socr", "code", "index", "gninmb", "uno", "ocatd"}},
      {KladrTableId::kAltnames, "_altnames.csv", {"oldcode", "newcode", "level"}},
  };
  for (TKladrRegion& region : state.Regions) {
    const std::string regionName = region.Name + " " + region.Socr;
    std::string message =
        ReplacePlaceholder("Обработан регион \"#REGION_NAME#\", созданы файлы", "#REGION_NAME#", regionName);
    for (const FileKind& kind : kinds) {
      const std::string fileName = "region_" + region.RegionCode + kind.suffix;
      state.tables.OpenKladrTable(state.PathOf(kind.table));
      TDbf& table = *state.tables.KLDB();
      state.dest.OpenDestFile(fileName);
      int written = 0;
      for (table.First(); !table.Eof(); table.Next()) {
        if (!Selected(state.tables, kind.table, region.RegionCode)) continue;
        state.dest.ClearLine();
        for (const char* column : kind.columns) state.dest.AddToLine(state.tables.GetField(column));
        state.dest.WriteLineToDestFile();
        ++SavedCounter(state.counters, kind.table);
        ++written;
      }
      const bool alwaysStored = kind.table == KladrTableId::kKladr || kind.table == KladrTableId::kStreet;
      if (alwaysStored || written > 0) {
        const std::string size = std::to_string(state.dest.CloseDestFile());
        SizeField(region, kind.table) = size;
        message += "\r\n" + fileName + ": " + std::to_string(written) + " записей, " + size + " байт";
      }
      state.tables.CloseKladrTable();
    }
    AddLogMessage(state.view, message, false);
  }
}

}  // namespace kladr::test
