/*
 * Renders the closing control values of a run, one line per table comparing the records read with
 * those saved, and logs them together with the causes of any mismatch and a completion message.
 * ControlValuesText reports a mismatch through its out flag. LogControlValues builds on it, adding
 * the causes text, the optional warning and the verdict in that order, and returns whether the run
 * is flagged.
 */
#include "run/control_values.h"

#include <cstdint>
#include <string>


namespace kladr {
namespace {

constexpr const char* kPlainTemplate = "Таблица #TABLE_NAME#: #INITIAL_COUNT# записей, #SAVED_COUNT# сохранено";
constexpr const char* kKladrTemplate =
    "Таблица #TABLE_NAME#: #INITIAL_COUNT# записей, #SAVED_COUNT# сохранено + #OLD_COUNT# "
    "устаревших = #SUM_COUNT#";
constexpr const char* kMismatchMark = " (значения не совпадают)";

// Only ever sets *mismatch to true, never back to false, so one flag gathers the verdict of every
// table line.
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

// Clears *mismatch first. KLADR.DBF is treated differently: its initial count must equal the saved
// actual records plus the saved old ones.
std::string ControlValuesText(const RunCounters& c, bool* mismatch) {
  *mismatch = false;
  std::string text = "Контрольные значения:\r\n";
  text += ControlLine("ALTNAMES.DBF", c.initial.altnames, c.saved.altnames, mismatch);
  text += "\r\n";
  text += ControlLine("DOMA.DBF", c.initial.doma, c.saved.doma, mismatch);
  text += "\r\n";

  // The counters are 32-bit; their sum is formed the same way.
  const int32_t sum =
      static_cast<int32_t>(static_cast<uint32_t>(c.saved.kladr) + static_cast<uint32_t>(c.saved.kladrOld));
  std::string kladr = ReplacePlaceholder(kKladrTemplate, "#TABLE_NAME#", "KLADR.DBF");
  kladr = ReplacePlaceholder(kladr, "#INITIAL_COUNT#", std::to_string(c.initial.kladr));
  kladr = ReplacePlaceholder(kladr, "#SAVED_COUNT#", std::to_string(c.saved.kladr));
  kladr = ReplacePlaceholder(kladr, "#OLD_COUNT#", std::to_string(c.saved.kladrOld));
  kladr = ReplacePlaceholder(kladr, "#SUM_COUNT#", std::to_string(sum));
  // Adding as unsigned keeps an overflowing sum defined. With 200000 saved and 1500 old the sum is
  // 201500, which must equal the initial count to avoid the mark.
  if (c.initial.kladr != sum) {
    kladr += kMismatchMark;
    *mismatch = true;
  }
  text += kladr;
  text += "\r\n";
  text += ControlLine("STREET.DBF", c.initial.street, c.saved.street, mismatch);
  return text;
}

bool LogControlValues(RunLog& log, const RunCounters& counters) {
  const MismatchCauses none;
  return LogControlValues(log, counters, none);
}

bool LogControlValues(RunLog& log, const RunCounters& counters, const MismatchCauses& causes,
                      std::string_view warning) {
  bool mismatch = false;
  log.Add(ControlValuesText(counters, &mismatch));
  const std::string causesText = MismatchCausesText(counters, causes);
  if (!causesText.empty()) log.Add(causesText);
  // A table that disagrees with its header was logged by the table check; its
  // package is complete but cannot be called good.
  mismatch = mismatch || counters.initial.headerDisagrees;
  if (!warning.empty()) log.Add(warning);
  // A mismatch outranks the warning in the final message, although the warning text was already
  // logged; the return value ignores the warning.
  if (mismatch) {
    log.Add("Выполнено, но с предупреждениями - контрольные значения не совпадают.");
  } else if (!warning.empty()) {
    log.Add("Выполнено, но с предупреждениями - дата обновления позже текущей.");
  } else {
    log.Add("Все действия выполнены.");
  }
  return mismatch;
}

}  // namespace kladr
