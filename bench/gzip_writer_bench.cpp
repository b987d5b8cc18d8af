// The package's gzip writer against zlib's own deflate on the same CSV-like
// data (about 100 MB of DOMA-style lines in Windows-1251). All compressed output
// goes to the null device (the writer) or is dropped (zlib), so the figures are
// the compression rate in MB/s of input.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "package/write/gzip_file_stream.h"
#include "package/write/tar_writer.h"

namespace {

constexpr size_t kDataSize = 100u << 20;
#ifdef _WIN32
const char* const kNullDevice = "NUL";
#else
const char* const kNullDevice = "/dev/null";
#endif

// Lines like the houses export: house list, building, type, code, postal index,
// tax office, tax district, OKATO; type "ДОМ" in Windows-1251.
const std::string& DomaLikeData() {
  static const std::string data = [] {
    std::mt19937 rng(20100517);
    std::string s;
    s.reserve(kDataSize + 256);
    const char* const letters[] = {"", "\xC0", "\xC1", "\xC2", "\xEA" "1", "/1", "/2", "\xF1" "1"};
    long long code = 7700000000000000000LL;
    while (s.size() < kDataSize) {
      code += 1 + rng() % 40;
      std::string houses;
      const int count = 1 + static_cast<int>(rng() % 12);
      int number = 1 + static_cast<int>(rng() % 40);
      for (int i = 0; i < count; ++i) {
        if (i) houses += ',';
        houses += std::to_string(number) + letters[rng() % 8];
        number += 1 + static_cast<int>(rng() % 4);
      }
      s += houses;
      s += ';';
      if (rng() % 5 == 0) s += std::to_string(1 + rng() % 5);
      s += ";\xC4\xCE\xCC;" + std::to_string(code) + ';' + std::to_string(101000 + rng() % 900) + ";77" +
           std::to_string(10 + rng() % 40) + ";;45" + std::to_string(286555000 + rng() % 1000) + "\n";
    }
    s.resize(kDataSize);
    return s;
  }();
  return data;
}

// The package path: the tar writer feeds the gzip stream 512 bytes at a time.
void BM_TarThroughGzFileStream(benchmark::State& state) {
  const std::string& data = DomaLikeData();
  for (auto _ : state) {
    kladr::GzipFileStream gz(kNullDevice);
    {
      kladr::TarWriter tar(gz);
      tar.AddFile(data, "zelvo/zkladr.update.2010-05-17-00-00-00/source/region_77_doma.csv", 1274054400);
    }
    gz.Finish();
    benchmark::DoNotOptimize(gz.BytesIn());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

// The gzip stream alone, in large writes.
void BM_GzFileStreamLargeWrites(benchmark::State& state) {
  const std::string& data = DomaLikeData();
  const size_t chunk = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    kladr::GzipFileStream gz(kNullDevice);
    for (size_t pos = 0; pos < data.size(); pos += chunk)
      gz.Write(data.data() + pos, std::min(chunk, data.size() - pos));
    gz.Finish();
    benchmark::DoNotOptimize(gz.BytesIn());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

// zlib's own deflate, level 6, window 15, memory level 8; windowBits picks raw
// deflate (-15) or zlib's own gzip wrapper with its CRC-32 (31).
void BM_ZlibDeflate(benchmark::State& state) {
  const std::string& data = DomaLikeData();
  const int windowBits = static_cast<int>(state.range(0));
  std::vector<unsigned char> out(16 * 1024);
  for (auto _ : state) {
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    int rc;
    do {
      zs.next_out = out.data();
      zs.avail_out = static_cast<uInt>(out.size());
      rc = deflate(&zs, Z_FINISH);
      benchmark::DoNotOptimize(out.data());
    } while (rc == Z_OK);
    benchmark::DoNotOptimize(zs.total_out);
    state.counters["ratio"] = static_cast<double>(zs.total_out) / static_cast<double>(data.size());
    deflateEnd(&zs);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

// The stream compresses on a thread of its own: its CPU time is the process's.
BENCHMARK(BM_TarThroughGzFileStream)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GzFileStreamLargeWrites)
    ->Arg(1 << 20)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ZlibDeflate)->Arg(-15)->Arg(31)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
