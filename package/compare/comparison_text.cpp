/*
 * Renders a package comparison as the operator's Russian report. One pass over the regions lists
 * those added to or gone from regions.csv. A second pass adds each region's kinds into per-kind
 * totals and builds a table from Header and Row, laid out by Table, for changed regions only.
 * Moment turns update moments into GMT dates with its own calendar arithmetic.
 */
#include "package/compare/comparison_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>


namespace kladr {
namespace {

// Characters, not bytes, of a UTF-8 text: the columns line up on a terminal.
size_t Width(const std::string& text) {
  // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte Cyrillic
  // letter counts once.
  size_t width = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  return width;
}

// Right-aligned columns but the first; two spaces of indent.
std::string Table(const std::vector<std::vector<std::string>>& rows) {
  std::vector<size_t> widths;
  for (const auto& row : rows) {
    widths.resize(std::max(widths.size(), row.size()));
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Width(row[i]));
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line = " ";
    for (size_t i = 0; i < row.size(); ++i) {
      const std::string pad(widths[i] - Width(row[i]), ' ');
      // The first column is padded on the right and the others on the left after two spaces; with
      // the leading space, the first cell gets a two-space indent.
      line += i == 0 ? " " + row[i] + pad : "  " + pad + row[i];
    }
    out += line + "\n";
  }
  return out;
}

std::string ChangePercent(uint64_t oldRecords, uint64_t newRecords) {
  // Without old records there is no percentage: the kind is "новые" when it now has records and 0%
  // when it still has none.
  if (oldRecords == 0) return newRecords == 0 ? "0%" : "новые";
  const double change = (static_cast<double>(newRecords) - static_cast<double>(oldRecords)) * 100.0 /
                        static_cast<double>(oldRecords);
  char text[32];
  std::snprintf(text, sizeof text, "%+.1f%%", change);
  std::string s = text;
  for (char& c : s)
    if (c == '.') c = ',';
  // A change that rounds to zero, such as 1 record in 100000, shows as plain 0% rather than a
  // signed zero; 200 to 150 gives "-25,0%".
  return s == "+0,0%" || s == "-0,0%" ? "0%" : s;
}

std::vector<std::string> Header() { return {"вид", "было", "стало", "добавлено", "удалено", "изменено", "изменение"}; }

std::vector<std::string> Row(const std::string& kind, const KindComparison& k) {
  return {kind,
          std::to_string(k.oldRecords),
          std::to_string(k.newRecords),
          std::to_string(k.difference.added),
          std::to_string(k.difference.removed),
          std::to_string(k.difference.changed),
          ChangePercent(k.oldRecords, k.newRecords)};
}

// Seconds since 1970 (negative before) as "dd.mm.yyyy hh:nn:ss GMT", for the
// years 1 to 9999; a moment outside them is no date.
std::string Moment(const std::optional<int64_t>& moment) {
  if (!moment) return "не указано";
  constexpr int64_t kFirst = -62135596800;  // 0001-01-01 00:00:00
  constexpr int64_t kLast = 253402300799;   // 9999-12-31 23:59:59
  if (*moment < kFirst || *moment > kLast) return "неверная дата";
  // Whole days, then the civil date of the day (the proleptic Gregorian calendar).
  const int64_t days = (*moment >= 0 ? *moment : *moment - 86399) / 86400;
  const int64_t secondOfDay = *moment - days * 86400;
  const int64_t shifted = days + 719468;  // days since 0000-03-01
  // Eras of 146097 days, the length of 400 Gregorian years, using the same floor trick for
  // negative counts.
  const int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const int64_t dayOfEra = shifted - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;  // from March
  const int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  // Trace for moment 0: shifted 719468, era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306,
  // monthIndex 10, so day 1, month 1 and year 369 + 1600 + 1 = 1970.
  const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[48];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d GMT", static_cast<int>(day),
                static_cast<int>(month), static_cast<int>(year), static_cast<int>(secondOfDay / 3600),
                static_cast<int>(secondOfDay / 60 % 60), static_cast<int>(secondOfDay % 60));
  return text;
}

std::string Title(const RegionComparison& region) {
  // Prefers the new name, unlike the alarm text.
  const std::string& name = region.newName.empty() ? region.oldName : region.newName;
  return region.code + (name.empty() ? std::string() : " \"" + name + "\"");
}

}  // namespace

std::string FormatComparisonText(const PackageComparison& comparison, const std::vector<ComparisonAlarm>& alarms) {
  std::string out;
  for (const ComparisonAlarm& alarm : alarms) out += alarm.text + "\n";
  if (!alarms.empty()) out += "\n";

  out += "Старый пакет: обновление от " + Moment(comparison.oldMoment) + "\n";
  out += "Новый пакет: обновление от " + Moment(comparison.newMoment) + "\n";

  std::string added, vanished;
  for (const RegionComparison& region : comparison.regions) {
    if (region.inNewList && !region.inOldList) added += "  " + Title(region) + "\n";
    if (region.inOldList && !region.inNewList) vanished += "  " + Title(region) + "\n";
  }
  out += added.empty() ? "Новых регионов нет.\n" : "Новые регионы:\n" + added;
  out += vanished.empty() ? "Исчезнувших регионов нет.\n" : "Исчезнувшие регионы:\n" + vanished;

  KindComparison totals[kRegionFileKindCount];
  size_t unchanged = 0;
  for (const RegionComparison& region : comparison.regions) {
    for (int k = 0; k < kRegionFileKindCount; ++k) {
      const KindComparison& kind = region.kinds[k];
      // The totals take in every region, the unchanged ones too, because they are added before the
      // continue below.
      totals[k].inOld |= kind.inOld;
      totals[k].inNew |= kind.inNew;
      totals[k].oldRecords += kind.oldRecords;
      totals[k].newRecords += kind.newRecords;
      totals[k].difference.added += kind.difference.added;
      totals[k].difference.removed += kind.difference.removed;
      totals[k].difference.changed += kind.difference.changed;
    }
    if (!region.Changed()) {
      ++unchanged;
      continue;
    }
    std::vector<std::vector<std::string>> rows = {Header()};
    for (int k = 0; k < kRegionFileKindCount; ++k) {
      const KindComparison& kind = region.kinds[k];
      // This is the same per-kind test as RegionComparison::Changed, so a kind present in only one
      // package is shown even if its counts are equal.
      if (kind.Changed() || kind.inOld != kind.inNew) rows.push_back(Row(kRegionFileKinds[k].name, kind));
    }
    out += "\nРегион " + Title(region) + ":\n";
    // A region that only entered or left regions.csv is changed without any changed kind, and it
    // gets this line instead of a header-only table.
    out += rows.size() > 1 ? Table(rows) : "  записи не изменились\n";
  }

  std::vector<std::vector<std::string>> rows = {Header()};
  for (int k = 0; k < kRegionFileKindCount; ++k)
    if (totals[k].Held()) rows.push_back(Row(kRegionFileKinds[k].name, totals[k]));
  out += "\nИтого по всем регионам:\n" + Table(rows);
  out += "\nРегионов без изменений: " + std::to_string(unchanged) + " из " +
         std::to_string(comparison.regions.size()) + ".\n";
  out += alarms.empty() ? "Тревог нет.\n" : "Тревог: " + std::to_string(alarms.size()) + ".\n";
  return out;
}

}  // namespace kladr
