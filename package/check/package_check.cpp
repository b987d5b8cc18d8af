/*
 * Checks a package file in one streaming read. ReadPackageContainer drives EntryCollector through
 * each tar entry, which records every header, scans each known data file under the data folder,
 * and keeps regions.csv and log.txt whole when small. Checker then turns the container's problems
 * into report lines. Unless the compressed stream was broken, it also checks the file name against
 * the root folder's stamp, the layout against the wizard's entries, each data file's scan, and the
 * sizes and counts that regions.csv and log.txt state. Every problem is counted, but only the
 * first kMaxProblemLines are kept as text.
 */
#include "package/check/package_check.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "base/date_time.h"
#include "base/platform.h"
#include "output/cp1251.h"
#include "package/check/csv_records.h"
#include "package/check/data_file_scan.h"
#include "package/format/log_lines.h"
#include "package/format/package_names.h"
#include "package/check/package_reader.h"
#include "package/format/tar_layout.h"

namespace kladr {
namespace {

// regions.csv and log.txt are read whole; a package of kMaxPackageRegions
// regions holds them below 100 KiB, so this bounds the memory of a check, not a
// real package.
constexpr uint64_t kKeptFileLimit = 4u << 20;
// Four year digits and five two-digit parts, each after a dash: 4 + 5 × 3 = 19.
constexpr size_t kStampLength = 19;  // yyyy-mm-dd-hh-nn-ss

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "yyyy-mm-dd-hh-nn-ss" as Unix seconds; nullopt when the text is no such stamp.
std::optional<int64_t> StampToUnix(std::string_view stamp) {
  if (stamp.size() != kStampLength) return std::nullopt;
  int parts[6];
  for (int i = 0; i < 6; ++i) {
    // The year starts at 0. Each later part starts 3 bytes after the one before: 5, 8, 11, 14, 17.
    const size_t at = i == 0 ? 0 : 5 + 3 * static_cast<size_t>(i - 1);
    const size_t width = i == 0 ? 4 : 2;
    // For i = 1 this tests index 4, the dash after the year.
    if (i > 0 && stamp[at - 1] != '-') return std::nullopt;
    const std::string_view digits = stamp.substr(at, width);
    if (!IsDigits(digits)) return std::nullopt;
    parts[i] = std::stoi(std::string(digits));
  }
  // IsDigits admits no sign, so hour, minute and second need only upper bounds.
  if (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31 || parts[3] > 23 || parts[4] > 59 ||
      parts[5] > 59)
    return std::nullopt;
  // The day count is turned into seconds and the time of day added.
  return DaysFromCivil(parts[0], parts[1], parts[2]) * 86400 + parts[3] * 3600 + parts[4] * 60 + parts[5];
}

// The shape of a data file by its name; nullopt for a name no package holds.
// A region's file also gives its region and kind (0 kladr .. 3 altnames).
struct DataFileKind {
  DataFileShape shape;
  std::string region;
  int regionKind = -1;
};

std::optional<DataFileKind> KindOfDataFile(std::string_view name) {
  for (const ListFile& file : kListFiles) {
    // log.txt is left out, so it gets no shape and no CSV scan. Callers that admit it test
    // kLogFile themselves.
    if (name == file.name && name != kLogFile) return DataFileKind{file.shape, std::string(), -1};
  }
  // Any other name must parse as a region file. Its kind indexes kRegionFileKinds.
  if (const std::optional<RegionFileOfName> file = ParseRegionFileName(name))
    return DataFileKind{kRegionFileKinds[file->kind].Shape(), file->region, file->kind};
  return std::nullopt;
}

// One per tar header, in stream order. `complete` turns true only on OnEntryEnd, so an entry cut
// off by the end of the stream stays incomplete.
struct EntryRecord {
  std::string name;  // as stored
  char typeFlag = 0;
  uint64_t size = 0;
  bool complete = false;
  std::optional<uint64_t> records;  // CSV records of a data file
};

// Collects the entries and scans the data files while the container is read.
class EntryCollector : public PackageEntryVisitor {
 public:
  // The root folder the package should have (from its file name), or empty.
  explicit EntryCollector(std::string expectedRoot) : expectedRoot_(std::move(expectedRoot)) {}

