/*
 * Builds the region list in two passes over KLADR.DBF. The first pass also walks deleted records.
 * It collects actual and non-actual region records and each region code's title. Non-actual region
 * codes with no actual counterpart become old regions and are logged with the counts. The second
 * pass counts records below region level in those regions, then the counts are checked and actual
 * regions sorted by name.
 */
#include "run/region_list.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

#include "base/error.h"
#include "kladr/cp866.h"
#include "kladr/dbf_table.h"
#include "kladr/kladr_tables.h"
#include "package/format/package_names.h"
#include "run/table_pass_progress.h"

namespace kladr {
namespace {

// The nine texts a region record takes from the current record.
Region ReadRegionRecord(const DbfTable& table, const std::string& code) {
  Region region;
  region.regionCode = std::string(RegionCodeOf(code));
  region.name = FieldText(table, "name");
  region.socr = FieldText(table, "socr");
  region.code = code;
  region.index = FieldText(table, "index");
  region.gninmb = FieldText(table, "gninmb");
  region.uno = FieldText(table, "uno");
  region.ocatd = FieldText(table, "ocatd");
  region.status = FieldText(table, "status");
  return region;
}

// One pass over KLADR.DBF under the given action: every present record's code
// (UTF-8) is handed to onRecord with the table on that record, and with
// `onDeleted` also every record marked deleted to that; the current bar ends full.
template <typename OnRecord, typename OnDeleted = std::nullptr_t>
void WalkKladrCodes(const std::filesystem::path& kladrTable, RunContext& run, const char* action,
                    OnRecord onRecord, OnDeleted onDeleted = nullptr) {
  // Deleted records are asked for only when a handler for them is passed.
  constexpr bool kShowDeleted = !std::is_same_v<OnDeleted, std::nullptr_t>;
  DbfTable table;
  table.SetShowDeleted(kShowDeleted);
  table.Open(kladrTable);
  run.observer.OnCurrentAction(action);
  TablePassProgress progress(run.observer, table.PhysicalRecordCount());
  const DbfField& codeField = table.LookupField("code");
  std::string code;
  // The progress step sits in the loop's increment, so a record sent to onDeleted through continue
  // is counted too.
  for (table.First(); !table.Eof(); table.Next(), progress.RecordDone()) {
    code.clear();
    AppendCp866AsUtf8(table.FieldBytes(codeField), code);
    if constexpr (kShowDeleted) {
      if (table.RecordDeleted()) {
        onDeleted(table, code);
        continue;
      }
    }
    onRecord(table, code);
  }
  progress.Finish();
}

// Remembers the name of a region record, present or deleted: the first one
// of its region, unless an actual record comes later. `fromActual` holds the
// codes whose name came from an actual record.
void NoteRegionTitle(const DbfTable& table, const std::string& code, RegionList& list,
                     std::set<std::string>& fromActual) {
  const bool actual = IsActualRegionRecord(code);
  if (!actual && !IsNonActualRegionRecord(code)) return;
  const std::string regionCode(RegionCodeOf(code));
  // An actual title is never replaced. A non-actual one is kept only until an actual record of the
  // same region code arrives, e.g. a deleted record followed by an actual one ends with the actual
  // name.
  if (fromActual.count(regionCode) > 0 || (!actual && list.regionTitles.count(regionCode) > 0)) return;
  list.regionTitles[regionCode] = FieldText(table, "name") + " " + FieldText(table, "socr");
  if (actual) fromActual.insert(regionCode);
}

// Region codes of the non-actual records whose region has no actual record;
// one entry per such record, repeats kept.
std::vector<std::string> FindOldRegionCodes(const RegionList& list) {
  std::vector<std::string> oldCodes;
  for (const Region& deleted : list.deleted) {
    // Each deleted record scans the whole actual list, so repeated region codes of non-actual
    // records each add an entry.
    const bool actual = std::any_of(list.actual.begin(), list.actual.end(),
                                    [&](const Region& r) { return r.regionCode == deleted.regionCode; });
    if (!actual) oldCodes.push_back(deleted.regionCode);
  }
  return oldCodes;
}

}  // namespace

int CompareNoCaseAscii(std::string_view a, std::string_view b) {
  const size_t length = std::max(a.size(), b.size());
  for (size_t i = 0; i < length; ++i) {
    // A shorter text is padded with byte 0: "a" against "ab" compares 0 with 98 and gives -98,
    // while "ab" against "AB" gives 0 after folding 97 to 65.
    int x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    int y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    if (x == y) continue;
    // Only a-z are folded; bytes above 127, such as UTF-8 Cyrillic, compare raw.
    if (x >= 'a' && x <= 'z') x -= 0x20;
    if (y >= 'a' && y <= 'z') y -= 0x20;
    if (x != y) return x - y;
  }
  return 0;
}

void SortRegionsByName(std::vector<Region>& regions) {
  const size_t n = regions.size();
  // Each position i takes, by swaps, the smallest name of the rest; a pair with equal names
  // compares 0 and is never swapped.
  for (size_t i = 0; i + 1 < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (CompareNoCaseAscii(regions[i].name, regions[j].name) > 0) std::swap(regions[i], regions[j]);
}

RegionList BuildRegionList(const std::filesystem::path& kladrTable, RunContext& run) {
  RegionList list;
  std::set<std::string> titlesFromActual;
  WalkKladrCodes(
      kladrTable, run, "Создание списка регионов",
      [&](const DbfTable& table, const std::string& code) {
        if (IsActualRegionRecord(code)) list.actual.push_back(ReadRegionRecord(table, code));
        if (IsNonActualRegionRecord(code)) list.deleted.push_back(ReadRegionRecord(table, code));
        NoteRegionTitle(table, code, list, titlesFromActual);
      },
      [&](const DbfTable& table, const std::string& code) {
        NoteRegionTitle(table, code, list, titlesFromActual);
      });
  // The overall range is four steps per actual region plus three; the two AdvanceOverall calls
  // here use two of them.
  run.observer.OnProgressRange(ProgressBar::kOverall, 0,
                               ClampToInt(4 * static_cast<int64_t>(list.actual.size()) + 3));
  run.AdvanceOverall();

  const std::vector<std::string> oldCodes = FindOldRegionCodes(list);
  // The set keeps each old region code once, while oldCodes keeps repeats for the logged count.
  list.oldRegionCodes.insert(oldCodes.begin(), oldCodes.end());
  std::string message =
      "Найдено актуальных регионов: #REGIONS_NUM#, неактуальных регионов: #DELETED_REGIONS_NUM#, из них "
      "#OLD_REGIONS_NUM# удалено";
  message = ReplacePlaceholder(message, "#REGIONS_NUM#", std::to_string(list.actual.size()));
  message = ReplacePlaceholder(message, "#DELETED_REGIONS_NUM#", std::to_string(list.deleted.size()));
  message = ReplacePlaceholder(message, "#OLD_REGIONS_NUM#", std::to_string(oldCodes.size()));
  run.log.Add(message);

  WalkKladrCodes(kladrTable, run, "Подсчет количества записей удаленных регионов (для проверки)",
                 [&](const DbfTable&, const std::string& code) {
                   // Characters 1-2 of the code give the region code, matched against the old
                   // regions' codes.
                   const std::string_view regionCode = CodePart(code, 1, 2);
                   if (IsBelowRegionLevel(code) &&
                       std::find(oldCodes.begin(), oldCodes.end(), regionCode) != oldCodes.end()) {
                     ++list.oldRecordCount;
                   }
                 });
  run.AdvanceOverall();

  // Checked only after both passes and the log line, so the counts are logged even when the run
  // then stops; zero actual regions is an error too.
  if (list.actual.empty() || list.actual.size() > kMaxPackageRegions || list.deleted.size() > kMaxPackageRegions)
    throw KladrError(ErrorKind::kInput, "неправильное количество регионов");
  // Only actual regions are sorted; deleted ones keep table order.
  SortRegionsByName(list.actual);
  return list;
}

}  // namespace kladr
