// The package file: the wizard's 27 entries, then the data files under source/.
// The archive is written under "<final name>.<random>.part", a name created
// exclusively, so no other run writes into it; it takes the final name only once
// it is complete, so an unfinished package never stands under that name, and
// it replaces only the file the operator agreed to replace.
#include "package/write/wizard_package.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/date_time.h"
#include "base/error.h"
#include "base/leftover_paths.h"
#include "base/platform.h"
#include "kladr_settings.h"
#include "output/cp1251.h"
#include "package/write/embedded_files.h"
#include "package/format/package_names.h"
#include "package/write/gzip_file_stream.h"
#include "package/write/tar_writer.h"

namespace kladr {
namespace {

constexpr char kTemporarySuffix[] = ".part";
constexpr char kPackageSuffix[] = ".tar.gz";
// The one build setting the language templates carry (WZK_DESCR_COPY).
constexpr char kMakerSiteNamePlaceholder[] = "#KLADR_MAKER_SITE_NAME#";

// The site name stands inside a double-quoted PHP string.
std::string PhpDoubleQuotedText(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"' || c == '$') out += '\\';
    out += c;
  }
  return out;
}

// A template as the program ships it: the embedded bytes with the maker's site
// name filled in.
std::string WizardTemplate(const char* templateName) {
  return WithMakerSiteName(EmbeddedFile(templateName), settings::kMakerSiteName);
}

std::string PreparedTemplateText(const char* templateName, const std::vector<Substitution>& substitutions) {
  return Substitute(RemoveUtf8Bom(WizardTemplate(templateName)), substitutions);
}

void WriteWizardEntries(TarWriter& tar, const std::string& rootFolder,
                        const std::vector<Substitution>& substitutions) {
  // A Russian template is prepared once for its pair of entries.
  std::string preparedName;
  std::string preparedText;
  for (const WizardEntry& entry : kWizardEntries) {
    const std::string name = rootFolder + entry.name;
    if (entry.kind == WizardEntryKind::kDirectory) {
      tar.AddDirectory(name, platform::UnixNow(), 0);
      continue;
    }
    if (entry.kind == WizardEntryKind::kPicture) {
      tar.AddFile(EmbeddedFile(entry.templateName), name, platform::UnixNow());
      continue;
    }
    if (preparedName != entry.templateName) {
      preparedText = PreparedTemplateText(entry.templateName, substitutions);
      preparedName = entry.templateName;
    }
    if (entry.kind == WizardEntryKind::kWindows1251Text) {
      tar.AddFile(Utf8ToWindows1251(preparedText), name, platform::UnixNow());
    } else {
      tar.AddFile(preparedText, name, platform::UnixNow());
    }
  }
}

// Removing an unfinished file is cleaning up after another failure, which is
// the one that gets reported.
void RemoveIfPresent(const std::filesystem::path& path) {
  try {
    if (platform::FileExists(path)) platform::RemoveFile(path);
  } catch (const KladrError&) {
  }
}

}  // namespace

std::string WithMakerSiteName(std::string_view templateText, std::string_view siteName) {
  return Substitute(templateText, {{kMakerSiteNamePlaceholder, PhpDoubleQuotedText(siteName)}});
}

std::string UpdateStamp(double updateDateTime) {
  return FormatDateTime("yyyy-mm-dd-hh-nn-ss", updateDateTime);
}

std::string WizardRootFolderFor(double updateDateTime) {
  return kWizardRootPrefix + UpdateStamp(updateDateTime) + "/";
}

std::string WizardIdentifierFor(double updateDateTime) {
  return kWizardIdentifierPrefix + UpdateStamp(updateDateTime);
}

std::string FormattedUpdateDate(double updateDateTime, const std::string& timeSeparator) {
  // Each part on its own, so that no separator text is read as a pattern.
  return FormatDateTime("yyyy-mm-dd hh", updateDateTime) + timeSeparator +
         FormatDateTime("nn", updateDateTime) + timeSeparator +
         FormatDateTime("ss", updateDateTime) + " GMT";
}

WizardPackage::WizardPackage() = default;

WizardPackage::~WizardPackage() { Abandon(); }

void WizardPackage::SetProgressObserver(std::function<void()> observer) {
  observer_ = std::move(observer);
  if (gz_) gz_->SetProgressObserver(observer_);
}

void WizardPackage::RaiseWriteError() {
  if (gz_) gz_->RaiseError();
}

