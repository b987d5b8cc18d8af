/*
 * Turns a release source, either a folder of tables or an archive file, into a folder the table
 * readers can use. Inspect records the source and, for an archive, makes a first libarchive pass
 * that puts each table's path in the archive and declared size into a Listing. Unpack then creates
 * a private temporary folder, checks its free space and makes a second pass that writes each
 * listed table under its standard name. Both passes use an Unpacker bound to the same Listing, so
 * Unpack must follow Inspect. The temporary folder is tracked as a leftover until
 * RemoveTemporaryFolder, which Inspect, a failed Unpack and the destructor call.
 */
#include "kladr/release_source.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/leftover_paths.h"
#include "base/platform.h"
#include "kladr/folder_tables.h"
#include "kladr/kladr_tables.h"
#include "kladr/unpack_room.h"

#ifdef KLADR_HAVE_LIBARCHIVE
#include <archive.h>
#include <archive_entry.h>
#endif

namespace kladr {
namespace {

// An ARJ archive begins with the header id 0x60 0xEA.
constexpr unsigned char kArjId1 = 0x60, kArjId2 = 0xEA;
// The prefix given to CreatePrivateTemporaryFolder for the unpack folder.
constexpr char kTemporaryPrefix[] = "kladr-release";
// Room left over beyond the tables' own bytes (file system blocks, the package's
// own needs are the destination's business).
constexpr int64_t kFreeSpaceMargin = 1 << 20;
// Used both as the block size when libarchive opens the file and as the size of the copy buffer in
// Extract.
constexpr size_t kReadBlock = 1 << 20;
// A dBase table cannot be larger (its record count and lengths would not fit
// its header): an archive that says so is not a release.
constexpr uint64_t kLargestTable = uint64_t{4} << 30;
// A progress report is due after each further 256 KiB written.
constexpr uint64_t kProgressStep = 256 << 10;

// One table's place in the archive. List fills it, CheckRoom sums its size, and Extract matches
// entries against its path.
struct ArchivedTable {
  std::string path;  // as the archive names it
  uint64_t size = 0;  // as the archive declares it; never above kLargestTable
  bool found = false;
};

// Messages name only the last path component: "a/b/base.7z" gives "base.7z".
std::string FileNameOf(const std::string& sourceUtf8) {
  return platform::PathToUtf8(platform::PathFromUtf8(sourceUtf8).filename());
}

#ifdef KLADR_HAVE_LIBARCHIVE

// Replaces every occurrence and resumes after the inserted value.
std::string Replace(std::string text, std::string_view placeholder, std::string_view value) {
  for (size_t at = 0; (at = text.find(placeholder, at)) != std::string::npos; at += value.size())
    text.replace(at, placeholder.size(), value);
  return text;
}

constexpr char kDamaged[] = "архив #FILE_NAME# повреждён или не читается: #REASON#";
constexpr char kTwice[] = "архив #FILE_NAME# содержит таблицу #TABLE# дважды: #FIRST# и #SECOND#";
constexpr char kTwoFolders[] = "таблицы в архиве #FILE_NAME# лежат в разных папках: #FIRST# и #SECOND#";
constexpr char kNoFolder[] = "невозможно создать временную папку для распаковки архива #FILE_NAME#: #REASON#";
constexpr char kArjArchive[] =
    "архив #FILE_NAME# сжат в формате ARJ, который программа не читает: распакуйте его и укажите папку с таблицами";
constexpr char kNoSize[] =
    "архив #FILE_NAME# не указывает размер таблицы #TABLE#: такой архив программа не распаковывает";
constexpr char kTooLarge[] =
    "архив #FILE_NAME# указывает для таблицы #TABLE# размер #BYTES# байт, а таблица КЛАДР не бывает больше 4 ГиБ";
constexpr char kLongerThanDeclared[] =
    "архив #FILE_NAME# повреждён: таблица #TABLE# в нём длиннее указанных #BYTES# байт";
constexpr char kUnpackFailed[] = "невозможно распаковать таблицу #TABLE# из архива #FILE_NAME#: #REASON#";

// The archive, opened for one pass over its entries.
class ArchiveReader {
 public:
  // (The names libarchive converts from the archive's own form, such as 7z's
  // UTF-16, come out in UTF-8 only where the thread's locale says UTF-8.)
  explicit ArchiveReader(const std::filesystem::path& path) : archive_(archive_read_new()) {
    // A null handle from archive_read_new is reported as a failed allocation.
    if (!archive_) throw std::bad_alloc();
    // The formats releases come in; nothing else is taken for a release.
    archive_read_support_format_7zip(archive_);
    archive_read_support_format_zip(archive_);
    archive_read_support_format_rar(archive_);
    archive_read_support_format_rar5(archive_);
#ifdef _WIN32
    // On Windows the wide path is passed, so names outside the ANSI code page still open.
    status_ = archive_read_open_filename_w(archive_, path.c_str(), kReadBlock);
#else
    status_ = archive_read_open_filename(archive_, path.c_str(), kReadBlock);
#endif
  }
  ~ArchiveReader() { archive_read_free(archive_); }
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // libarchive's status codes rise from ARCHIVE_FATAL to ARCHIVE_OK, so an open that ends with a
  // warning counts as opened.
  bool Opened() const { return status_ >= ARCHIVE_WARN; }
  std::string Error() const {
    const char* text = archive_error_string(archive_);
    // libarchive may set no error text; a fixed message stands in for it then.
    return text ? text : "формат не распознан, или архив обрезан";
  }
  archive* Get() { return archive_; }

