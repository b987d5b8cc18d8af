/*
 * Explains why control values differ. For each table in a fixed order it computes how many read
 * records the package lacks, then lists the causes counted by the grouping passes, the table's
 * header disagreement line and whatever the causes leave unexplained. Difference and
 * RegionListText feed MismatchCausesText, which yields an empty string when there is nothing to
 * say.
 */
#include "run/mismatch_causes.h"

#include <cstdint>
#include <vector>

namespace kladr {
namespace {

constexpr KladrTableId kTableOrder[] = {KladrTableId::kAltnames, KladrTableId::kDoma, KladrTableId::kKladr,
                                        KladrTableId::kSocrbase, KladrTableId::kStreet};

// Records the table holds beyond those the package accounts for; SOCRBASE.DBF
// is never compared.
int64_t Difference(const RunCounters& c, KladrTableId id) {
  // Counts widen to 64 bits before subtracting, so two 32-bit counts cannot overflow; KLADR.DBF
  // subtracts both its saved actual and its old records.
  switch (id) {
    case KladrTableId::kAltnames: return int64_t{c.initial.altnames} - c.saved.altnames;
    case KladrTableId::kDoma: return int64_t{c.initial.doma} - c.saved.doma;
    case KladrTableId::kKladr: return int64_t{c.initial.kladr} - c.saved.kladr - c.saved.kladrOld;
    case KladrTableId::kStreet: return int64_t{c.initial.street} - c.saved.street;
    case KladrTableId::kSocrbase: break;
  }
  return 0;
}

std::string RegionListText(const std::map<std::string, int32_t>& regions,
                           const std::map<std::string, std::string>& titles) {
  std::string text;
  // Codes come out in the map's sorted order, each followed by its title in parentheses only when
  // one is known.
  for (const auto& [code, records] : regions) {
    if (!text.empty()) text += ", ";
    text += code;
    const auto title = titles.find(code);
    if (title != titles.end()) text += " (" + title->second + ")";
  }
  return text;
}

}  // namespace

std::string MismatchCausesText(const RunCounters& counters, const MismatchCauses& causes) {
  std::vector<std::string> lines;
  for (const KladrTableId id : kTableOrder) {
    // The table's enum value indexes both the counters' header lines and the shortfalls.
    const size_t index = static_cast<size_t>(id);
    const int64_t difference = Difference(counters, id);
    const std::string& headerLine = counters.initial.headerLines[index];
    if (difference == 0 && headerLine.empty()) continue;
    const std::string table = std::string("Таблица ") + TableFileName(id) + ": ";
    int64_t unexplained = difference;
    if (difference != 0) {
      const TableShortfall& shortfall = causes.tables[index];
      if (shortfall.markedDeleted > 0) {
        lines.push_back(table + std::to_string(shortfall.markedDeleted) + " записей помечены в файле как удалённые");
        unexplained -= shortfall.markedDeleted;
      }
      if (shortfall.outsideRegionList > 0) {
        lines.push_back(table + std::to_string(shortfall.outsideRegionList) +
                        " записей относятся к регионам, которых нет в списке регионов: " +
                        RegionListText(shortfall.outsideByRegion, causes.regionTitles));
        unexplained -= shortfall.outsideRegionList;
      }
    }
    if (!headerLine.empty()) lines.push_back(headerLine);
    // Only a positive remainder gets a line. With a difference of 10, 3 marked deleted and 5
    // outside the region list, it reports 2 records with no cause found.
    if (unexplained > 0)
      lines.push_back(table + std::to_string(unexplained) + " записей - причина не найдена, проверьте выпуск");
  }
  if (lines.empty()) return {};
  std::string text = "Причины расхождения:";
  for (const std::string& line : lines) text += "\r\n" + line;
  return text;
}

}  // namespace kladr
