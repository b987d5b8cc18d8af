#include "cli/compare_command.h"

#include <cstdint>
#include <exception>
#include <new>
#include <functional>
#include <string>

#include "base/error.h"
#include "base/platform.h"
#include "package/comparison_alarms.h"
#include "package/comparison_csv.h"
#include "package/comparison_text.h"
#include "package/package_comparison.h"

namespace kladr::cli {

int RunCompare(const CompareArguments& arguments, std::FILE* out, std::FILE* messages, bool messagesIsTerminal) {
  std::function<void(uint64_t, uint64_t)> showProgress;
  if (messagesIsTerminal) {
    showProgress = [messages](uint64_t done, uint64_t total) {
      if (total == 0) return;
      std::fprintf(messages, "\rСравнение пакетов: %d%%", static_cast<int>(done * 100 / total));
      std::fflush(messages);
    };
  }
  auto clearProgress = [&] {
    if (!messagesIsTerminal) return;
    std::fputs("\r\033[K", messages);
    std::fflush(messages);
  };
  PackageComparison comparison;
  try {
    comparison = ComparePackages(platform::PathFromUtf8(arguments.oldPackage),
                                 platform::PathFromUtf8(arguments.newPackage), showProgress);
  } catch (const KladrError& e) {
    clearProgress();
    for (const std::string& message : e.messages()) std::fprintf(messages, "%s\n", message.c_str());
    std::fprintf(messages, "Сравнение невозможно: пакет не читается.\n");
    return 1;
  } catch (const std::bad_alloc&) {
    // Whatever goes wrong in the comparison itself ends with a line, never an abort.
    clearProgress();
    std::fprintf(messages, "Сравнение не закончено: недостаточно памяти.\n");
    return 1;
  } catch (const std::exception& e) {
    clearProgress();
    std::fprintf(messages, "Сравнение не закончено: %s\n", e.what());
    return 1;
  }
  clearProgress();
  const std::vector<ComparisonAlarm> alarms = FindComparisonAlarms(comparison, arguments.maxDropPercent);
  if (arguments.csv) {
    std::fputs(FormatComparisonCsv(comparison).c_str(), out);
    for (const ComparisonAlarm& alarm : alarms) std::fprintf(messages, "%s\n", alarm.text.c_str());
  } else {
    std::fputs(FormatComparisonText(comparison, alarms).c_str(), out);
  }
  std::fflush(out);
  return alarms.empty() ? 0 : 3;
}

}  // namespace kladr::cli