bool WizardPackage::IsOpen() const { return tar_ != nullptr; }

void WizardPackage::Open(const std::filesystem::path& packageFileName, double updateDateTime) {
  Abandon();  // a package left open by an earlier run is never completed

  keptPath_.clear();
  nameTag_ = platform::RandomNamePart();
  std::filesystem::path tempPath = packageFileName;
  tempPath += "." + nameTag_ + kTemporarySuffix;
  // Tracked from before it exists (its name is new and random), so that a
  // process ending at any moment removes it. A failure removes only a file
  // the stream created itself.
  leftovers::Track(tempPath);
  try {
    gz_ = std::make_unique<GzipFileStream>(tempPath, platform::PathToUtf8(packageFileName),
                                           GzipFileStream::Creation::kCreateNew);
  } catch (...) {
    leftovers::Untrack(tempPath);
    throw;
  }
  finalPath_ = packageFileName;
  tempPath_ = tempPath;
  gz_->SetProgressObserver(observer_);
  tar_ = std::make_unique<TarWriter>(*gz_);

  const std::vector<Substitution> substitutions = {
      {"#KLADR_DATE_OF_UPDATE_FORMATED#", FormattedUpdateDate(updateDateTime, platform::TimeSeparator())},
      {"#KLADR_WIZARD_IDENTIFIER#", WizardIdentifierFor(updateDateTime)},
  };
  const std::string rootFolder = WizardRootFolderFor(updateDateTime);
  try {
    WriteWizardEntries(*tar_, rootFolder, substitutions);
  } catch (...) {
    Abandon();
    throw;
  }
  rootFolder_ = rootFolder;
}

void WizardPackage::StoreDataFile(const std::string& fileName, std::string_view windows1251Bytes) {
  if (!IsOpen()) throw KladrError(ErrorKind::kInternal, "файл данных записывается, когда пакет не открыт");
  tar_->AddFile(windows1251Bytes, rootFolder_ + "source/" + fileName, platform::UnixNow());
}

void WizardPackage::Complete(const platform::FileIdentity& replaceable) {
  if (!IsOpen()) return;
  try {
    // The end of the archive goes through the gzip stream before it is finished.
    tar_->FinishArchive();
    tar_.reset();
    gz_->Finish();
    gz_.reset();
  } catch (...) {
    Abandon();
    throw;
  }
  // Only the very file the operator agreed to replace is replaced (atomically);
  // any other file under the name, one that appeared during the run included,
  // stays as it is.
  const leftovers::Storing storing;
  const bool replacing = replaceable.exists && platform::IdentityOf(finalPath_) == replaceable;
  if (replacing) {
    try {
      platform::ReplaceFile(tempPath_, finalPath_);
    } catch (const KladrError& e) {
      // The new package is complete: it stays beside the old one.
      KeepBeside();
      throw KladrError(ErrorKind::kPackageReplace, e.what());
    }
  } else if (!platform::MoveFileIfAbsent(tempPath_, finalPath_)) {
    Abandon();
    throw KladrError(ErrorKind::kPackageExists, "файл \"" + platform::PathToUtf8(finalPath_) + "\" уже есть");
  }
  leftovers::Untrack(tempPath_);
  tempPath_.clear();
  Abandon();  // clears the state
}

void WizardPackage::KeepBeside() {
  // "<name>.<tag>.tar.gz" reads as the complete package it is; should that
  // name not be free, the package keeps its temporary name.
  std::string name = platform::PathToUtf8(finalPath_.filename());
  if (name.ends_with(kPackageSuffix)) name.resize(name.size() - (sizeof kPackageSuffix - 1));
  std::filesystem::path kept = finalPath_;
  kept.replace_filename(platform::PathFromUtf8(name + "." + nameTag_ + kPackageSuffix));
  keptPath_ = tempPath_;
  try {
    if (platform::MoveFileIfAbsent(tempPath_, kept)) keptPath_ = kept;
  } catch (const KladrError&) {
  }
  leftovers::Untrack(tempPath_);
  tempPath_.clear();  // never removed
  Abandon();
}

void WizardPackage::Abandon() {
  tar_.reset();  // its last blocks go into a stream that is thrown away
  gz_.reset();   // closes the file without a trailer
  if (!tempPath_.empty()) {
    RemoveIfPresent(tempPath_);
    leftovers::Untrack(tempPath_);
  }
  finalPath_.clear();
  tempPath_.clear();
  rootFolder_.clear();
}

}  // namespace kladr
