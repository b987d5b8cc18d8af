#include "cli/verify_command.h"

#include <cstdint>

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
  const PackageCheckReport report = CheckPackage(platform::PathFromUtf8(packagePath), showProgress);
  if (progressIsTerminal) {
    std::fputs("\r\033[K", progress);
    std::fflush(progress);
  }
  for (const std::string& problem : report.problems) std::fprintf(out, "%s\n", problem.c_str());
  std::fprintf(out, "%s\n", report.summary.c_str());
  std::fflush(out);
  return report.Intact() ? 0 : 1;
}

}  // namespace kladr::cli
