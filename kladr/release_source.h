// Where a run reads the five tables from: the release's folder as it is, or the
// release's archive (7z, zip, rar) with the tables unpacked into a private
// temporary folder that lives as long as the ReleaseSource.
//
//   ReleaseSource source;
//   source.Open(sourceText, progress);  // throws KladrError (kInput)
//   ... the run reads source.Folder() ...
//   // the temporary folder is removed when `source` goes, however the run ends
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kladr/kladr_tables.h"

namespace kladr {

// Told while an archive is unpacked: the archive's file name, the table being
// unpacked, and the table bytes unpacked so far of all the archive's tables.
using UnpackProgress =
    std::function<void(std::string_view archiveName, std::string_view table, uint64_t done, uint64_t total)>;

// Bytes that may still be written on the file system holding `folder`; -1
// when unknown.
using FreeSpaceQuery = std::function<int64_t(const std::filesystem::path& folder)>;

class ReleaseSource {
 public:
  ReleaseSource();
  // Asks `freeSpace` instead of the file system how much room the temporary
  // folder has (the tests of the room check).
  explicit ReleaseSource(FreeSpaceQuery freeSpace);
  ~ReleaseSource();  // removes the temporary folder of an unpacked archive
  ReleaseSource(const ReleaseSource&) = delete;
  ReleaseSource& operator=(const ReleaseSource&) = delete;

  // True when the text names a file (not a folder): the release's archive.
  static bool IsArchive(const std::string& sourceUtf8);
  // Whether this build reads archives (it does where libarchive was found).
  static bool ArchivesSupported();
  // The source a text leads to: the text itself, or, for a folder that holds
  // none of the tables but exactly one release archive (a .7z, .zip or .rar
  // file, the extension in any case), that archive. Throws KladrError (kInput)
  // naming the archives when such a folder holds several.
  static std::string ArchiveInPlaceOfFolder(const std::string& sourceUtf8);

  // A folder is taken as it is. An archive is unpacked: its tables (names in
  // any case, at its top or all in one folder inside it) go into a new private
  // temporary folder under their standard names; a table the archive lacks is
  // left for the table tests to report. Throws KladrError (kInput, the log
  // line without the error prefix) when the archive is damaged or unreadable,
  // holds a table twice or in two folders, or does not fit.
  void Open(const std::string& sourceUtf8, const UnpackProgress& progress);
  // Open in two steps, so that what an archive lacks is known before anything
  // is unpacked. Inspect reads an archive's list of entries (and throws as Open
  // does for what the list shows wrong); a folder is taken as it is. Unpack
  // then unpacks the inspected archive's tables.
  void Inspect(const std::string& sourceUtf8);
  void Unpack(const UnpackProgress& progress);

  // After Inspect of an archive: which tables it holds (none for a folder),
  // and the names of the other .DBF files in it.
  std::array<bool, kKladrTableCount> HeldTables() const;
  std::vector<std::string> OtherTables() const;
  bool IsInspectedArchive() const { return listing_ != nullptr; }

  struct Listing;

  // The folder text the run reads the tables from (UTF-8).
  const std::string& Folder() const { return folder_; }
  bool Unpacked() const { return !temporaryFolder_.empty(); }

 private:
  void RemoveTemporaryFolder();

  FreeSpaceQuery freeSpace_;  // empty: the file system's own answer
  std::string source_, folder_;
  std::filesystem::path temporaryFolder_;
  std::unique_ptr<Listing> listing_;
};

}  // namespace kladr
