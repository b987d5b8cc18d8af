/*
 * Turns a package comparison into one-line Russian alarms. The first alarm is raised when the new
 * update moment is not later than the old one. Then, for each region, there is either a
 * vanished-region alarm or per-kind alarms for an emptied kind or a dropped record count.
 */
#include "package/compare/comparison_alarms.h"

#include <cstdint>
#include <cstdio>

#include "base/date_time.h"

namespace kladr {
namespace {

// Formats with one decimal, drops a trailing ".0" and uses a comma as the decimal mark: 25.0 gives
// "25%", 33.333 gives "33,3%".
std::string Percent(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string s = text;
  if (s.ends_with(".0")) s.resize(s.size() - 2);
  for (char& c : s)
    if (c == '.') c = ',';
  return s + "%";
}

std::string MomentText(int64_t moment) {
  return FormatDateTime("dd.mm.yyyy hh:nn:ss", UnixToDateTime(moment)) + " GMT";
}

std::string RegionTitle(const RegionComparison& region) {
  // Prefers the old name, since a vanished region has only that one.
  const std::string& name = region.oldName.empty() ? region.newName : region.oldName;
  return "регион " + region.code + (name.empty() ? std::string() : " \"" + name + "\"");
}

}  // namespace

std::vector<ComparisonAlarm> FindComparisonAlarms(const PackageComparison& comparison, double maxDropPercent) {
  std::vector<ComparisonAlarm> alarms;
  // The wizard offers an update only when the package is newer than what the
  // site loaded; a moment missing from either package is a problem of its own
  // that --verify reports.
  if (comparison.oldMoment && comparison.newMoment && *comparison.newMoment <= *comparison.oldMoment) {
    alarms.push_back({ComparisonAlarmKind::kNotNewer, std::string(), -1,
                      "ТРЕВОГА: дата обновления нового пакета (" + MomentText(*comparison.newMoment) +
                          ") не позже даты старого (" + MomentText(*comparison.oldMoment) +
                          "): сайты, загрузившие старый пакет, не предложат новый"});
  }
  for (const RegionComparison& region : comparison.regions) {
    // A region listed only in the old regions.csv gets this one alarm, and continue skips its
    // per-kind checks.
    if (region.inOldList && !region.inNewList) {
      alarms.push_back({ComparisonAlarmKind::kRegionVanished, region.code, -1,
                        "ТРЕВОГА: " + RegionTitle(region) + " исчез: в новом пакете его нет"});
      continue;
    }
    for (int k = 0; k < kRegionFileKindCount; ++k) {
      const KindComparison& kind = region.kinds[k];
      // A kind with no old records cannot drop, and one that kept or gained records is fine; this
      // also keeps oldRecords - newRecords below positive, so the unsigned subtraction cannot
      // wrap.
      if (kind.oldRecords == 0 || kind.newRecords >= kind.oldRecords) continue;
      const std::string where = "ТРЕВОГА: " + RegionTitle(region) + ", " + kRegionFileKinds[k].name + ": ";
      // Zero new records is its own alarm rather than a 100% drop.
      if (kind.newRecords == 0) {
        alarms.push_back({ComparisonAlarmKind::kKindEmptied, region.code, k,
                          where + "записей не осталось (было " + std::to_string(kind.oldRecords) + ")"});
        continue;
      }
      // Share of the old count that was lost: 1000 to 700 gives 30, above the default limit of 20;
      // a drop of exactly the limit gives no alarm because the test is strict.
      const double drop = static_cast<double>(kind.oldRecords - kind.newRecords) * 100.0 /
                          static_cast<double>(kind.oldRecords);
      if (drop > maxDropPercent) {
        alarms.push_back({ComparisonAlarmKind::kRecordsDropped, region.code, k,
                          where + "записей стало меньше на " + Percent(drop) + " (" +
                              std::to_string(kind.oldRecords) + " → " + std::to_string(kind.newRecords) +
                              "), допустимо не больше " + Percent(maxDropPercent)});
      }
    }
  }
  return alarms;
}

}  // namespace kladr
