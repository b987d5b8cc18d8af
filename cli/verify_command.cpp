#include "cli/verify_command.h"

#include <cstdint>
#include <exception>
#include <new>

#include "base/platform.h"
#include "package/package_check.h"

namespace kladr::cli {

int RunVerify(const std::string& packagePath, std::FILE* out, std::FILE* progress, bool progressIsTerminal) {
  std::function<void(uint64_t, uint64_t)> showProgress;
  if (progressIsTerminal) {
    showProgress = [progress](uint64_t done, uint64_t total) {
      if (total == 0) return;
      std::fprintf(progress, "\rПроверка пакета: %d%%", static_cast<int>(done * 100 / total));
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
    std::fputs("\r\033[K", progress);
    std::fflush(progress);
  }
  for (const std::string& problem : report.problems) std::fprintf(out, "%s\n", problem.c_str());
  if (report.moreProblems > 0) std::fprintf(out, "и ещё %llu\n", static_cast<unsigned long long>(report.moreProblems));
  std::fprintf(out, "%s\n", report.summary.c_str());
  std::fflush(out);
  return checked && report.Intact() ? 0 : 1;
}

}  // namespace kladr::cli
