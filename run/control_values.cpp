#include "run/control_values.h"

#include <cstdint>
#include <string>

#include "run/run_log.h"

namespace kladr {
namespace {

constexpr const char* kPlainTemplate = "Таблица #TABLE_NAME#: #INITIAL_COUNT# записей, #SAVED_COUNT# сохранено";
constexpr const char* kKladrTemplate =
    "Таблица #TABLE_NAME#: #INITIAL_COUNT# записей, #SAVED_COUNT# сохранено + #OLD_COUNT# "
    "устаревших = #SUM_COUNT#";
constexpr const char* kMismatchMark = " (значения не совпадают)";

std::string ControlLine(const char* tableName, int32_t initial, int32_t saved, bool* mismatch) {
  std::string line = ReplacePlaceholder(kPlainTemplate, "#TABLE_NAME#", tableName);
  line = ReplacePlaceholder(line, "#INITIAL_COUNT#", std::to_string(initial));
  line = ReplacePlaceholder(line, "#SAVED_COUNT#", std::to_string(saved));
  if (initial != saved) {
    line += kMismatchMark;
    *mismatch = true;
  }
  return line;
}

}  // namespace

std::string ControlValuesText(const RunCounters& c, bool* mismatch) {
  *mismatch = false;
  std::string text = "Контрольные значения:\r\n";
  text += ControlLine("ALTNAMES.DBF", c.AltnamesInitialCount, c.AltnamesSavedCount, mismatch);
  text += "\r\n";
  text += ControlLine("DOMA.DBF", c.DomaInitialCount, c.DomaSavedCount, mismatch);
  text += "\r\n";

  // The counters are 32-bit; their sum is formed the same way.
  const int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(c.KladrSavedCount) +
                                           static_cast<uint32_t>(c.KladrOldCount));
  std::string kladr = ReplacePlaceholder(kKladrTemplate, "#TABLE_NAME#", "KLADR.DBF");
  kladr = ReplacePlaceholder(kladr, "#INITIAL_COUNT#", std::to_string(c.KladrInitialCount));
  kladr = ReplacePlaceholder(kladr, "#SAVED_COUNT#", std::to_string(c.KladrSavedCount));
  kladr = ReplacePlaceholder(kladr, "#OLD_COUNT#", std::to_string(c.KladrOldCount));
  kladr = ReplacePlaceholder(kladr, "#SUM_COUNT#", std::to_string(sum));
  if (c.KladrInitialCount != sum) {
    kladr += kMismatchMark;
    *mismatch = true;
  }
  text += kladr;
  text += "\r\n";
  text += ControlLine("STREET.DBF", c.StreetInitialCount, c.StreetSavedCount, mismatch);
  return text;
}

bool LogControlValues(RunView& view, const RunCounters& counters) {
  bool mismatch = false;
  AddLogMessage(view, ControlValuesText(counters, &mismatch), false);
  if (mismatch) {
    AddLogMessage(view, "Выполнено, но с предупреждениями - контрольные значения не совпадают.", false);
    view.SetLogColour(LogColour::kLightYellow);
  } else {
    AddLogMessage(view, "Все действия выполнены.", false);
    view.SetLogColour(LogColour::kLightGreen);
  }
  return mismatch;
}

}  // namespace kladr
