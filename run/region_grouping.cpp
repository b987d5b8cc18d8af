#include "run/region_grouping.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "base/breathing_wait.h"
#include "kladr/cp866.h"
#include "kladr/dbf_table.h"
#include "run/run_log.h"
#include "run/table_pass_progress.h"

namespace kladr {
namespace {

// Code field of the current record as FieldText gives it.
void ReadCode(const DbfTable& table, const DbfField& field, std::string& code) {
  code.clear();
  AppendCp866AsUtf8(table.FieldBytes(field), code);
}

// The record list of the current record's code. Codes are digits: their first
// two bytes are the region code as they stand, and the conversion of the whole
// field is left to a code that starts otherwise.
int ListOfCode(const RegionRecordIndex& index, const DbfTable& table, const DbfField& field, std::string& code) {
  const std::string_view bytes = table.FieldBytes(field);
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) < 0x80 && static_cast<unsigned char>(bytes[1]) < 0x80)
    return index.ListOf(bytes);
  code.clear();
  AppendCp866AsUtf8(bytes, code);
  return index.ListOf(code);
}

std::string PassAction(KladrTableId id) {
  return ReplacePlaceholder("Распределение записей таблицы #FILE_NAME# по регионам", "#FILE_NAME#",
                            TableFileName(id));
}

// A record whose region is not in the list, under the region code of its
// code as it stands in the table.
void NoteOutside(const DbfTable& table, const DbfField& field, std::string& code, TableShortfall& shortfall) {
  ReadCode(table, field, code);
  ++shortfall.outsideByRegion[std::string(RegionCodeOf(code))];
}

// One pass over a table. `pass` hears Start(record count) once the table is
// open and RecordDone() after every record, which answers false to stop early.
// `shortfall` gets the records the table's files will not hold, and why.
template <typename Pass>
RegionRecordIndex GroupTable(const std::filesystem::path& path, KladrTableId id, const std::vector<Region>& regions,
                             Pass& pass, int32_t& altnamesLinked, TableShortfall& shortfall) {
  RegionRecordIndex index(regions);
  DbfTable table(path);
  pass.Start(table.PhysicalRecordCount());
  std::string code;
  int64_t present = 0;
  if (id == KladrTableId::kAltnames) {
    const DbfField& oldField = table.LookupField("oldcode");
    const DbfField& newField = table.LookupField("newcode");
    for (table.First(); !table.Eof() && pass.RecordDone(); table.Next()) {
      ++present;
      const int oldList = ListOfCode(index, table, oldField, code);
      const int newList = ListOfCode(index, table, newField, code);
      const auto recordNumber = static_cast<uint32_t>(table.RecNo());
      if (oldList >= 0) index.Add(oldList, recordNumber);
      if (newList >= 0 && newList != oldList) index.Add(newList, recordNumber);
      // A record that links two regions lands in both files but is one record.
      if (oldList >= 0 || newList >= 0) {
        ++altnamesLinked;
        continue;
      }
      ++shortfall.outsideRegionList;
      NoteOutside(table, oldField, code, shortfall);
      std::string oldRegion(RegionCodeOf(code));
      ReadCode(table, newField, code);
      // Each region once per record, as its records are counted.
      if (RegionCodeOf(code) != oldRegion) NoteOutside(table, newField, code, shortfall);
    }
  } else {
    const DbfField& codeField = table.LookupField("code");
    const bool regionRecordsApart = id == KladrTableId::kKladr;
    for (table.First(); !table.Eof() && pass.RecordDone(); table.Next()) {
      ++present;
      int list;
      if (regionRecordsApart) {
        // The region test needs the whole code, converted once.
        ReadCode(table, codeField, code);
        if (!IsBelowRegionLevel(code)) continue;
        list = index.ListOf(code);
      } else {
        list = ListOfCode(index, table, codeField, code);
      }
      if (list >= 0) {
        index.Add(list, static_cast<uint32_t>(table.RecNo()));
      } else {
        ++shortfall.outsideRegionList;
        NoteOutside(table, codeField, code, shortfall);
      }
    }
  }
  shortfall.markedDeleted = static_cast<int32_t>(table.PhysicalRecordCount() - present);
  return index;
}

// A pass on the run's thread: the bar moves and the front end breathes as it reads.
class ShownPass {
 public:
  explicit ShownPass(RunObserver& observer) : observer_(observer) {}
  void Start(int64_t recordCount) { progress_.emplace(observer_, recordCount); }
  bool RecordDone() {
    progress_->RecordDone();
    return true;
  }
  void Finish() { progress_->Finish(); }

