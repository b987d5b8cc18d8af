// The check of a written package before it is published (kladr-pack --verify):
// the gzip and tar container, the wizard's layout and the data files with the
// sizes and counts that regions.csv and log.txt state, read in one pass and
// never unpacked to disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kladr {

struct PackageCheckReport {
  // One line per problem, in the log's language, each naming the entry (its
  // path below the wizard's root folder) or the file: the first
  // kMaxProblemLines of them; `moreProblems` counts the rest.
  static constexpr size_t kMaxProblemLines = 100;
  std::vector<std::string> problems;
  uint64_t moreProblems = 0;
  // The closing line: intact, or how many problems were found.
  std::string summary;
  bool Intact() const { return problems.empty(); }
};

// `path` is the package file; its name must carry the same stamp as the root
// folder inside. `progress` gets the compressed bytes read and the file size.
PackageCheckReport CheckPackage(const std::filesystem::path& path,
                                const std::function<void(uint64_t, uint64_t)>& progress = {});

}  // namespace kladr