 private:
  // Declared before archive_, so the thread's UTF-8 text setting is built before archive_read_new
  // runs and outlives archive_read_free in the destructor.
  platform::Utf8TextInThisThread utf8Text_;
  archive* archive_;
  // Starts fatal; the constructor overwrites it with the open call's status.
  int status_ = ARCHIVE_FATAL;
};

// The entry's path in the archive, "/" between folders.
std::string EntryPath(archive_entry* entry) {
#ifdef _WIN32
  // libarchive keeps names as UTF-16 here; its narrow forms would pass
  // through the ANSI code page, which may lack the letters.
  const wchar_t* wide = archive_entry_pathname_w(entry);
  std::string path = wide ? platform::PathToUtf8(std::filesystem::path(wide)) : "";
#else
  const char* utf8 = archive_entry_pathname_utf8(entry);
  std::string path = utf8 ? utf8 : (archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "");
#endif
  // Both "a\KLADR.DBF" and "./a/KLADR.DBF" become "a/KLADR.DBF", so the folder comparison in List
  // sees one form.
  std::replace(path.begin(), path.end(), '\\', '/');
  while (path.starts_with("./")) path.erase(0, 2);
  return path;
}

// Everything before the last '/': "x/y/KLADR.DBF" gives "x/y". An entry at the archive's root
// gives an empty folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
// Everything after the last '/': "x/y/KLADR.DBF" gives "KLADR.DBF".
std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

#endif  // KLADR_HAVE_LIBARCHIVE

}  // namespace

// What the first pass over an archive found.
struct ReleaseSource::Listing {
  // Indexed by KladrTableId; a table whose found is false is not in the archive.
  std::array<ArchivedTable, kKladrTableCount> tables;
  std::vector<std::string> otherTables;  // names of its other .DBF files
};

namespace {

#ifdef KLADR_HAVE_LIBARCHIVE

// Serves one source archive in both passes. It holds references into a Listing, so that Listing
// must outlive it. List fills the Listing, CheckRoom sets the byte total for progress, and Extract
// writes the tables the Listing names.
class Unpacker {
 public:
  Unpacker(const std::string& sourceUtf8, ReleaseSource::Listing& listing)
      : path_(platform::PathFromUtf8(sourceUtf8)), name_(FileNameOf(sourceUtf8)), tables_(listing.tables),
        otherTables_(listing.otherTables) {}