  // The root is taken only from the very first entry, and only when it is a directory named with
  // the wizard prefix, a valid stamp and '/'. Until then, or failing that, Root() falls back to
  // the root derived from the file name. The per-entry state is reset first, so bytes never reach
  // the previous entry's scan or kept text.
  void OnEntryStart(const PackageEntryHeader& header) override {
    entries_.push_back({header.name, header.typeFlag, header.size, false, std::nullopt});
    if (entries_.size() == 1 && header.typeFlag == tar::kTypeDirectory && LooksLikeRoot(header.name))
      root_ = header.name;
    scan_.reset();
    keep_ = nullptr;
    const std::string dataName = DataFileName(header.name);
    // Only entries of the file type below root and the data folder are scanned or kept.
    if (dataName.empty() || header.typeFlag != tar::kTypeFile) return;
    if (const std::optional<DataFileKind> kind = KindOfDataFile(dataName)) {
      scan_ = std::make_unique<DataFileScan>(kind->shape);
    }
    // A larger regions.csv or log.txt is not kept. CheckDataFiles reports it by its size instead
    // of reading a partial text.
    if ((dataName == kRegionsFile || dataName == kLogFile) && header.size <= kKeptFileLimit) {
      keep_ = dataName == kRegionsFile ? &regionsText_ : &logText_;
      // A later entry of the same name replaces the text kept from an earlier one.
      keep_->clear();
    }
  }
  void OnEntryData(std::string_view bytes) override {
    if (scan_) scan_->Feed(bytes);
    if (keep_) keep_->append(bytes);
  }
  void OnEntryEnd() override {
    // TarStream delivers entries strictly one after another, so the last record is the entry that
    // started.
    EntryRecord& entry = entries_.back();
    entry.complete = true;
    if (scan_) {
      for (const std::string& problem : scan_->Finish()) fileProblems_.push_back({entry.name, problem});
      // The count is kept even when the file has problems. CheckLog compares it with the log.
      entry.records = scan_->Records();
      scan_.reset();
    }
    keep_ = nullptr;
  }

  // The name below root/source/, or empty for an entry elsewhere.
  std::string DataFileName(const std::string& name) const {
    const std::string& root = Root();
    // The folder entry root + kDataFolder itself gives an empty name, so it is not taken for a
    // data file.
    if (root.empty() || !name.starts_with(root + kDataFolder)) return {};
    return name.substr(root.size() + std::string_view(kDataFolder).size());
  }
  // The name-derived root stands in while no root folder has been found in the container.
  const std::string& Root() const { return root_.empty() ? expectedRoot_ : root_; }
  // Empty when the first entry was not a proper root folder.
  const std::string& ActualRoot() const { return root_; }

  std::vector<EntryRecord> entries_;
  std::vector<std::pair<std::string, std::string>> fileProblems_;  // entry, problem
  std::string regionsText_, logText_;

 private:
  // The part between the prefix and the trailing '/' must be a valid stamp.
  static bool LooksLikeRoot(const std::string& name) {
    return name.starts_with(kWizardRootPrefix) && name.ends_with("/") &&
           StampToUnix(std::string_view(name).substr(std::string_view(kWizardRootPrefix).size(),
                                                     name.size() - std::string_view(kWizardRootPrefix).size() - 1));
  }

  std::string expectedRoot_;
  std::string root_;
  std::unique_ptr<DataFileScan> scan_;
  std::string* keep_ = nullptr;
};

class Checker {
 public:
  Checker(const std::filesystem::path& path, const std::function<void(uint64_t, uint64_t)>& progress)
      : path_(path), progress_(progress) {}

