/*
 * Runs the package check on a path and prints one line per problem, a count of further problems
 * and the summary. It returns 0 only when the check finished and the report says intact. On a
 * terminal, progress is a percentage rewritten with a carriage return and replaced by an empty
 * line before the report.
 */
#include "cli/verify_command.h"

#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "base/platform.h"
#include "cli/console.h"
#include "package/check/package_check.h"

namespace kladr::cli {

int RunVerify(const std::string& packagePath, std::FILE* out, std::FILE* progress, bool progressIsTerminal) {
  std::function<void(uint64_t, uint64_t)> showProgress;
  if (progressIsTerminal) {
    showProgress = [progress](uint64_t done, uint64_t total) {
      // A zero total would divide by zero, so nothing is shown then. For example, done 3 of total
      // 8 prints 37%.
      if (total == 0) return;
      WriteText(progress, "\rПроверка пакета: " + std::to_string(static_cast<int>(done * 100 / total)) + "%");
      std::fflush(progress);
    };
  }
  PackageCheckReport report;
  bool checked = false;
  // Whatever goes wrong in the check itself ends as a failed check, with a line
  // that says why, never as an abort.
  try {
    report = CheckPackage(platform::PathFromUtf8(packagePath), showProgress);
    checked = true;
  } catch (const std::bad_alloc&) {
    report.summary = "Проверка не закончена: недостаточно памяти.";
  } catch (const std::exception& e) {
    report.summary = std::string("Проверка не закончена: ") + e.what();
  } catch (...) {
    report.summary = "Проверка не закончена: непредвиденная ошибка.";
  }
  if (progressIsTerminal) {
    // This also runs after a check that threw, so a stale percentage does not stay in front of the
    // report.
    ReplaceLine(progress, "");
  }
  std::vector<std::string> lines;
  for (const std::string& problem : report.problems) lines.push_back(problem + "\n");
  if (report.moreProblems > 0) lines.push_back("и ещё " + std::to_string(report.moreProblems) + "\n");
  lines.push_back(report.summary + "\n");
  // A failed write of the report gives 1 whatever the check found.
  if (!WriteReport(out, lines, progress)) return 1;
  // A check that threw leaves checked false, so its partly filled report can never give 0.
  return checked && report.Intact() ? 0 : 1;
}

}  // namespace kladr::cli
