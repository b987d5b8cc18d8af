#include "run/run_conversion.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/platform.h"
#include "kladr/folder_tables.h"
#include "kladr/kladr_tables.h"
#include "kladr/release_source.h"
#include "package/write/wizard_package.h"
#include "run/control_values.h"
#include "run/elapsed_time.h"
#include "run/mismatch_causes.h"
#include "run/overall_progress.h"
#include "run/package_file.h"
#include "run/region_export.h"
#include "run/region_list.h"
#include "run/run_context.h"
#include "run/source_check.h"
#include "run/stoppable_observer.h"
#include "run/store_locations.h"
#include "run/summary_lists.h"
#include "run/update_moment.h"

namespace kladr {
namespace {

constexpr const char* kMomentOutOfRange =
    "дата обновления должна лежать в пределах от 2008-01-10 21:20:00 до 2038-01-19 03:14:07 GMT";

// What the log says after a folder that was not found: the path looked at,
// absolute, and what lies there instead of a folder.
std::string WherePathLeads(const std::string& text, std::string_view notAFolder) {
  if (text.empty()) return "путь не указан";
  std::string line = "путь: " + platform::AbsolutePathText(text);
  if (platform::FileExists(platform::PathFromUtf8(text))) line += " - " + std::string(notAFolder);
  return line;
}

// A single table handed over as the source: its name ends in ".DBF" in any case.
bool NamesATable(const std::string& text) {
  const std::filesystem::path extension = platform::PathFromUtf8(text).extension();
  const std::string ext = platform::PathToUtf8(extension);
  return ext.size() == 4 && ext[0] == '.' && (ext[1] | 0x20) == 'd' && (ext[2] | 0x20) == 'b' &&
         (ext[3] | 0x20) == 'f';
}

// A source named like a release's archive (.7z, .zip, .rar, .arj in any case):
// when it is not there, the log speaks of an archive, not of a folder.
bool NamesAnArchive(const std::string& text) {
  std::string ext = platform::PathToUtf8(platform::PathFromUtf8(text).extension());
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == ".7z" || ext == ".zip" || ext == ".rar" || ext == ".arj";
}

// The folder texts stay UTF-8: the platform layer opens files by their wide
// names on Windows, and a narrow code page would lose Cyrillic folder names.
void CheckFolders(const RunRequest& request) {
  std::vector<std::string> missing;
  // The source is the release's folder or its archive; a table alone is neither.
  const std::string& source = request.sourceFolder;
  const bool sourceIsFolder = platform::DirectoryExists(platform::PathFromUtf8(source));
  if (!sourceIsFolder && platform::FileExists(platform::PathFromUtf8(source)) &&
      !platform::RegularFileExists(platform::PathFromUtf8(source))) {
    // Opening a FIFO or reading a device may wait for ever: it is never opened.
    missing.push_back("источник " + platform::AbsolutePathText(source) +
                      " - не папка и не файл архива, а канал, устройство или сокет");
  } else if (!sourceIsFolder && !ReleaseSource::IsArchive(source) && NamesAnArchive(source)) {
    missing.push_back("архив выпуска не найден\r\n" + WherePathLeads(source, ""));
  } else if (!sourceIsFolder && (!ReleaseSource::IsArchive(source) || NamesATable(source))) {
    missing.push_back("папка с исходными файлами не найдена\r\n" +
                      WherePathLeads(source, "это таблица, а не папка: укажите папку с таблицами или архив выпуска"));
  }
  if (!platform::DirectoryExists(platform::PathFromUtf8(request.destinationFolder)))
    missing.push_back("папка назначения не найдена\r\n" + WherePathLeads(request.destinationFolder, "это файл, а не папка"));
  if (!missing.empty()) throw KladrError(ErrorKind::kInput, std::move(missing));
}

// Unpacking shows in the current-action line and in the current bar, per
// mille of the tables' bytes, and as the first stage of the overall bar.
UnpackProgress UnpackProgressOn(RunObserver& observer, OverallProgress& overall) {
  return [&observer, &overall](std::string_view archiveName, std::string_view table, uint64_t done,
                               uint64_t total) {
    constexpr int kScale = 1000;
    const int position = total == 0 ? kScale : static_cast<int>(std::min(done, total) * kScale / total);
    observer.OnCurrentAction("Распаковка архива \"" + std::string(archiveName) + "\": " + std::string(table));
    observer.OnProgressRange(ProgressBar::kCurrent, 0, kScale);
    observer.OnProgressPosition(ProgressBar::kCurrent, position);
    overall.Unpacking(done, total);
    observer.Breathe();
  };
}

// The stages in their order. Errors that end the run are thrown and logged by
// RunConversion.
RunOutcome Convert(const RunRequest& request, WizardPackage& package, RunContext& run,
                   StoppableObserver& stop, OverallProgress& overall) {
  const auto startTime = std::chrono::steady_clock::now();
  CheckFolders(request);
  std::optional<UpdateMoment> moment;
  std::optional<PackageTarget> target;
  // Whether the package may be written is settled before an archive's long
  // unpacking; with a folder, after the quick table tests.
  const auto settleTarget = [&] {
    // The moment must be a real one, fit the 32-bit timestamp of regions.csv
    // and of the log, and be one that the wizard on a site accepts.
    if (!IsRealMoment(request)) {
      char text[192];
      std::snprintf(text, sizeof text, "дата обновления указана неверно: %04d-%02d-%02d %02d:%02d:%02d",
                    request.year, request.month, request.day, request.hour, request.minute, request.second);
      throw KladrError(ErrorKind::kInput, text);
    }
    moment = ComputeUpdateMoment(request);
    if (!moment) throw KladrError(ErrorKind::kInput, kMomentOutOfRange);
    target = ChoosePackageTarget(request.destinationFolder, *moment, run);
    return target.has_value();
  };
  // A folder holding only the release's archive is read from that archive.
  const std::string source = ReleaseSource::ArchiveInPlaceOfFolder(request.sourceFolder);
  if (source != request.sourceFolder) {
    run.log.Add("В папке с исходными файлами нет таблиц выпуска, они берутся из архива " +
                platform::PathToUtf8(platform::PathFromUtf8(source).filename()));
  }
  const bool fromArchive = ReleaseSource::IsArchive(source);
  ReleaseSource release;
  if (fromArchive) {
    // What the archive lacks is told from its list, before the question and
    // the unpacking, as a folder's missing tables are.
    release.Inspect(source);
    TestArchiveHoldsTables(release.HeldTables(), release.OtherTables(), {source, true});
    if (!settleTarget()) return RunOutcome::kDeclined;
  }
  stop.CheckStop();
  // An archive's tables are unpacked into a temporary folder, removed when the
  // run ends, whichever way.
  if (fromArchive) release.Unpack(UnpackProgressOn(run.observer, overall));
  else release.Inspect(source);
  // The tables' names match in any case, as in an archive.
  const FolderTables found = FindTablesInFolder(release.Folder());
  TestTablesOpen(found, {source, release.Unpacked()});
  const TablePaths& tables = found.paths;
  if (!fromArchive && !settleTarget()) return RunOutcome::kDeclined;
  stop.CheckStop();
  CreatePackage(*target, *moment, package, run);

  RunCounters counters;
  counters.initial = CheckTableContents(tables, run);
  RegionList regions = BuildRegionList(tables[KladrTableId::kKladr], run);
  MismatchCauses causes;
  counters.saved = ExportRegions(tables, regions.actual, run, &causes.tables);
  counters.saved.kladrOld = regions.oldRecordCount;
  // KLADR.DBF's records of old regions are counted as such.
  causes.tables[static_cast<size_t>(KladrTableId::kKladr)].LeaveOut(regions.oldRegionCodes);
  causes.regionTitles = std::move(regions.regionTitles);
  const SummaryLists summary = WriteSummaryLists(tables[KladrTableId::kSocrbase], regions, moment->timestamp, run);
  counters.saved.kladr += summary.regionLinesWritten;
  WriteStoreLocations(regions.actual, summary.socrBase, run);

  // A stop asked for at the very end still leaves no package.
  stop.CheckStop();
  // The final lines go into log.txt now, and on the screen once the package
  // is stored under its name.
  run.log.HoldBack();
  const int64_t clockNow = request.clock ? request.clock() : platform::UnixNow();
  const std::string aheadOfClock = FutureMomentWarning(moment->timestamp, clockNow);
  const bool mismatch = LogControlValues(run.log, counters, causes, aheadOfClock);
  run.log.Add("Время выполнения: " + FormatElapsedTime(std::chrono::steady_clock::now() - startTime - run.answerWait));
  stop.CheckStop();
  CompletePackage(*target, package, run);
  if (mismatch) return RunOutcome::kCompletedWithMismatch;
  return aheadOfClock.empty() ? RunOutcome::kCompleted : RunOutcome::kCompletedAheadOfClock;
}

}  // namespace

RunOutcome RunConversion(const RunRequest& request, RunObserver& frontEnd) {
  OverallProgress overall(frontEnd);
  StoppableObserver observer(overall);
  WizardPackage package;
  // Compressing a large data file takes a good part of a second; the front end
  // breathes in between as it does during the record loops.
  package.SetProgressObserver([&observer] { observer.Breathe(); });
  // A write error on the compressing thread stops the run at the next record.
  observer.SetFailureCheck([&package] { package.RaiseWriteError(); });
  RunContext run(observer, package);
  std::vector<std::string> errors;
  try {
    overall.Reset();
    return Convert(request, package, run, observer, overall);
  } catch (const KladrError& e) {
    errors = e.messages();
  } catch (const std::bad_alloc&) {
    errors = {"недостаточно памяти"};
  } catch (const std::exception& e) {
    errors = {e.what()};
  } catch (...) {
    errors = {"непредвиденная ошибка"};
  }
  // An error ends the run here: the unfinished package goes, and the error's
  // lines are logged.
  try {
    package.Abandon();
    // Final lines of a package that was not stored are never shown.
    run.log.DropHeld();
    for (const std::string& error : errors) run.log.AddError(error);
  } catch (...) {
    // The front end failed as well; there is nobody left to tell.
  }
  return RunOutcome::kStopped;
}

}  // namespace kladr