  PackageCheckReport Run() {
    const std::string fileName = platform::PathToUtf8(path_.filename());
    fileStamp_ = StampOfFileName(fileName);
    // A file name without a valid stamp gives no expected root.
    EntryCollector collector(fileStamp_.empty() ? std::string() : kWizardRootPrefix + fileStamp_ + "/");
    const ContainerSummary container = ReadPackageContainer(path_, collector, progress_);
    // What was read from a broken compressed stream would only repeat the damage.
    const bool broken = container.CompressionBroken();
    for (const ContainerProblem& p : container.problems) {
      // From a broken stream only the compression problems are reported.
      if (broken && !p.compression) continue;
      // A problem without an entry is reported against the package file's name.
      Add(p.entry.empty() ? fileName : Relative(collector, p.entry), p.text);
    }

    if (!broken) {
      CheckFileName(collector, fileName);
      CheckLayout(collector);
      // The data files' own scan problems follow the name and layout problems in the report.
      for (const auto& [entry, problem] : collector.fileProblems_) Add(Relative(collector, entry), problem);
      CheckDataFiles(collector);
    }

    PackageCheckReport report;
    report.problems = std::move(problems_);
    // The problems counted beyond the kept lines.
    report.moreProblems = problemCount_ - report.problems.size();
    if (report.problems.empty()) {
      report.summary = "Пакет цел: записей в архиве " + std::to_string(container.entries) + ", из них файлов данных " +
                       std::to_string(dataFiles_) + ", регионов " + std::to_string(regions_) + ".";
    } else {
      report.summary = "Пакет повреждён или несогласован: найдено проблем " + std::to_string(problemCount_) +
                       ". Публиковать его нельзя.";
    }
    return report;
  }

 private:
  // Keeps the first lines only: a hostile file may hold a problem in every block.
  void Add(const std::string& entry, const std::string& text) {
    // Counted before the cap, so the summary gives the full number.
    ++problemCount_;
    if (problems_.size() < PackageCheckReport::kMaxProblemLines) problems_.push_back(entry + ": " + text);
  }

  static std::string Relative(const EntryCollector& c, const std::string& name) {
    const std::string& root = c.Root();
    // Requiring a longer name keeps the root folder's own entry under its full name instead of an
    // empty one.
    if (!root.empty() && name.size() > root.size() && name.starts_with(root)) return name.substr(root.size());
    return name;
  }

  static std::string StampOfFileName(const std::string& fileName) {
    const std::string_view prefix = kPackageFilePrefix, suffix = kPackageFileSuffix;
    // The exact length leaves room for nothing but the 19-character stamp between prefix and
    // suffix.
    if (fileName.size() != prefix.size() + kStampLength + suffix.size() || !fileName.starts_with(prefix) ||
        !fileName.ends_with(suffix))
      return {};
    const std::string stamp = fileName.substr(prefix.size(), kStampLength);
    // A well-shaped text that is no real time, such as month 13, counts as no stamp.
    return StampToUnix(stamp) ? stamp : std::string();
  }

  // The contents are judged by their own root folder; a name that does not
  // match it is one problem, which says the name the package should have.
  void CheckFileName(const EntryCollector& c, const std::string& fileName) {
    const std::string& root = c.ActualRoot();
    // The actual root without its prefix and trailing '/' rebuilds the file name the package
    // should have.
    const std::string properName =
        root.empty() ? std::string()
                     : kPackageFilePrefix +
                           root.substr(std::string_view(kWizardRootPrefix).size(),
                                       root.size() - std::string_view(kWizardRootPrefix).size() - 1) +
                           kPackageFileSuffix;
    const std::string shouldBe = properName.empty() ? std::string() : ": пакет должен называться " + properName;
    // A bad file name is one problem. With no stamp there is nothing to compare with the root.
    if (fileStamp_.empty()) {
      Add(fileName, std::string("имя файла не вида ") + kPackageFilePrefix + "<гггг-мм-дд-чч-мм-сс>" +
                        kPackageFileSuffix + ": мастер устанавливается под меткой из имени" + shouldBe);
      return;
    }
    // A missing actual root is reported by CheckLayout, not here.
    if (!root.empty() && root != kWizardRootPrefix + fileStamp_ + "/") {
      Add(root, "метка корневой папки не совпадает с меткой в имени файла " + fileName + shouldBe);
    }
  }

