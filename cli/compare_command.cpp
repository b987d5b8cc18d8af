/*
 * Compares two packages as a command and turns each result into an exit code. ComparePackages runs
 * with a progress callback only when `messages` is a terminal. Any exception it throws becomes a
 * line on `messages` and code 1. After a comparison that finishes, the alarms found against the
 * allowed drop percentage choose between 0 and 3. The report goes to `out` as CSV or as text. In
 * CSV the alarms follow separately on `messages`, while the text report carries them itself. The
 * progress line is erased before any other line reaches `messages`.
 */
#include "cli/compare_command.h"

#include <cstdint>
#include <exception>
#include <new>
#include <functional>
#include <string>

#include "base/error.h"
#include "base/platform.h"
#include "cli/console.h"
#include "package/compare/comparison_alarms.h"
#include "package/compare/comparison_csv.h"
#include "package/compare/comparison_text.h"
#include "package/compare/package_comparison.h"

namespace kladr::cli {

int RunCompare(const CompareArguments& arguments, std::FILE* out, std::FILE* messages, bool messagesIsTerminal) {
  std::function<void(uint64_t, uint64_t)> showProgress;
  if (messagesIsTerminal) {
    showProgress = [messages](uint64_t done, uint64_t total) {
      if (total == 0) return;
      // The percentage is truncated, so 199 done of 200 shows 99%. A total of zero writes nothing
      // and avoids the division by zero. The leading CR puts each figure over the previous one.
      WriteText(messages, "\rСравнение пакетов: " + std::to_string(static_cast<int>(done * 100 / total)) + "%");
      std::fflush(messages);
    };
  }
  auto clearProgress = [&] {
    if (!messagesIsTerminal) return;
    ReplaceLine(messages, "");
  };
  PackageComparison comparison;
  try {
    comparison = ComparePackages(platform::PathFromUtf8(arguments.oldPackage),
                                 platform::PathFromUtf8(arguments.newPackage), showProgress);
  } catch (const KladrError& e) {
    clearProgress();
    for (const std::string& message : e.messages()) WriteText(messages, message + "\n");
    WriteText(messages, "Сравнение невозможно: пакет не читается.\n");
    return 1;
  } catch (const std::bad_alloc&) {
    // Whatever goes wrong in the comparison itself ends with a line, never an abort.
    clearProgress();
    WriteText(messages, "Сравнение не закончено: недостаточно памяти.\n");
    return 1;
  } catch (const std::exception& e) {
    clearProgress();
    WriteText(messages, std::string("Сравнение не закончено: ") + e.what() + "\n");
    return 1;
  }
  clearProgress();
  const std::vector<ComparisonAlarm> alarms = FindComparisonAlarms(comparison, arguments.maxDropPercent);
  if (arguments.csv) {
    if (!WriteReport(out, {FormatComparisonCsv(comparison)}, messages)) return 1;
    for (const ComparisonAlarm& alarm : alarms) WriteText(messages, alarm.text + "\n");
  } else if (!WriteReport(out, {FormatComparisonText(comparison, alarms)}, messages)) {
    return 1;
  }
  return alarms.empty() ? 0 : 3;
}

}  // namespace kladr::cli