  // First pass: the headers only. Finds the tables and stops on a table held
  // twice or in two folders.
  bool List(std::string* error) {
    // The first two bytes are checked before libarchive sees the file, so an ARJ archive gets its
    // own message rather than a damage report.
    if (IsArj()) return Fail(error, Replace(kArjArchive, "#FILE_NAME#", name_));
    ArchiveReader reader(path_);
    if (!reader.Opened()) return Fail(error, Damaged(reader.Error()));
    std::vector<std::string> inOrder;  // the tables' paths as the archive lists them
    archive_entry* entry = nullptr;
    for (;;) {
      const int status = archive_read_next_header(reader.Get(), &entry);
      if (status == ARCHIVE_EOF) break;
      if (status < ARCHIVE_WARN) return Fail(error, Damaged(reader.Error()));
      // Folders, links and other entries that are not regular files are skipped; only regular
      // files can be tables.
      if (archive_entry_filetype(entry) != AE_IFREG) continue;
      const std::string path = EntryPath(entry);
      // Matching uses the base name only, so a table in any subfolder counts. The check after the
      // loop keeps all tables in one folder.
      const std::optional<KladrTableId> id = TableOfFileName(BaseOf(path));
      if (!id) {
        if (IsDbfFileName(BaseOf(path))) otherTables_.push_back(BaseOf(path));
        continue;
      }
      ArchivedTable& table = tables_[static_cast<size_t>(*id)];
      // A second entry for a table stops the listing, even when it lies in another folder; both
      // paths are named.
      if (table.found) {
        return Fail(error, Replace(Replace(Replace(Replace(kTwice, "#FILE_NAME#", name_), "#TABLE#", TableFileName(*id)),
                                           "#FIRST#", table.path),
                                   "#SECOND#", path));
      }
      // Unpacking writes no more than the declared size, so the size must be
      // known and sane before anything is written.
      if (!archive_entry_size_is_set(entry) || archive_entry_size(entry) < 0)
        return Fail(error, Replace(Replace(kNoSize, "#FILE_NAME#", name_), "#TABLE#", TableFileName(*id)));
      const auto size = static_cast<uint64_t>(archive_entry_size(entry));
      // The test is strictly greater: exactly 4 GiB passes, while a declared 5 GiB gets the
      // too-large message.
      if (size > kLargestTable) {
        return Fail(error, Replace(Replace(Replace(kTooLarge, "#FILE_NAME#", name_), "#TABLE#", TableFileName(*id)),
                                   "#BYTES#", std::to_string(size)));
      }
      table.found = true;
      table.path = path;
      table.size = size;
      inOrder.push_back(path);
    }
    // Every table must lie in the folder of the first one listed. "r/KLADR.DBF" and
    // "r/s/STREET.DBF" differ, since "r" is not "r/s".
    for (const std::string& path : inOrder) {
      if (FolderOf(path) != FolderOf(inOrder.front())) {
        return Fail(error, Replace(Replace(Replace(kTwoFolders, "#FILE_NAME#", name_), "#FIRST#", inOrder.front()),
                                   "#SECOND#", path));
      }
    }
    // List also succeeds when no table was found; Extract then writes nothing.
    return true;
  }

  // The tables' bytes must fit into the temporary folder's file system.
  bool CheckRoom(const std::filesystem::path& folder, const FreeSpaceQuery& freeSpace, std::string* error) {
    // At most five tables of kLargestTable: the sum cannot overflow.
    uint64_t need = 0;
    for (const ArchivedTable& table : tables_)
      if (table.found) need += table.size;
    // total_ becomes the denominator of the progress reports.
    total_ = need;
    // A query given to the ReleaseSource constructor takes precedence over the platform's own.
    const int64_t free = freeSpace ? freeSpace(folder) : platform::FreeSpace(folder);
    // A negative answer means free space is unknown, and the check is skipped. Tables of 300 MiB
    // need 301 MiB free, margin included.
    if (free >= 0 && static_cast<uint64_t>(free) < need + kFreeSpaceMargin) {
      return Fail(error, NoRoomToUnpackMessage(name_, platform::PathToUtf8(folder), need + kFreeSpaceMargin,
                                               static_cast<uint64_t>(free), platform::TemporaryFolderChoice()));
    }
    return true;
  }

