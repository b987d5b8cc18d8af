#include "run/source_check.h"

#include <exception>
#include <string>

#include "base/platform.h"
#include "run/run_log.h"
#include "run/table_pass_progress.h"

namespace kladr {
namespace {

constexpr KladrTableId kTableOrder[] = {KladrTableId::kAltnames, KladrTableId::kDoma, KladrTableId::kKladr,
                                        KladrTableId::kSocrbase, KladrTableId::kStreet};

int32_t& InitialCounter(RunCounters& counters, KladrTableId id) {
  switch (id) {
    case KladrTableId::kAltnames: return counters.AltnamesInitialCount;
    case KladrTableId::kDoma: return counters.DomaInitialCount;
    case KladrTableId::kKladr: return counters.KladrInitialCount;
    case KladrTableId::kSocrbase: return counters.SocrbaseInitialCount;
    case KladrTableId::kStreet: break;
  }
  return counters.StreetInitialCount;
}

}  // namespace

bool RunTableTests(RunState& state) {
  bool runFailed = false;
  for (const KladrTableId id : kTableOrder) {
    const std::string fileName = TableFileName(id);
    // The folder text is used as typed: one separator is added, none removed.
    const std::filesystem::path path = platform::PathFromUtf8(state.SourceFolder + platform::kPathSeparator + fileName);
    state.TablePath[static_cast<size_t>(id)] = path;
    if (!platform::FileExists(path)) {
      AddLogMessage(state.view, "не найден файл: " + fileName, true);
      runFailed = true;
      continue;
    }
    try {
      state.tables.OpenKladrTable(path);
      state.tables.CloseKladrTable();
    } catch (const std::exception&) {
      state.tables.CloseKladrTable();
      AddLogMessage(state.view,
                    ReplacePlaceholder("невозможно открыть файл #FILE_NAME# - возможно, нет доступа к файлу "
                                       "или он имеет неправильный формат",
                                       "#FILE_NAME#", fileName),
                    true);
      runFailed = true;
    }
  }
  return !runFailed;
}

bool RunTableCheck(RunState& state) {
  AddLogMessage(state.view, "Количество записей в таблицах:", false);
  bool runFailed = false;
  std::string counts;
  for (const KladrTableId id : kTableOrder) {
    state.tables.OpenKladrTable(state.PathOf(id));
    const int64_t recordCount = state.tables.KLDB()->PhysicalRecordCount();
    // The counters are 32-bit, as in the control values.
    const int32_t count = static_cast<int32_t>(recordCount);
    InitialCounter(state.counters, id) = count;
    if (count < 1) runFailed = true;
    counts += TableFileName(id);
    counts += ": ";
    counts += std::to_string(count);
    try {
      for (const std::string& field : RequiredFields(id)) state.tables.GetField(field);
    } catch (const std::exception&) {
      counts += " (отсутствуют необходимые поля)";
      runFailed = true;
    }
    if (id != KladrTableId::kStreet) counts += "\r\n";
    state.tables.CloseKladrTable();
  }
  AddLogMessage(state.view, counts, false);
  if (runFailed) {
    AddLogMessage(state.view, "найдены пустые таблицы или в них отстутствуют необходимые поля", true);
    return false;
  }
  state.view.SetProgressRange(ProgressBarId::kGlobal, 0, 10);
  state.GlobalProgress = 0;
  state.view.SetProgressPosition(ProgressBarId::kGlobal, 0);
  return true;
}

}  // namespace kladr