  void CheckLayout(const EntryCollector& c) {
    const std::vector<EntryRecord>& entries = c.entries_;
    // An empty container is already reported by the container problems.
    if (entries.empty()) return;
    if (c.ActualRoot().empty()) {
      Add(entries.front().name, std::string("первая запись должна быть корневой папкой мастера ") + kWizardRootPrefix +
                                    "<метка>/");
    }
    const std::string& root = c.Root();
    // Without any root, neither the wizard's entries nor the data names can be found.
    if (root.empty()) return;

    std::map<std::string, size_t> firstIndex;
    for (size_t i = 0; i < entries.size(); ++i) {
      // Each repeat of a name is reported. firstIndex keeps the first position, which the checks
      // below use.
      if (!firstIndex.emplace(entries[i].name, i).second) Add(Relative(c, entries[i].name), "запись встречается дважды");
    }

    // The wizard's entries: all present, of their kind, in their order, first.
    std::set<std::string> wizardNames;
    size_t lastWizardIndex = 0;
    bool haveLast = false;
    // Order is judged by first positions against the latest position seen so far. With A at 3 and
    // then B at 1, B is out of place and the latest stays 3, so C at 4 passes.
    for (const WizardEntry& expected : kWizardEntries) {
      const std::string name = root + expected.name;
      wizardNames.insert(name);
      // An empty expected name stands for the root itself and is shown under its full name.
      const std::string shown = expected.name[0] ? std::string(expected.name) : name;
      const auto found = firstIndex.find(name);
      if (found == firstIndex.end()) {
        Add(shown, "запись мастера отсутствует");
        continue;
      }
      const bool directory = expected.kind == WizardEntryKind::kDirectory;
      const char type = entries[found->second].typeFlag;
      if (directory && type != tar::kTypeDirectory) Add(shown, "должна быть папкой");
      if (!directory && type != tar::kTypeFile) Add(shown, "должна быть файлом");
      if (haveLast && found->second < lastWizardIndex) Add(shown, "запись мастера стоит не на своём месте");
      lastWizardIndex = std::max(lastWizardIndex, found->second);
      haveLast = true;
    }

    // Everything else is a data file directly in source/, after the wizard.
    for (size_t i = 0; i < entries.size(); ++i) {
      const EntryRecord& entry = entries[i];
      // The wizard's entries, and repeats of them, were judged above.
      if (wizardNames.count(entry.name)) continue;
      const std::string dataName = c.DataFileName(entry.name);
      // Only entries of the file type directly in the data folder are data files. A nested name, a
      // folder or any other type is extra.
      if (dataName.empty() || dataName.find('/') != std::string::npos || entry.typeFlag != tar::kTypeFile) {
        Add(Relative(c, entry.name), "лишняя запись: в пакете её быть не должно");
        continue;
      }
      // A data file before the last wizard entry sits among them.
      if (haveLast && i < lastWizardIndex) Add(Relative(c, entry.name), "файл данных стоит среди записей мастера");
      // log.txt is admitted here although KindOfDataFile rejects its name.
      if (!KindOfDataFile(dataName) && dataName != kLogFile)
        Add(Relative(c, entry.name), "лишний файл: такого файла данных пакет не содержит");
    }
  }

