#include "run/region_list.h"

#include <algorithm>
#include <string>
#include <utility>

#include "kladr/cp866.h"
#include "run/run_log.h"
#include "run/table_pass_progress.h"

namespace kladr {
namespace {

// The nine texts that both region kinds take from the current record.
template <typename Region>
Region ReadRegionRecord(const KladrTableAccess& tables, const std::string& code) {
  Region region;
  region.RegionCode = std::string(RegionCodeOf(code));
  region.Name = tables.GetField("name");
  region.Socr = tables.GetField("socr");
  region.Code = code;
  region.Index = tables.GetField("index");
  region.Gninmb = tables.GetField("gninmb");
  region.Uno = tables.GetField("uno");
  region.Ocatd = tables.GetField("ocatd");
  region.Status = tables.GetField("status");
  return region;
}

// One pass over KLADR.DBF under the given action: the code of every record, as
// GetField gives it, handed to onRecord; the current bar ends full.
template <typename OnRecord>
void WalkKladrCodes(RunState& state, const char* action, OnRecord onRecord) {
  state.tables.OpenKladrTable(state.PathOf(KladrTableId::kKladr));
  TDbf& table = *state.tables.KLDB();
  state.view.SetCurrentAction(action);
  TablePassProgress progress(state.view, table.PhysicalRecordCount());
  const TDbfFieldDef& codeField = table.LookupField("code");
  std::string code;
  for (table.First(); !table.Eof(); table.Next(), progress.RecordDone()) {
    code.clear();
    AppendCp866AsUtf8(table.FieldBytes(codeField), code);
    onRecord(code);
  }
  progress.Finish();
  state.tables.CloseKladrTable();
}

void CollectRegions(RunState& state) {
  state.Regions.clear();
  state.DeletedRegions.clear();
  WalkKladrCodes(state, "Создание списка регионов", [&](const std::string& code) {
    if (IsActualRegionRecord(code)) state.Regions.push_back(ReadRegionRecord<TKladrRegion>(state.tables, code));
    if (IsNonActualRegionRecord(code))
      state.DeletedRegions.push_back(ReadRegionRecord<TKladrDeletedRegion>(state.tables, code));
  });
  state.view.SetProgressRange(ProgressBarId::kGlobal, 0, ClampToInt(4 * static_cast<int64_t>(state.Regions.size()) + 3));
  state.view.SetProgressPosition(ProgressBarId::kGlobal, ++state.GlobalProgress);
}

// Region codes of the non-actual records whose region has no actual record;
// one entry per such record, repeats kept.
std::vector<std::string> FindOldRegionCodes(const RunState& state) {
  std::vector<std::string> oldCodes;
  for (const TKladrDeletedRegion& deleted : state.DeletedRegions) {
    const bool actual = std::any_of(state.Regions.begin(), state.Regions.end(),
                                    [&](const TKladrRegion& r) { return r.RegionCode == deleted.RegionCode; });
    if (!actual) oldCodes.push_back(deleted.RegionCode);
  }
  return oldCodes;
}

void CountOldRegionRecords(RunState& state, const std::vector<std::string>& oldCodes) {
  WalkKladrCodes(state, "Подсчет количества записей удаленных регионов (для проверки)", [&](const std::string& code) {
    const std::string_view regionCode = CodePart(code, 1, 2);
    if (IsBelowRegionLevel(code) &&
        std::find(oldCodes.begin(), oldCodes.end(), regionCode) != oldCodes.end()) {
      ++state.counters.KladrOldCount;
    }
  });
  state.view.SetProgressPosition(ProgressBarId::kGlobal, ++state.GlobalProgress);
}

}  // namespace

int CompareNoCaseAscii(std::string_view a, std::string_view b) {
  const size_t length = std::max(a.size(), b.size());
  for (size_t i = 0; i < length; ++i) {
    int x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    int y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    if (x == y) continue;
    if (x >= 'a' && x <= 'z') x -= 0x20;
    if (y >= 'a' && y <= 'z') y -= 0x20;
    if (x != y) return x - y;
  }
  return 0;
}

void SortRegionsByName(std::vector<TKladrRegion>& regions) {
  const size_t n = regions.size();
  for (size_t i = 0; i + 1 < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (CompareNoCaseAscii(regions[i].Name, regions[j].Name) > 0) std::swap(regions[i], regions[j]);
}

bool BuildRegionList(RunState& state) {
  CollectRegions(state);

  const std::vector<std::string> oldCodes = FindOldRegionCodes(state);
  std::string message =
      "Найдено актуальных регионов: #REGIONS_NUM#, неактуальных регионов: #DELETED_REGIONS_NUM#, из них "
      "#OLD_REGIONS_NUM# удалено";
  message = ReplacePlaceholder(message, "#REGIONS_NUM#", std::to_string(state.Regions.size()));
  message = ReplacePlaceholder(message, "#DELETED_REGIONS_NUM#", std::to_string(state.DeletedRegions.size()));
  message = ReplacePlaceholder(message, "#OLD_REGIONS_NUM#", std::to_string(oldCodes.size()));
  AddLogMessage(state.view, message, false);

  CountOldRegionRecords(state, oldCodes);

  if (state.Regions.empty() || state.Regions.size() > kMaxRegions || state.DeletedRegions.size() > kMaxRegions) {
    AddLogMessage(state.view, "неправильное количество регионов", true);
    return false;
  }
  SortRegionsByName(state.Regions);
  return true;
}

}  // namespace kladr
