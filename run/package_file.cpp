#include "run/package_file.h"

#include <string>

#include "base/error.h"
#include "base/platform.h"

namespace kladr {
namespace {

// The system's default date-and-time text: the short date, and the long time
// unless the moment is exactly midnight.
std::string DefaultDateTimeText(double dateTime) {
  const DateTimeParts parts = DecodeDateTime(dateTime);
  std::string text = platform::FormatShortDate(parts);
  if (parts.hour != 0 || parts.minute != 0 || parts.second != 0 || parts.millisecond != 0) {
    text += ' ';
    text += platform::FormatLongTime(parts);
  }
  return text;
}

}  // namespace

std::string PackageFileNameFor(double updateDateTime) {
  return "zelvo-zkladr.update." + UpdateStamp(updateDateTime) + ".tar.gz";
}

std::optional<std::filesystem::path> OpenPackage(const std::string& destinationFolder, const UpdateMoment& moment,
                                                 WizardPackage& package, RunContext& run) {
  const std::string fileName = PackageFileNameFor(moment.dateTime);
  const std::filesystem::path path = platform::PathFromUtf8(destinationFolder + platform::kPathSeparator + fileName);
  if (platform::FileExists(path)) {
    const std::string question = "Файл " + fileName + " уже существует в папке назначения. Перезаписать?";
    if (!run.ConfirmOverwrite(question)) return std::nullopt;
    // The old file stays until the new package is complete and takes its place.
  }

  package.Open(path, moment.dateTime);

  std::string message = ReplacePlaceholder(
      "Создание мастера с обновлением КЛАДР, дата обновления: #DATE# GMT (timestamp: #TIMESTAMP#)", "#DATE#",
      DefaultDateTimeText(moment.dateTime));
  message = ReplacePlaceholder(message, "#TIMESTAMP#", std::to_string(moment.timestamp));
  run.log.Add(message);
  return path;
}

void CompletePackage(const std::filesystem::path& packagePath, WizardPackage& package, RunContext& run) {
  run.dataFile.Open("log.txt");
  run.dataFile.WriteText(run.log.Text());
  run.dataFile.Store();

  const bool replacing = platform::FileExists(packagePath);
  try {
    package.Complete();
  } catch (const KladrError& e) {
    // The finished package could not take the place of the old one, which
    // stays as it was; the new one is removed.
    if (replacing && e.kind() == ErrorKind::kPackageReplace) {
      throw KladrError(ErrorKind::kInput, ReplacePlaceholder("не могу удалить файл #FILE_NAME#", "#FILE_NAME#",
                                                             platform::PathToUtf8(packagePath)));
    }
    throw;
  }
  run.observer.OnPackageComplete(platform::AbsolutePathText(platform::PathToUtf8(packagePath)));
}

}  // namespace kladr