  void CheckDataFiles(const EntryCollector& c) {
    const std::string& root = c.Root();
    if (root.empty()) return;
    const std::string source = std::string(kDataFolder);
    std::map<std::string, const EntryRecord*> files;  // data file name -> entry
    for (const EntryRecord& entry : c.entries_) {
      const std::string dataName = c.DataFileName(entry.name);
      // Entries cut off by the end of the stream are neither counted nor compared. emplace keeps
      // the first entry of a repeated name.
      if (dataName.empty() || entry.typeFlag != tar::kTypeFile || !entry.complete) continue;
      files.emplace(dataName, &entry);
      ++dataFiles_;
    }
    for (const ListFile& list : kListFiles) {
      // Only list files marked required must be present.
      if (list.required && !files.count(list.name)) Add(source + list.name, "файл данных отсутствует");
    }
    // log.txt must be the very last entry of the whole container, not only of the data files.
    if (files.count(kLogFile) && c.entries_.back().name != root + source + kLogFile)
      Add(source + kLogFile, "должен быть последней записью пакета");

    // Present and small enough to have been kept whole.
    auto kept = [&](const char* name) {
      const auto file = files.find(name);
      if (file == files.end()) return false;
      if (file->second->size <= kKeptFileLimit) return true;
      Add(source + name, "файл больше " + std::to_string(kKeptFileLimit) + " байт: такого пакет не содержит");
      return false;
    };
    if (kept(kRegionsFile)) CheckRegions(c, files);
    if (kept(kLogFile)) CheckLog(c, files);
  }

  // Every region that regions.csv lists has its files with the sizes stated,
  // and no region's file stands outside the list.
  void CheckRegions(const EntryCollector& c, const std::map<std::string, const EntryRecord*>& files) {
    const std::string where = std::string(kDataFolder) + kRegionsFile;
    bool moreRegions = false;
    const std::vector<std::vector<std::string>> records =
        SplitCsvRecords(c.regionsText_, kRegionsHeadLines + kMaxPackageRegions, kRegionLineFields + 1, &moreRegions);
    if (moreRegions)
      Add(where, "регионов больше " + std::to_string(kMaxPackageRegions) + ": столько пакет не содержит");
    // Every record has at least one field, so records[0][0] exists past this point.
    if (records.empty()) {
      Add(where, "файл пуст");
      return;
    }
    // A signed count of seconds: moments before 1970 are negative.
    const std::string& timestamp = records[0][0];
    const bool negative = timestamp.starts_with('-');
    // The first line must be a single field: an optional '-' and then digits.
    if (records[0].size() != 1 || !IsDigits(std::string_view(timestamp).substr(negative ? 1 : 0))) {
      Add(where, "строка 1: нет метки времени обновления");
    } else {
      const std::string& root = c.Root();
      const size_t prefix = std::string_view(kWizardRootPrefix).size();
      // The root without its prefix and trailing '/'. A root no longer than the prefix gives an
      // empty stamp, StampToUnix gives nullopt, and the comparison is skipped.
      const std::string stamp = root.size() > prefix ? root.substr(prefix, root.size() - prefix - 1) : std::string();
      const std::optional<int64_t> packageTime = StampToUnix(stamp);
      // Up to 18 characters always fit stoll's 64-bit range. A longer value counts as a mismatch
      // without being parsed.
      if (packageTime && (timestamp.size() > 18 || std::stoll(timestamp) != *packageTime))
        Add(where, "строка 1: метка времени " + records[0][0] + " не совпадает с датой пакета " + stamp);
      // A negative stamp is reported without parsing. A value of more than 18 characters is not
      // compared here.
      if (negative || (timestamp.size() <= 18 && std::stoll(timestamp) < kFirstWizardUpdateTime)) {
        Add(where, "строка 1: метка времени " + timestamp + " меньше " + std::to_string(kFirstWizardUpdateTime) +
                       ": мастер на сайте такой пакет не примет");
      }
    }
    std::set<std::string> listed;
    // Region lines follow the head lines. line + 1 is the line's 1-based number in the text.
    for (size_t line = kRegionsHeadLines; line < records.size(); ++line) {
      const std::vector<std::string>& fields = records[line];
      if (fields.size() != kRegionLineFields) continue;  // reported by the scan of the file
      const std::string& region = fields[0];
      const std::string lineText = "строка " + std::to_string(line + 1) + ", регион " + region;
      // A repeated region is reported for each repeat, and its sizes are not checked again.
      if (!listed.insert(region).second) {
        Add(where, lineText + ": регион указан дважды");
        continue;
      }
      ++regions_;
      for (int kind = 0; kind < kRegionFileKindCount; ++kind) {
        const std::string name = RegionFileName(region, kind);
        // The size columns start at kRegionSizeColumn, one per file kind, in kind order.
        const std::string& sizeText = fields[kRegionSizeColumn + kind];
        // An empty or signed size is not a number here.
        if (!IsDigits(sizeText)) {
          Add(where, lineText + ": размер файла " + name + " не число: \"" + sizeText + "\"");
          continue;
        }
        const auto file = files.find(name);
        // A region without houses or code changes has no such file and the size 0.
        const bool optional = !kRegionFileKinds[kind].storedWhenEmpty && sizeText == "0";
        if (file == files.end()) {
          if (!optional) Add(std::string(kDataFolder) + name, "файл отсутствует, а regions.csv указывает его (" + lineText + ")");
          continue;
        }
        // A stated size of 0 for such a kind means the file must not be there at all.
        if (optional) {
          Add(std::string(kDataFolder) + name, "файл есть, а regions.csv указывает размер 0 (" + lineText + ")");
        } else if (std::to_string(file->second->size) != sizeText) {
          Add(where, lineText + ": размер " + name + " указан " + sizeText + " байт, в пакете " +
                         std::to_string(file->second->size) + " байт");
        }
      }
    }
    // The reverse check: each region file present must belong to a listed region. Only complete
    // entries are in `files`.
    for (const auto& [name, entry] : files) {
      const std::optional<DataFileKind> kind = KindOfDataFile(name);
      if (kind && kind->regionKind >= 0 && !listed.count(kind->region))
        Add(std::string(kDataFolder) + name, "файл не учтён в regions.csv: региона " + kind->region + " там нет");
    }
  }

