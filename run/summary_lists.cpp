#include "run/summary_lists.h"

#include <string>

#include "kladr_settings.h"
#include "run/run_log.h"

namespace kladr {
namespace {

void WriteOneFieldLine(DestFile& dest, const std::string& value) {
  dest.ClearLine();
  dest.AddToLine(value);
  dest.WriteLineToDestFile();
}

std::string SiteLink() {
  const std::string site = settings::kMakerUrl;
  return "<a href='" + site + "'>" + site + "</a>";
}

void AdvanceCurrentBar(RunState& state, int& position) {
  state.view.SetProgressPosition(ProgressBarId::kCurrent, ++position);
}

std::string FileMessage(const char* text, const char* fileName, int32_t bytes) {
  return ReplacePlaceholder(ReplacePlaceholder(text, "#FILE_NAME#", fileName), "#BYTES#", std::to_string(bytes));
}

void WriteRegionsFile(RunState& state) {
  DestFile& dest = state.dest;
  dest.OpenDestFile("regions.csv");
  WriteOneFieldLine(dest, std::to_string(state.UpdateTimestamp));
  WriteOneFieldLine(dest, settings::kPackageModuleVersion);
  WriteOneFieldLine(dest,
                    "Для обновления базы данных КЛАДР необходимо обновление модуля Классификатор адресов. "
                    "Обратитесь по адресу " +
                        SiteLink());
  WriteOneFieldLine(dest,
                    "This database update required newer version of Address classifier module. Please go to " +
                        SiteLink());
  for (const TKladrRegion& r : state.Regions) {
    dest.ClearLine();
    for (const std::string* field : {&r.RegionCode, &r.Name, &r.Socr, &r.Code, &r.Index, &r.Gninmb, &r.Uno,
                                     &r.Ocatd, &r.Status, &r.KladrFileSize, &r.StreetFileSize, &r.DomaFileSize,
                                     &r.AltnamesFileSize})
      dest.AddToLine(*field);
    dest.WriteLineToDestFile();
    ++state.counters.KladrSavedCount;
    state.view.CycleProcessMessages();
  }
  AddLogMessage(state.view,
                FileMessage("Создан файл со списком регионов (#FILE_NAME#, #BYTES# байт)", "regions.csv",
                            dest.CloseDestFile()),
                false);
}

void WriteDeletedRegionsFile(RunState& state) {
  DestFile& dest = state.dest;
  dest.OpenDestFile("deleted_regions.csv");
  for (const TKladrDeletedRegion& r : state.DeletedRegions) {
    dest.ClearLine();
    for (const std::string* field : {&r.RegionCode, &r.Name, &r.Socr, &r.Code, &r.Index, &r.Gninmb, &r.Uno,
                                     &r.Ocatd, &r.Status})
      dest.AddToLine(*field);
    dest.WriteLineToDestFile();
    ++state.counters.KladrSavedCount;
    state.view.CycleProcessMessages();
  }
  AddLogMessage(state.view,
                FileMessage("Создан файл со списком неактуальных регионов (#FILE_NAME#, #BYTES# байт)",
                            "deleted_regions.csv", dest.CloseDestFile()),
                false);
}

void ReadSocrBase(RunState& state) {
  state.SocrBaseEntries.clear();
  state.tables.OpenKladrTable(state.PathOf(KladrTableId::kSocrbase));
  TDbf& table = *state.tables.KLDB();
  for (table.First(); !table.Eof(); table.Next()) {
    state.SocrBaseEntries.push_back({state.tables.GetField("level"), state.tables.GetField("scname"),
                                     state.tables.GetField("socrname"), state.tables.GetField("kod_t_st")});
  }
  state.tables.CloseKladrTable();
}

void WriteSocrBaseFile(RunState& state) {
  DestFile& dest = state.dest;
  dest.OpenDestFile("socrbase.csv");
  for (const TKladrSocrBaseEntry& e : state.SocrBaseEntries) {
    dest.ClearLine();
    dest.AddToLine(e.Level);
    dest.AddToLine(e.ScName);
    dest.AddToLine(e.SocrName);
    dest.AddToLine(e.KodTSt);
    dest.WriteLineToDestFile();
    state.view.CycleProcessMessages();
  }
  std::string message = ReplacePlaceholder(
      "Создан файл сокращенных наименований типов объектов (#FILE_NAME#, #ENTRIES# записей, #BYTES# байт)",
      "#FILE_NAME#", "socrbase.csv");
  message = ReplacePlaceholder(message, "#ENTRIES#", std::to_string(state.SocrBaseEntries.size()));
  message = ReplacePlaceholder(message, "#BYTES#", std::to_string(dest.CloseDestFile()));
  AddLogMessage(state.view, message, false);
}

}  // namespace

void WriteSummaryLists(RunState& state) {
  state.view.SetCurrentAction("Заключительные действия");
  state.view.SetProgressRange(ProgressBarId::kCurrent, 0, 4);
  state.view.SetProgressPosition(ProgressBarId::kCurrent, 0);
  int position = 0;

  WriteRegionsFile(state);
  AdvanceCurrentBar(state, position);

  if (!state.DeletedRegions.empty()) WriteDeletedRegionsFile(state);
  AdvanceCurrentBar(state, position);

  ReadSocrBase(state);
  SortSocrBaseEntries(state.SocrBaseEntries, [&] { state.view.CycleProcessMessages(); });
  WriteSocrBaseFile(state);
  AdvanceCurrentBar(state, position);
}

}  // namespace kladr
