// The package check on arbitrary packages: it reports, never crashes, reads
// nothing outside its buffers and always ends with a summary. The first byte
// chooses how the rest is used: odd, as the package file itself (damage of
// the gzip layer); even, as the tar stream inside a well-formed gzip member
// (damage of the tar blocks, the layout and the data files).
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "package/check/package_check.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// One package file per fuzzing process, rewritten for every input; its name
// carries the stamp of the seed packages.
const fs::path& PackagePath() {
  static const fs::path path = [] {
    const fs::path dir = fs::temp_directory_path() / ("kladr-package-fuzz-" + std::to_string(getpid()));
    fs::create_directories(dir);
    static const fs::path removeAtExit = dir;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(removeAtExit, ec);
    });
    return dir / "zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz";
  }();
  return path;
}

std::string Gzip(const uint8_t* data, size_t size) {
  z_stream zs{};
  if (deflateInit2(&zs, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) Fail("deflateInit2");
  std::string out(deflateBound(&zs, static_cast<uLong>(size)) + 32, '\0');
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = static_cast<uInt>(size);
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  if (deflate(&zs, Z_FINISH) != Z_STREAM_END) Fail("deflate");
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string file = (data[0] & 1) ? std::string(reinterpret_cast<const char*>(data + 1), size - 1)
                                          : Gzip(data + 1, size - 1);
  {
    std::ofstream out(PackagePath(), std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    if (!out) Fail("cannot write the package file");
  }
  const kladr::PackageCheckReport report = kladr::CheckPackage(PackagePath());
  if (report.summary.empty()) Fail("no summary line");
  for (const std::string& problem : report.problems)
    if (problem.empty() || problem.find('\n') != std::string::npos) Fail("a problem that is not one line");
  return 0;
}
