// The grouped export (one pass per table) against the literal per-region
// rescans: the same files with the same bytes in the same order, the same
// sizes, counts and log.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/platform.h"
#include "run/region_export.h"
#include "run/region_list.h"
#include "run/source_check.h"
#include "tests/support/example_release.h"
#include "tests/support/recording_observer.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/literal_region_export.h"
#include "tests/support/release_fixture.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

// Keeps every stored data file in call order with its own copy of the bytes, so two exports can be
// compared file by file.
class CaptureSink : public DataFileSink {
 public:
  void StoreDataFile(const std::string& fileName, std::string_view bytes) override {
    files.emplace_back(fileName, std::string(bytes));
  }
  std::vector<std::pair<std::string, std::string>> files;
};

// A run up to the region list, ready for the export.
struct PreparedRun {
  // Runs the same steps on the folder: the opening test, the content check and the region list,
  // keeping only the actual regions. Two instances built on one folder start from the same state
  // but keep separate observers, sinks and logs.
  explicit PreparedRun(const fs::path& folder) : tables(TablePaths::InFolder(platform::PathToUtf8(folder))) {
    TestTablesOpen(FindTablesInFolder(platform::PathToUtf8(folder)), {platform::PathToUtf8(folder), false});
    CheckTableContents(tables, run);
    regions = BuildRegionList(tables[KladrTableId::kKladr], run).actual;
  }
  RecordingObserver observer;
  CaptureSink sink;
  // Declared after observer and sink so that both exist when run is built from them.
  RunContext run{observer, sink};
  TablePaths tables;
  std::vector<Region> regions;
  SavedCounts saved;
};

// One string per region with its code and four file sizes, so a single vector comparison reports
// every region that differs.
std::vector<std::string> Sizes(const std::vector<Region>& regions) {
  std::vector<std::string> sizes;
  for (const Region& r : regions) {
    sizes.push_back(r.regionCode + ":" + r.kladrFileSize + "/" + r.streetFileSize + "/" + r.domaFileSize + "/" +
                    r.altnamesFileSize);
  }
  return sizes;
}

// ALTNAMES records (visible) that belong to at least one actual region.
int32_t DistinctAltnames(const ReleaseFixture& release, const std::vector<Region>& regions) {
  std::set<std::string> codes;
  for (const Region& r : regions) codes.insert(r.regionCode);
  int32_t count = 0;
  for (const AltnamesRow& a : release.altnames) {
    if (a.deleted) continue;
    const std::string oldCode = a.oldcode.substr(0, std::min<size_t>(2, a.oldcode.size()));
    const std::string newCode = a.newcode.substr(0, std::min<size_t>(2, a.newcode.size()));
    if (codes.count(oldCode) || codes.count(newCode)) ++count;
  }
  return count;
}

// Both exports read the same written folder, which is removed before the checks because each sink
// already holds its own output. Names and bytes are compared in order, along with sizes, both logs
// and the counts. The grouped ALTNAMES count must equal the distinct count, while the literal
// count is only required to be no smaller.
void ExpectSameExport(const ReleaseFixture& release) {
  const fs::path folder = MakeTempDir("kladr-equivalence");
  release.Write(folder);
  PreparedRun grouped(folder);
  PreparedRun literal(folder);
  grouped.saved = ExportRegions(grouped.tables, grouped.regions, grouped.run);
  literal.saved = ExportRegionsByRescans(literal.tables, literal.regions, literal.run);
  fs::remove_all(folder);

  // ASSERT stops here when the counts differ, so the indexed loop below never reads past the
  // shorter list.
  ASSERT_EQ(grouped.sink.files.size(), literal.sink.files.size());
  for (size_t i = 0; i < grouped.sink.files.size(); ++i) {
    EXPECT_EQ(grouped.sink.files[i].first, literal.sink.files[i].first) << i;
    EXPECT_EQ(grouped.sink.files[i].second, literal.sink.files[i].second) << grouped.sink.files[i].first;
  }
  EXPECT_EQ(Sizes(grouped.regions), Sizes(literal.regions));
  EXPECT_EQ(grouped.observer.log, literal.observer.log);
  EXPECT_EQ(grouped.run.log.Text(), literal.run.log.Text());
  const SavedCounts& g = grouped.saved;
  const SavedCounts& l = literal.saved;
  EXPECT_EQ(g.kladr, l.kladr);
  EXPECT_EQ(g.street, l.street);
  EXPECT_EQ(g.doma, l.doma);
  EXPECT_EQ(g.altnames, DistinctAltnames(release, grouped.regions));
  EXPECT_LE(g.altnames, l.altnames);
}