  // Second pass: the tables' data into the folder, under their standard names.
  bool Extract(const std::filesystem::path& folder, const UnpackProgress& progress, std::string* error) {
    progress_ = progress;
    // With no table listed, the archive is not opened a second time.
    if (std::none_of(tables_.begin(), tables_.end(), [](const ArchivedTable& t) { return t.found; })) return true;
    ArchiveReader reader(path_);
    if (!reader.Opened()) return Fail(error, Damaged(reader.Error()));
    std::vector<char> buffer(kReadBlock);
    archive_entry* entry = nullptr;
    // Counts the tables still to write. The pass ends as soon as all are written, without reading
    // the rest of the archive.
    size_t remaining = static_cast<size_t>(
        std::count_if(tables_.begin(), tables_.end(), [](const ArchivedTable& t) { return t.found; }));
    while (remaining > 0) {
      const int status = archive_read_next_header(reader.Get(), &entry);
      // Reaching the end before every listed table was seen means the archive no longer matches
      // the first pass.
      if (status == ARCHIVE_EOF) return Fail(error, Damaged("архив изменился во время распаковки"));
      if (status < ARCHIVE_WARN) return Fail(error, Damaged(reader.Error()));
      if (archive_entry_filetype(entry) != AE_IFREG) continue;
      const std::string path = EntryPath(entry);
      const std::optional<KladrTableId> id = TableOfFileName(BaseOf(path));
      // Only the exact path List recorded is extracted. The target takes the standard name
      // whatever the stored case: "data/kladr.dbf" is written as KLADR.DBF.
      if (!id || tables_[static_cast<size_t>(*id)].path != path) continue;
      if (!ExtractTable(reader, *id, folder / TableFileName(*id), buffer, error)) return false;
      --remaining;
    }
    return true;
  }

 private:
  bool ExtractTable(ArchiveReader& reader, KladrTableId id, const std::filesystem::path& target,
                    std::vector<char>& buffer, std::string* error) {
    const std::string table = TableFileName(id);
    const uint64_t declared = tables_[static_cast<size_t>(id)].size;
    uint64_t written = 0;
    platform::OutputFile out;
    try {
      out.Create(target);
    } catch (const KladrError& e) {
      return Fail(error, WriteFailed(table, e.what()));
    }
    // The first report comes before any data, so a progress display shows the new table's name at
    // once.
    Report(table);
    for (;;) {
      const la_ssize_t count = archive_read_data(reader.Get(), buffer.data(), buffer.size());
      // A zero count marks the end of the entry's data.
      if (count == 0) break;
      if (count < 0) return Fail(error, Damaged(reader.Error()));
      // An entry that yields more than it declared would fill the disk.
      if (static_cast<uint64_t>(count) > declared - written) {
        return Fail(error, Replace(Replace(Replace(kLongerThanDeclared, "#FILE_NAME#", name_), "#TABLE#", table),
                                   "#BYTES#", std::to_string(declared)));
      }
      // written grows only by counts already checked against declared - written, so that
      // difference never goes below zero. With 1000 declared and 900 written, a block of 200
      // exceeds the 100 left and fails.
      written += static_cast<uint64_t>(count);
      try {
        out.Write(buffer.data(), static_cast<size_t>(count));
      } catch (const KladrError& e) {
        return Fail(error, WriteFailed(table, e.what()));
      }
      // done_ adds up across all tables, like total_, so progress covers the whole unpack.
      done_ += static_cast<uint64_t>(count);
      if (done_ >= nextReport_) Report(table);
    }
    try {
      out.CloseTemporary();
    } catch (const KladrError& e) {
      return Fail(error, WriteFailed(table, e.what()));
    }
    Report(table);
    return true;
  }

  void Report(const std::string& table) {
    // Each report sets the next threshold from the current count. Reports therefore come at each
    // table's start and end, and otherwise once the count reaches the next 256 KiB step.
    nextReport_ = done_ + kProgressStep;
    // std::max keeps the total passed at least as large as done_.
    if (progress_) progress_(name_, table, done_, std::max(total_, done_));
  }

  // ARJ (older releases) is beyond libarchive: named as such, not as damage.
  bool IsArj() const {
    platform::InputFile file;
    unsigned char head[2] = {0, 0};
    try {
      file.Open(path_);
      // A file shorter than two bytes is not taken for ARJ; libarchive then reports what is wrong
      // with it.
      if (file.ReadAt(0, head, sizeof head) != sizeof head) return false;
    } catch (const KladrError&) {
      return false;  // libarchive names what is wrong with the file
    }
    return head[0] == kArjId1 && head[1] == kArjId2;
  }

