// Sequential scan speed of the table reader over a DOMA.DBF-sized table:
// FieldText(table, "code") on every record (the way every export pass selects its
// region), and the direct path with one lookup and FieldBytes per record.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "kladr/kladr_tables.h"
#include "tests/support/dbf_writer.h"

namespace {

// The record count is both the number of rows written and the value patched into the header, so
// the two always agree.
constexpr int64_t kRecords = 1'000'000;

// One table for all benchmarks, written on first use and removed at exit.
class DomaTable {
 public:
  // The function-local static is built on the first call, by whichever benchmark runs first, and
  // destroyed at program exit, which is when its destructor removes the folder.
  static const DomaTable& Get() {
    static DomaTable table;
    return table;
  }
  const std::filesystem::path& Path() const { return path_; }
  int64_t Bytes() const { return bytes_; }

  // The error_code overload keeps a failed removal from throwing out of a destructor that runs
  // during exit.
  ~DomaTable() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  // BuildDbf makes a header for the eight character fields with no records; the 32-bit record
  // count at byte offset 4 is then overwritten, so the header describes the million records
  // streamed after it.
  DomaTable() {
    using kladr::test::DbfFieldSpec;
    kladr::test::DbfTableSpec spec;
    spec.fields = {{"NAME", 'C', 40}, {"KORP", 'C', 10}, {"SOCR", 'C', 10}, {"CODE", 'C', 19},
                   {"INDEX", 'C', 6},  {"GNINMB", 'C', 4}, {"UNO", 'C', 4},  {"OCATD", 'C', 11}};
    // The end-of-file byte is written by hand after the last record, so the built header must not
    // carry one.
    spec.endOfFileMarker = false;
    std::string header = kladr::test::BuildDbf(spec);
    kladr::test::PutU32(header, 4, static_cast<uint32_t>(kRecords));

    dir_ = kladr::test::MakeTempDir("kladr-bench");
    path_ = dir_ / "DOMA.DBF";
    std::ofstream out(path_, std::ios::binary);
    out << header;
    // One record is 105 bytes: a deletion flag plus fields of 40+10+10+19+6+4+4+11 = 104. The
    // extra byte is for the terminating nul that snprintf writes.
    char record[106];
    std::string chunk;
    for (int64_t i = 0; i < kRecords; ++i) {
      // Houses spread over 85 regions, CP866 names, every 50th record deleted.
      std::snprintf(record, sizeof record, "%c%-40s%-10s%-10s%02d%011lld%04d00%06d%04d%-4s%011lld",
                    i % 50 == 49 ? '*' : ' ', "\x84\xAE\xAC 1,3,5,7\xA0,9", "", "\xA4", static_cast<int>(i % 85 + 1),
                    static_cast<long long>(i / 85), static_cast<int>(i % 10000), static_cast<int>(100000 + i % 900000),
                    7701, "", 45286555000LL + i % 1000);
      // Only the 105 record bytes are appended, leaving out snprintf's nul.
      chunk.append(record, 105);
      // Writing in pieces of just over 1 MiB keeps the buffer small instead of holding about 105
      // MB of records in memory.
      if (chunk.size() > (1 << 20)) {
        out << chunk;
        chunk.clear();
      }
    }
    // This writes the last partial chunk, then the 0x1A end-of-file byte.
    out << chunk << '\x1A';
    out.close();
    // The measured file size, header and marker included, is what each pass is credited with in
    // bytes.
    bytes_ = static_cast<int64_t>(std::filesystem::file_size(path_));
  }

  std::filesystem::path dir_;
  std::filesystem::path path_;
  int64_t bytes_ = 0;
};

// The count is the record total from the last pass. Every pass reads the whole table, so the item
// and byte rates scale with the iteration count.
void ReportRates(benchmark::State& state, int64_t records) {
  state.SetItemsProcessed(state.iterations() * records);
  state.SetBytesProcessed(state.iterations() * DomaTable::Get().Bytes());
}

// The table is opened inside the timed loop, so the cost of opening counts as part of each pass.
void BM_ScanWithFieldTextCode(benchmark::State& state) {
  const auto& table = DomaTable::Get();
  int64_t records = 0;
  for (auto _ : state) {
    kladr::DbfTable t(table.Path());
    records = 0;
    for (; !t.Eof(); t.Next()) {
      // The field is looked up by name again on every record. This per-record lookup is the cost
      // this variant measures against the next one.
      std::string code = kladr::FieldText(t, "code");
      benchmark::DoNotOptimize(code);
      ++records;
    }
  }
  ReportRates(state, records);
}
BENCHMARK(BM_ScanWithFieldTextCode)->Unit(benchmark::kMillisecond);

void BM_ScanWithFieldBytes(benchmark::State& state) {
  const auto& table = DomaTable::Get();
  int64_t records = 0;
  for (auto _ : state) {
    kladr::DbfTable t;
    t.Open(table.Path());
    // The field is resolved once per pass, and the reference is reused for every record.
    const kladr::DbfField& code = t.LookupField("code");
    records = 0;
    for (; !t.Eof(); t.Next()) {
      benchmark::DoNotOptimize(t.FieldBytes(code).data());
      ++records;
    }
  }
  ReportRates(state, records);
}
BENCHMARK(BM_ScanWithFieldBytes)->Unit(benchmark::kMillisecond);

// Rising-order positioning on every 3rd record, the way a region's records are revisited.
void BM_GoToRecordRising(benchmark::State& state) {
  const auto& table = DomaTable::Get();
  int64_t records = 0;
  for (auto _ : state) {
    kladr::DbfTable t;
    t.Open(table.Path());
    const kladr::DbfField& code = t.LookupField("code");
    records = 0;
    // The positions visited are 1, 4, 7 and so on. If the physical count is the 1'000'000 written,
    // that is 333,334 positionings per pass.
    for (int64_t n = 1; n <= t.PhysicalRecordCount(); n += 3) {
      t.GoToRecord(n);
      benchmark::DoNotOptimize(t.FieldBytes(code).data());
      ++records;
    }
  }
  // No byte rate is set, because only every third record is read.
  state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_GoToRecordRising)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