  // The record counts and sizes that log.txt gives agree with the files, and
  // every data file is in the log.
  void CheckLog(const EntryCollector& c, const std::map<std::string, const EntryRecord*>& files) {
    const std::string where = std::string(kDataFolder) + kLogFile;
    const std::string& log = c.logText_;
    std::set<std::string> mentioned;

    // The byte size is compared as text. Record counts are compared only when the log gives one
    // and the file was scanned.
    auto compare = [&](const std::string& name, const std::optional<std::string>& records, const std::string& bytes) {
      mentioned.insert(name);
      const auto file = files.find(name);
      if (file == files.end()) {
        Add(where, "указан файл " + name + ", которого в пакете нет");
        return;
      }
      if (std::to_string(file->second->size) != bytes)
        Add(where, "для файла " + name + " указано " + bytes + " байт, в пакете " + std::to_string(file->second->size));
      if (records && file->second->records && std::to_string(*file->second->records) != *records)
        Add(where, "для файла " + name + " указано записей " + *records + ", в файле " +
                       std::to_string(*file->second->records));
    };

    // Every file the log names is compared and remembered, including names that are not in the
    // package.
    for (const LoggedDataFile& logged : ReadLoggedDataFiles(log)) compare(logged.name, logged.records, logged.bytes);
    for (const auto& [name, entry] : files) {
      // log.txt itself needs no line in the log.
      if (name != kLogFile && !mentioned.count(name)) Add(where, "нет сведений о файле " + name);
    }
  }

  std::filesystem::path path_;
  std::function<void(uint64_t, uint64_t)> progress_;
  std::string fileStamp_;
  std::vector<std::string> problems_;
  uint64_t problemCount_ = 0;
  uint64_t dataFiles_ = 0;
  uint64_t regions_ = 0;
};

}  // namespace

PackageCheckReport CheckPackage(const std::filesystem::path& path,
                                const std::function<void(uint64_t, uint64_t)>& progress) {
  // A Checker is used for one Run only, since its problem lists are moved into the report.
  return Checker(path, progress).Run();
}

}  // namespace kladr