 private:
  RunObserver& observer_;
  std::optional<TablePassProgress> progress_;
};

// A pass on a thread of its own, started at once. It never calls the front end:
// it publishes how far it got, and the run's thread shows that when it waits.
class PassOnThread {
 public:
  PassOnThread(const std::filesystem::path& path, KladrTableId id, const std::vector<Region>& regions)
      : thread_([this, path, id, &regions] { Run(path, id, regions); }) {}
  // A pass nobody waits for any more (the run failed elsewhere) stops soon.
  ~PassOnThread() {
    stopping_.store(true, std::memory_order_relaxed);
    thread_.join();
  }
  PassOnThread(const PassOnThread&) = delete;
  PassOnThread& operator=(const PassOnThread&) = delete;

  // Shows the pass until it ends, then hands over its result or raises its error.
  RegionRecordIndex Wait(RunObserver& observer, int32_t& altnamesLinked, TableShortfall& shortfall) {
    std::optional<TablePassProgress> progress;
    const auto show = [&] {
      const int64_t count = recordCount_.load(std::memory_order_acquire);
      if (count < 0) return;
      if (!progress) progress.emplace(observer, count);
      progress->AdvanceTo(visited_.load(std::memory_order_relaxed));
    };
    std::unique_lock<std::mutex> lock(mutex_);
    WaitWhileBreathing(lock, finished_, [this] { return done_; }, [&] {
      show();
      observer.Breathe();
    });
    if (error_) std::rethrow_exception(error_);
    lock.unlock();
    show();
    if (progress) progress->Finish();
    altnamesLinked += altnamesLinked_;
    shortfall = std::move(shortfall_);
    return std::move(*result_);
  }

  // What the pass hears (on its own thread).
  void Start(int64_t recordCount) { recordCount_.store(recordCount, std::memory_order_release); }
  bool RecordDone() {
    if ((++visitedHere_ & kPublishMask) != 0) return true;
    visited_.store(visitedHere_, std::memory_order_relaxed);
    return !stopping_.load(std::memory_order_relaxed);
  }

 private:
  static constexpr int64_t kPublishMask = 1023;  // every 1024 records

  // The result fields are the pass's own until done_ is set under the lock;
  // the run's thread reads them only after it has seen done_.
  void Run(const std::filesystem::path& path, KladrTableId id, const std::vector<Region>& regions) {
    try {
      result_.emplace(GroupTable(path, id, regions, *this, altnamesLinked_, shortfall_));
    } catch (...) {
      error_ = std::current_exception();
    }
    visited_.store(visitedHere_, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    finished_.notify_all();
  }

  std::atomic<bool> stopping_{false};
  std::atomic<int64_t> recordCount_{-1};  // known once the table is open
  std::atomic<int64_t> visited_{0};
  int64_t visitedHere_ = 0;  // the pass's own count, on its thread

  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
  std::optional<RegionRecordIndex> result_;
  std::exception_ptr error_;
  int32_t altnamesLinked_ = 0;
  TableShortfall shortfall_;

  std::thread thread_;  // last: started when everything above is ready
};

// The table with the most bytes; its pass takes longest.
KladrTableId LargestTable(const TablePaths& tables, const std::vector<KladrTableId>& order) {
  KladrTableId largest = order.front();
  uintmax_t largestSize = 0;
  for (const KladrTableId id : order) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(tables[id], error);
    if (!error && size > largestSize) {
      largest = id;
      largestSize = size;
    }
  }
  return largest;
}

}  // namespace

RegionGrouping GroupRecordsByRegion(const TablePaths& tables, const std::vector<KladrTableId>& order,
                                    const std::vector<Region>& regions, RunContext& run) {
  RegionGrouping grouping;
  if (order.empty()) return grouping;
  const KladrTableId apart = LargestTable(tables, order);
  PassOnThread background(tables[apart], apart, regions);
  for (const KladrTableId id : order) {
    run.observer.OnCurrentAction(PassAction(id));
    TableShortfall& shortfall = grouping.shortfalls[static_cast<size_t>(id)];
    if (id == apart) {
      grouping.indexes.push_back(background.Wait(run.observer, grouping.altnamesLinked, shortfall));
      continue;
    }
    ShownPass pass(run.observer);
    grouping.indexes.push_back(GroupTable(tables[id], id, regions, pass, grouping.altnamesLinked, shortfall));
    pass.Finish();
  }
  return grouping;
}

}  // namespace kladr