  std::string WriteFailed(const std::string& table, const std::string& reason) const {
    return Replace(Replace(Replace(kUnpackFailed, "#TABLE#", table), "#FILE_NAME#", name_), "#REASON#", reason);
  }
  std::string Damaged(const std::string& reason) const {
    return Replace(Replace(kDamaged, "#FILE_NAME#", name_), "#REASON#", reason);
  }
  static bool Fail(std::string* error, const std::string& text) {
    *error = text;
    return false;
  }

  std::filesystem::path path_;
  std::string name_;
  UnpackProgress progress_;
  std::array<ArchivedTable, kKladrTableCount>& tables_;
  std::vector<std::string>& otherTables_;
  // Progress counters: the bytes all listed tables declare, the bytes written so far, and the
  // count at which the next report is due.
  uint64_t total_ = 0, done_ = 0, nextReport_ = 0;
};

#endif  // KLADR_HAVE_LIBARCHIVE

}  // namespace

ReleaseSource::ReleaseSource() = default;
ReleaseSource::ReleaseSource(FreeSpaceQuery freeSpace) : freeSpace_(std::move(freeSpace)) {}
// Destroying the source deletes any unpack folder, so unpacked tables last only as long as this
// object.
ReleaseSource::~ReleaseSource() { RemoveTemporaryFolder(); }

bool ReleaseSource::IsArchive(const std::string& sourceUtf8) {
  // Any existing file counts as an archive; List judges its format later. An empty source never
  // counts as one.
  return !sourceUtf8.empty() && platform::FileExists(platform::PathFromUtf8(sourceUtf8));
}

namespace {

constexpr char kSeveralArchives[] =
    "в папке #FOLDER# нет таблиц выпуска, но есть несколько архивов: #NAMES#; укажите нужный архив";

// Unlike Replace, this changes only the first occurrence; each placeholder appears once in
// kSeveralArchives.
std::string ReplaceText(std::string text, std::string_view placeholder, std::string_view value) {
  const size_t at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), value);
  return text;
}

bool HasArchiveExtension(std::string_view name) {
  for (const std::string_view extension : {".7z", ".zip", ".rar"}) {
    if (name.size() <= extension.size()) continue;
    const std::string_view end = name.substr(name.size() - extension.size());
    bool same = true;
    // OR-ing with 0x20 lowers ASCII letters and leaves '.' and '7' unchanged, so ".ZIP" and ".7Z"
    // match. A name that is only the extension, such as ".zip", fails the size test.
    for (size_t i = 0; i < end.size(); ++i) same &= (end[i] | 0x20) == extension[i];
    if (same) return true;
  }
  return false;
}

}  // namespace

// A path that is not a folder comes back unchanged. So does a folder that cannot be listed or that
// holds any table. A folder with no table and exactly one archive gives that archive's path.
// Several archives raise an error that names them all.
std::string ReleaseSource::ArchiveInPlaceOfFolder(const std::string& sourceUtf8) {
  if (!platform::DirectoryExists(platform::PathFromUtf8(sourceUtf8))) return sourceUtf8;
  const FolderTables tables = FindTablesInFolder(sourceUtf8);
  // FindTablesInFolder itself throws when a table appears twice under different spellings.
  if (!tables.listError.empty()) return sourceUtf8;
  for (const bool matched : tables.matched)
    if (matched) return sourceUtf8;
  std::vector<platform::FolderEntry> entries;
  std::string reason;
  if (!platform::ListFolder(platform::PathFromUtf8(sourceUtf8), &entries, &reason)) return sourceUtf8;
  std::vector<std::string> archives;
  for (const platform::FolderEntry& entry : entries)
    if (!entry.isFolder && HasArchiveExtension(entry.name)) archives.push_back(entry.name);
  if (archives.size() == 1) return platform::PathInFolder(sourceUtf8, archives.front());
  if (archives.size() > 1) {
    std::string names;
    for (const std::string& name : archives) names += (names.empty() ? "" : ", ") + name;
    throw KladrError(ErrorKind::kInput,
                     ReplaceText(ReplaceText(kSeveralArchives, "#FOLDER#", sourceUtf8), "#NAMES#", names));
  }
  return sourceUtf8;
}

