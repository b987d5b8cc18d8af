/*
 * Writes the closing stage's three list files through the one run.dataFile, advancing the current
 * bar (range 0 to 4) once after each. Actual regions go to a file with a four-line head. Deleted
 * regions get their own file only when there are any. Socrbase entries are read from the table,
 * sorted with SortSocrBaseEntries and written out. The sorted entries and the number of region
 * lines written are returned, and WriteStoreLocations later sets the bar's fourth step.
 */
#include "run/summary_lists.h"

#include <string>

#include "kladr/dbf_table.h"
#include "kladr_settings.h"
#include "package/format/data_files.h"
#include "package/format/log_lines.h"

namespace kladr {
namespace {

void WriteOneFieldLine(DataFile& dest, const std::string& value) {
  dest.StartLine();
  dest.AddField(value);
  dest.EndLine();
}

// The site address serves as both the link target and its visible text.
std::string SiteLink() {
  const std::string site = settings::kMakerUrl;
  return "<a href='" + site + "'>" + site + "</a>";
}

// Increments first, so successive calls report 1, 2 and 3.
void AdvanceCurrentBar(RunContext& run, int& position) {
  run.observer.OnProgressPosition(ProgressBar::kCurrent, ++position);
}

// The message ends with the note that states the file's size.
std::string FileMessage(const char* text, const char* fileName, int32_t bytes) {
  return std::string(text) + " " + ListFileLogNote(fileName, std::nullopt, static_cast<uint64_t>(bytes));
}

int32_t WriteRegionsFile(const std::vector<Region>& regions, int32_t updateTimestamp, RunContext& run) {
  DataFile& dest = run.dataFile;
  dest.Open(kRegionsFile);
  // Four one-field lines head the file: the update timestamp, the package module version, and a
  // Russian and an English notice, both ending with the site link.
  WriteOneFieldLine(dest, std::to_string(updateTimestamp));
  WriteOneFieldLine(dest, settings::kPackageModuleVersion);
  WriteOneFieldLine(dest,
                    "Для обновления базы данных КЛАДР необходимо обновление модуля Классификатор адресов. "
                    "Обратитесь по адресу " +
                        SiteLink());
  WriteOneFieldLine(dest,
                    "This database update required newer version of Address classifier module. Please go to " +
                        SiteLink());
  // Counts region lines only; the four head lines are not included.
  int32_t lines = 0;
  for (const Region& r : regions) {
    dest.StartLine();
    // Thirteen fields per region, ending with the four file sizes; the deleted-regions file writes
    // only the first nine.
    for (const std::string* field : {&r.regionCode, &r.name, &r.socr, &r.code, &r.index, &r.gninmb, &r.uno,
                                     &r.ocatd, &r.status, &r.kladrFileSize, &r.streetFileSize, &r.domaFileSize,
                                     &r.altnamesFileSize})
      dest.AddField(*field);
    dest.EndLine();
    ++lines;
    run.observer.Breathe();
  }
  // Store runs after the last line, and the size it returns goes into the log message.
  run.log.Add(FileMessage("Создан файл со списком регионов", kRegionsFile, dest.Store()));
  return lines;
}

int32_t WriteDeletedRegionsFile(const std::vector<Region>& deleted, RunContext& run) {
  DataFile& dest = run.dataFile;
  dest.Open(kDeletedRegionsFile);
  int32_t lines = 0;
  for (const Region& r : deleted) {
    dest.StartLine();
    for (const std::string* field : {&r.regionCode, &r.name, &r.socr, &r.code, &r.index, &r.gninmb, &r.uno,
                                     &r.ocatd, &r.status})
      dest.AddField(*field);
    dest.EndLine();
    ++lines;
    run.observer.Breathe();
  }
  run.log.Add(FileMessage("Создан файл со списком неактуальных регионов", kDeletedRegionsFile, dest.Store()));
  return lines;
}

// Reads every record in table order. The initializer's order must match SocrBaseEntry's members:
// level, scName, socrName, kodTSt.
std::vector<SocrBaseEntry> ReadSocrBase(const std::filesystem::path& socrbaseTable) {
  std::vector<SocrBaseEntry> entries;
  DbfTable table(socrbaseTable);
  for (table.First(); !table.Eof(); table.Next()) {
    entries.push_back({FieldText(table, "level"), FieldText(table, "scname"), FieldText(table, "socrname"),
                       FieldText(table, "kod_t_st")});
  }
  return entries;
}

void WriteSocrBaseFile(const std::vector<SocrBaseEntry>& entries, RunContext& run) {
  DataFile& dest = run.dataFile;
  dest.Open(kSocrBaseFile);
  for (const SocrBaseEntry& e : entries) {
    dest.StartLine();
    dest.AddField(e.level);
    dest.AddField(e.scName);
    dest.AddField(e.socrName);
    dest.AddField(e.kodTSt);
    dest.EndLine();
    run.observer.Breathe();
  }
  const int32_t bytes = dest.Store();
  // Unlike the region files, this note also states the number of entries.
  run.log.Add("Создан файл сокращенных наименований типов объектов " +
              ListFileLogNote(kSocrBaseFile, entries.size(), static_cast<uint64_t>(bytes)));
}

}  // namespace

SummaryLists WriteSummaryLists(const std::filesystem::path& socrbaseTable, const RegionList& regions,
                               int32_t updateTimestamp, RunContext& run) {
  run.observer.OnCurrentAction("Заключительные действия");
  run.observer.OnProgressRange(ProgressBar::kCurrent, 0, 4);
  run.observer.OnProgressPosition(ProgressBar::kCurrent, 0);
  // Mirrors the bar's position, so each AdvanceCurrentBar moves it one step.
  int position = 0;
  SummaryLists lists;

  lists.regionLinesWritten += WriteRegionsFile(regions.actual, updateTimestamp, run);
  AdvanceCurrentBar(run, position);

  // An empty deleted list writes no file, yet the bar still advances, so the third step always
  // follows the socrbase file.
  if (!regions.deleted.empty()) lists.regionLinesWritten += WriteDeletedRegionsFile(regions.deleted, run);
  AdvanceCurrentBar(run, position);

  // The entries are sorted before they are written and returned, so socrbase.csv and the later
  // FullTypeName lookups see the same order. Every swap also breathes.
  lists.socrBase = ReadSocrBase(socrbaseTable);
  SortSocrBaseEntries(lists.socrBase, [&] { run.observer.Breathe(); });
  WriteSocrBaseFile(lists.socrBase, run);
  AdvanceCurrentBar(run, position);
  return lists;
}

}  // namespace kladr