TEST(RegionExportEquivalence, WorkedExample) { ExpectSameExport(ExampleRelease()); }

// Random releases with the awkward cases mixed in: regions sharing a region
// code, a region code made of a Cyrillic letter, codes shorter than two
// characters, deleted records, links between two regions, quoting triggers and
// characters code page 1251 lacks.
ReleaseFixture RandomRelease(unsigned seed) {
  // Seeded on each call, so a given seed rebuilds the same release on every run.
  std::mt19937 random(seed);
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  const std::vector<std::string> prefixes = {"01", "77", "50", "22", "80", "Ж", "7", "", "05"};
  const std::vector<std::string> pieces = {"Ленина", "ул", ";", "\"", "\n", "\r", "═", "√", "■",
                                           "Ёлка",   "a b", "№5", " ",  "x",  "Ъ"};
  auto text = [&] {
    std::string t;
    // Takes zero to three pieces, so empty fields occur as well.
    for (int i = random() % 4; i > 0; --i) t += pick(pieces);
    return t;
  };
  auto digits = [&](int n) {
    std::string d;
    // Only the digits 0, 1 and 2 are used, so zeros are frequent.
    for (int i = 0; i < n; ++i) d += static_cast<char>('0' + random() % 3);  // many zeros
    return d;
  };
  auto code = [&](int length) {
    const std::string prefix = pick(prefixes);
    // The prefix is counted in bytes: "Ж" takes two in UTF-8, so code(13) gives it plus 11 digits.
    // A prefix longer than the requested length is kept whole, so code(1) with "77" gives "77".
    return prefix + digits(std::max(0, length - static_cast<int>(prefix.size())));
  };

  ReleaseFixture r;
  r.kladr.push_back(RegionRow("22", "Алтай", "край"));
  r.kladr.push_back(RegionRow("01", "Адыгея", "Респ"));
  r.kladr.push_back(RegionRow("77", "Москва", "г"));
  r.kladr.push_back(RegionRow("22", "Алтай", "Респ"));  // a second actual record of region 22
  r.kladr.push_back({"Жэ", "обл", "Ж00000000000", "", "", "", "", ""});
  r.kladr.push_back(RegionRow("50", "Московская", "обл"));
  r.kladr.push_back({"Старая", "обл", "5000000000051", "", "", "", "", ""});
  for (int i = 0; i < 150; ++i) {
    // About one row in four gets a random length from 0 to 13 instead of 13, which gives short and
    // empty codes; about one row in ten is marked deleted.
    KladrRow row{text(), text(), code(random() % 4 == 0 ? random() % 14 : 13), digits(6), "", "", "", "0"};
    row.deleted = random() % 10 == 0;
    r.kladr.push_back(row);
  }
  for (int i = 0; i < 300; ++i) {
    // As for KLADR rows, about one in five gets a random code length from 0 to 16 instead of the
    // full 17.
    StreetRow row{text(), text(), code(random() % 5 == 0 ? random() % 17 : 17), digits(6), text(), "", ""};
    row.deleted = random() % 10 == 0;
    r.street.push_back(row);
  }
  for (int i = 0; i < 300; ++i) {
    DomaRow row{text(), text(), "ДОМ", code(random() % 5 == 0 ? random() % 19 : 19), "", "", "", text()};
    row.deleted = random() % 10 == 0;
    r.doma.push_back(row);
  }
  for (int i = 0; i < 120; ++i) {
    // ALTNAMES codes have random lengths from 0 to 18, so many old and new codes are short or
    // point into different regions.
    AltnamesRow row{code(random() % 19), code(random() % 19), digits(1)};
    row.deleted = random() % 10 == 0;
    r.altnames.push_back(row);
  }
  r.socrbase = {{"1", "г", "Город", "103"}};
  return r;
}

TEST(RegionExportEquivalence, RandomReleases) {
  // Twelve seeds; SCOPED_TRACE attaches the seed to every failure reported inside the export
  // comparison.
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ExpectSameExport(RandomRelease(seed));
  }
}

}  // namespace
}  // namespace kladr::test
