#include "run/package_file.h"

#include <string>

#include "base/error.h"
#include "base/platform.h"
#include "package/format/package_names.h"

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

std::string CannotRemoveMessage(const std::filesystem::path& path, const std::string& reason) {
  return ReplacePlaceholder("не могу удалить файл #FILE_NAME#", "#FILE_NAME#", platform::PathToUtf8(path)) + ": " +
         reason;
}

// What stands at the package's name when it is something no package may replace.
const char* NotAPackage(platform::PathKind kind) {
  switch (kind) {
    case platform::PathKind::kFolder: return "папка";
    case platform::PathKind::kLink: return "символическая ссылка";
    case platform::PathKind::kOther: return "канал, устройство или сокет";
    case platform::PathKind::kNone:
    case platform::PathKind::kFile: break;
  }
  return nullptr;
}

}  // namespace

std::string PackageFileNameFor(double updateDateTime) {
  return kPackageFilePrefix + UpdateStamp(updateDateTime) + kPackageFileSuffix;
}

std::optional<PackageTarget> ChoosePackageTarget(const std::string& destinationFolder, const UpdateMoment& moment,
                                                 RunContext& run) {
  const std::string fileName = PackageFileNameFor(moment.dateTime);
  PackageTarget target;
  target.path = platform::PathFromUtf8(platform::PathInFolder(destinationFolder, fileName));
  // Only a file is ever replaced: a folder or a link at the name is left as it
  // is, and found now, before the conversion rather than after it.
  if (const char* what = NotAPackage(platform::KindOf(target.path))) {
    throw KladrError(ErrorKind::kInput,
                     ReplacePlaceholder(ReplacePlaceholder("под именем пакета #FILE_NAME# в папке назначения находится "
                                                           "#WHAT#; пакет не создан, там ничего не изменено",
                                                           "#FILE_NAME#", platform::PathToUtf8(target.path)),
                                        "#WHAT#", what));
  }
  if (platform::FileExists(target.path)) {
    const std::string question = "Файл " + fileName + " уже существует в папке назначения. Перезаписать?";
    if (!run.ConfirmOverwrite(question)) return std::nullopt;
    // The old file stays until the new package is complete and takes its
    // place; a package held by another program is found now, not after the
    // whole conversion.
    const std::string reason = platform::WhyNotReplaceable(target.path);
    if (!reason.empty()) throw KladrError(ErrorKind::kInput, CannotRemoveMessage(target.path, reason));
    target.replaceable = platform::IdentityOf(target.path);
  }
  return target;
}

void CreatePackage(const PackageTarget& target, const UpdateMoment& moment, WizardPackage& package,
                   RunContext& run) {
  package.Open(target.path, moment.dateTime);

  std::string message = ReplacePlaceholder(
      "Создание мастера с обновлением КЛАДР, дата обновления: #DATE# GMT (timestamp: #TIMESTAMP#)", "#DATE#",
      DefaultDateTimeText(moment.dateTime));
  message = ReplacePlaceholder(message, "#TIMESTAMP#", std::to_string(moment.timestamp));
  run.log.Add(message);
}

void CompletePackage(const PackageTarget& target, WizardPackage& package, RunContext& run) {
  run.dataFile.Open("log.txt");
  run.dataFile.WriteText(run.log.Text());
  run.dataFile.Store();

  try {
    package.Complete(target.replaceable);
  } catch (const KladrError& e) {
    const std::string path = platform::PathToUtf8(target.path);
    if (e.kind() == ErrorKind::kPackageExists) {
      throw KladrError(ErrorKind::kInput,
                       ReplacePlaceholder("файл #FILE_NAME# уже существует в папке назначения: он появился во время "
                                          "работы и оставлен без изменений, новый пакет не сохранён",
                                          "#FILE_NAME#", path));
    }
    if (e.kind() == ErrorKind::kPackageReplace) {
      // The system's reason as the early check words it, where it still applies.
      std::string reason = platform::WhyNotReplaceable(target.path);
      if (reason.empty()) reason = e.what();
      throw KladrError(ErrorKind::kInput, CannotRemoveMessage(target.path, reason) +
                                              "; новый пакет сохранён рядом под именем " +
                                              platform::PathToUtf8(package.KeptPath()));
    }
    throw;
  }
  run.log.ShowHeld();
  run.observer.OnPackageComplete(platform::AbsolutePathText(platform::PathToUtf8(target.path)));
}

}  // namespace kladr
