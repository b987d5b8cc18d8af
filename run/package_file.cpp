#include "run/package_file.h"

#include <string>

#include "base/error.h"
#include "base/platform.h"
#include "run/run_log.h"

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

std::string CannotRemoveMessage(const RunState& state) {
  return ReplacePlaceholder("не могу удалить файл #FILE_NAME#", "#FILE_NAME#",
                            platform::PathToUtf8(state.PackageFileName));
}

}  // namespace

std::string PackageFileNameFor(double updateDateTime) {
  return "zelvo-zkladr.update." + UpdateStamp(updateDateTime) + ".tar.gz";
}

PackageOpening OpenPackage(RunState& state, WizardPackage& package) {
  const std::string fileName = PackageFileNameFor(state.UpdateDateTime);
  state.PackageFileName = platform::PathFromUtf8(state.DestFolder + platform::kPathSeparator + fileName);
  if (platform::FileExists(state.PackageFileName)) {
    // The front ends take UTF-8 (the window's message box is a wide one).
    const std::string caption = "Предупреждение";
    const std::string text = "Файл " + fileName + " уже существует в папке назначения. Перезаписать?";
    if (!state.view.AskOverwrite(caption, text)) return PackageOpening::kDeclined;
    // The old file stays until the new package is complete and takes its place.
  }

  package.OpenWizardFile(state.PackageFileName, state.UpdateDateTime);

  std::string message = ReplacePlaceholder(
      "Создание мастера с обновлением КЛАДР, дата обновления: #DATE# GMT (timestamp: #TIMESTAMP#)", "#DATE#",
      DefaultDateTimeText(state.UpdateDateTime));
  message = ReplacePlaceholder(message, "#TIMESTAMP#", std::to_string(state.UpdateTimestamp));
  AddLogMessage(state.view, message, false);
  return PackageOpening::kOpened;
}

bool CompletePackage(RunState& state, WizardPackage& package) {
  state.dest.OpenDestFile("log.txt");
  state.dest.WriteTextToDestFile(state.view.LogText());
  state.dest.CloseDestFile();

  const bool replacing = platform::FileExists(state.PackageFileName);
  try {
    package.CloseWizardFile();
  } catch (const KladrError& e) {
    // The finished package could not take the place of the old one, which
    // stays as it was; the new one is removed.
    const std::string_view what = e.what();
    if (replacing && what.starts_with("Could not rename")) {
      AddLogMessage(state.view, CannotRemoveMessage(state), true);
      return false;
    }
    throw;
  }
  return true;
}

}  // namespace kladr