bool ReleaseSource::ArchivesSupported() {
#ifdef KLADR_HAVE_LIBARCHIVE
  return true;
#else
  return false;
#endif
}

void ReleaseSource::RemoveTemporaryFolder() {
  // Clearing the path makes later calls do nothing until a new folder is created.
  if (temporaryFolder_.empty()) return;
  platform::RemoveFolderTree(temporaryFolder_);
  leftovers::Untrack(temporaryFolder_);
  temporaryFolder_.clear();
}

// Open runs both steps in order. A caller may instead call Inspect, look at HeldTables and
// OtherTables, and then call Unpack.
void ReleaseSource::Open(const std::string& sourceUtf8, const UnpackProgress& progress) {
  Inspect(sourceUtf8);
  Unpack(progress);
}

void ReleaseSource::Inspect(const std::string& sourceUtf8) {
  // A new source replaces the old one, so any earlier unpack folder and listing go first.
  RemoveTemporaryFolder();
  listing_.reset();
  // For a folder source both stay equal to the source. For an archive, Unpack later points folder_
  // at the temporary folder.
  source_ = folder_ = sourceUtf8;
  if (!IsArchive(sourceUtf8)) return;
#ifdef KLADR_HAVE_LIBARCHIVE
  auto listing = std::make_unique<Listing>();
  Unpacker unpacker(sourceUtf8, *listing);
  std::string error;
  // listing_ is set only after a full successful pass, so a failed List leaves no listing and
  // Unpack returns at once.
  if (!unpacker.List(&error)) throw KladrError(ErrorKind::kInput, error);
  listing_ = std::move(listing);
#else
  throw KladrError(ErrorKind::kInput,
                   "архив " + FileNameOf(sourceUtf8) +
                       " не может быть прочитан: эта сборка программы читает таблицы только из папки; распакуйте "
                       "архив и укажите папку с таблицами");
#endif
}

// All entries are false for a folder source and before Inspect.
std::array<bool, kKladrTableCount> ReleaseSource::HeldTables() const {
  std::array<bool, kKladrTableCount> held{};
  if (listing_)
    for (size_t i = 0; i < held.size(); ++i) held[i] = listing_->tables[i].found;
  return held;
}

std::vector<std::string> ReleaseSource::OtherTables() const {
  return listing_ ? listing_->otherTables : std::vector<std::string>();
}

void ReleaseSource::Unpack(const UnpackProgress& progress) {
  // A folder source has no listing and needs no unpacking.
  if (!listing_ || Unpacked()) return;
#ifdef KLADR_HAVE_LIBARCHIVE
  const std::string& sourceUtf8 = source_;
  // A fresh Unpacker over the listing kept from Inspect: it reads that listing and does not list
  // the archive again.
  Unpacker unpacker(sourceUtf8, *listing_);
  std::string error;
  std::string reason;
  temporaryFolder_ = platform::CreatePrivateTemporaryFolder(kTemporaryPrefix, &reason);
  // The folder is registered with leftovers as soon as it exists; RemoveTemporaryFolder
  // unregisters it.
  if (!temporaryFolder_.empty()) leftovers::Track(temporaryFolder_);
  if (temporaryFolder_.empty()) {
    throw KladrError(ErrorKind::kInput,
                     Replace(Replace(kNoFolder, "#FILE_NAME#", FileNameOf(sourceUtf8)), "#REASON#", reason));
  }
  folder_ = platform::PathToUtf8(temporaryFolder_);
  // CheckRoom runs first, so nothing is written when space is short. Either failure removes the
  // folder, with any tables already written, before throwing.
  if (!unpacker.CheckRoom(temporaryFolder_, freeSpace_, &error) ||
      !unpacker.Extract(temporaryFolder_, progress, &error)) {
    RemoveTemporaryFolder();
    throw KladrError(ErrorKind::kInput, error);
  }
#else
  (void)progress;
#endif
}

}  // namespace kladr
