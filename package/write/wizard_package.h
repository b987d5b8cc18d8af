// The package: a gzip'ed tar holding the CMS wizard (27 entries) followed by the
// data files under source/. Written under a temporary name beside the final one
// and moved to the final name only when complete.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"
#include "output/csv_file.h"

namespace kladr {

// One placeholder of the wizard's templates and the text that takes its place.
struct Substitution {
  std::string placeholder;
  std::string value;
};

// Every occurrence of each placeholder replaced, in the order given.
std::string Substitute(std::string_view text, const std::vector<Substitution>& substitutions);
std::string RemoveUtf8Bom(std::string_view text);
// A template's text with the maker's site name (a build setting) in place of its
// placeholder, escaped for the double-quoted PHP string that holds it.
std::string WithMakerSiteName(std::string_view templateText, std::string_view siteName);

// "zelvo/zkladr.update.<stamp>/", "zelvo:zkladr.update.<stamp>", "<yyyy-mm-dd hh:nn:ss> GMT".
std::string UpdateStamp(double updateDateTime);
std::string WizardRootFolderFor(double updateDateTime);
std::string WizardIdentifierFor(double updateDateTime);
std::string FormattedUpdateDate(double updateDateTime, const std::string& timeSeparator);

class TarWriter;
class GzipFileStream;

class WizardPackage : public DataFileSink {
 public:
  WizardPackage();
  ~WizardPackage() override;  // abandons an unfinished package

  // Creates the package under a temporary name of its own beside the final one
  // ("<final name>.<random>.part", created exclusively) and writes the wizard
  // entries. Throws KladrError (kPackageWrite) "не удалось создать файл
  // "<package>": <reason>"; errors of every later write name the package too.
  void Open(const std::filesystem::path& packageFileName, double updateDateTime);
  // Completes the archive and gives it the final name. The file found there is
  // replaced only when it is `replaceable` (the one the operator agreed to
  // replace, or none). Throws KladrError: kPackageWrite when the archive cannot
  // be completed (it is removed); kPackageExists when another file has the
  // name (it stays byte for byte; the new package is removed); kPackageReplace
  // when the replacement fails: the old file stays and the complete new
  // package is kept beside it, under KeptPath().
  void Complete(const platform::FileIdentity& replaceable = {});
  // Closes and removes an unfinished package; nothing under the final name changes.
  void Abandon();

  void StoreDataFile(const std::string& fileName, std::string_view windows1251Bytes) override;

  // Called every few tens of KiB of archive data compressed (the wizard's
  // entries, each data file), from the thread that writes the package, so
  // that a long entry does not hold up the window. Kept for later packages.
  void SetProgressObserver(std::function<void()> observer);

  // Throws the write error the package met since its last write, if any.
  void RaiseWriteError();

  bool IsOpen() const;
  // Where a complete package that could not replace the old one was kept.
  const std::filesystem::path& KeptPath() const { return keptPath_; }
  const std::string& RootFolder() const { return rootFolder_; }

 private:
  void KeepBeside();

  std::unique_ptr<GzipFileStream> gz_;
  std::unique_ptr<TarWriter> tar_;
  std::filesystem::path finalPath_;
  std::filesystem::path tempPath_;
  std::filesystem::path keptPath_;
  std::string nameTag_;  // the random part of the temporary name
  std::string rootFolder_;
  std::function<void()> observer_;
};

}  // namespace kladr
