// ComparePackages in the program itself (so the thread sanitizer sees both
// reading threads): packages whose regions come in a different order, or in
// one package only, are matched all the same; an unreadable one is named.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/error.h"
#include "package/compare/comparison_text.h"
#include "package/compare/package_comparison.h"
#include "package/write/tar_writer.h"
#include "run/run_conversion.h"
#include "tests/support/archive_reader.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/example_release.h"
#include "tests/support/program_run.h"
#include "tests/support/recording_observer.h"
#include "tests/support/run_sandbox.h"

namespace kladr {
namespace {

using test::RunSandbox;
namespace fs = std::filesystem;

const RegionComparison* Find(const PackageComparison& c, const std::string& code) {
  for (const RegionComparison& r : c.regions)
    if (r.code == code) return &r;
  return nullptr;
}

TEST(ComparePackages, MatchesRegionsWhateverTheirOrderInEitherPackage) {
  RunSandbox older, newer;
  ASSERT_NE(older.Run(test::ExampleReleaseWithStreets(50)), RunOutcome::kStopped);
  // Москва г becomes Яуза г and so moves behind Московская обл; ten streets go,
  // five come; region 01 is new.
  test::ReleaseFixture release = test::ExampleReleaseWithStreets(50);
  release.kladr[0].name = "Яуза";
  release.street.erase(release.street.begin() + 10, release.street.begin() + 20);
  for (int i = 0; i < 5; ++i)
    release.street.push_back({"Новая " + std::to_string(i), "ул", "77000000000090" + std::to_string(i) + "00", "", "",
                              "", ""});
  release.kladr.push_back(test::RegionRow("01", "Адыгея", "Респ"));
  release.kladr.push_back({"Майкоп", "г", "0100000100000", "", "", "", "", "0"});
  ASSERT_NE(newer.Run(release), RunOutcome::kStopped);

  const PackageComparison c = ComparePackages(older.PackagePath(), newer.PackagePath());
  EXPECT_EQ(c.oldMoment, c.newMoment);
  ASSERT_EQ(c.regions.size(), 3u);
  EXPECT_EQ(c.regions[0].code, "01");
  const RegionComparison* moscow = Find(c, "77");
  ASSERT_NE(moscow, nullptr);
  EXPECT_EQ(moscow->oldName, "Москва г");
  EXPECT_EQ(moscow->newName, "Яуза г");
  const KindComparison& streets = moscow->kinds[1];
  EXPECT_EQ(streets.oldRecords, 50u);
  EXPECT_EQ(streets.newRecords, 45u);
  EXPECT_EQ(streets.difference.added, 5u);
  EXPECT_EQ(streets.difference.removed, 10u);
  EXPECT_EQ(streets.difference.changed, 0u);
  EXPECT_FALSE(Find(c, "50")->Changed());
  const RegionComparison* added = Find(c, "01");
  EXPECT_TRUE(added->inNewList && !added->inOldList);
  EXPECT_EQ(added->kinds[0].difference.added, 1u);
  EXPECT_TRUE(added->kinds[1].inNew);
  EXPECT_FALSE(added->kinds[2].Held());
}

TEST(ComparePackages, AnUnreadablePackageIsNamedInEveryMessage) {
  RunSandbox sandbox;
  ASSERT_NE(sandbox.Run(test::ExampleRelease()), RunOutcome::kStopped);
  const std::filesystem::path missing = sandbox.root / "missing.tar.gz";
  for (const bool missingFirst : {true, false}) {
    try {
      missingFirst ? ComparePackages(missing, sandbox.PackagePath()) : ComparePackages(sandbox.PackagePath(), missing);
      ADD_FAILURE() << "no error";
    } catch (const KladrError& e) {
      ASSERT_EQ(e.messages().size(), 1u);
      EXPECT_EQ(e.messages()[0], missing.string() + ": файл не найден");
    }
  }
}

// The update moments as the text shows them: before 1970 as dates too, and a
// number no date can show called so.
TEST(ComparisonText, ShowsEveryMomentADateCanShow) {
  struct Case {
    std::optional<int64_t> moment;
    const char* shown;
  };
  const Case cases[] = {
      {std::nullopt, "не указано"},
      {0, "01.01.1970 00:00:00 GMT"},
      {-1, "31.12.1969 23:59:59 GMT"},
      {-2147483648LL, "13.12.1901 20:45:52 GMT"},
      {-315619200, "01.01.1960 00:00:00 GMT"},
      {951782400, "29.02.2000 00:00:00 GMT"},
      {2147483647, "19.01.2038 03:14:07 GMT"},
      {-62135596800LL, "01.01.0001 00:00:00 GMT"},
      {253402300799LL, "31.12.9999 23:59:59 GMT"},
      {-62135596801LL, "неверная дата"},
      {253402300800LL, "неверная дата"},
      {-9223372036854775807LL - 1, "неверная дата"},
      {9223372036854775807LL, "неверная дата"},
  };
  for (const Case& c : cases) {
    PackageComparison comparison;
    comparison.oldMoment = c.moment;
    const std::string text = FormatComparisonText(comparison, {});
    EXPECT_NE(text.find("Старый пакет: обновление от " + std::string(c.shown) + "\n"), std::string::npos) << text;
  }
}

// A package made for a moment before 1970 has its moment read back.
// No package is written for a moment before 2008 any more, but one made
// before (or by hand) is still read: its regions.csv dated 1960.
TEST(ComparePackages, ReadsMomentsBefore1970) {
  RunSandbox sandbox;
  test::ExampleRelease().Write(sandbox.source);
  test::RecordingObserver observer;
  ASSERT_NE(RunConversion(sandbox.request, observer), RunOutcome::kStopped) << observer.log;
  std::vector<test::TarEntry> entries = test::ReadTarGz(sandbox.PackagePath());
  for (test::TarEntry& e : entries) {
    if (!e.name.ends_with("/source/regions.csv")) continue;
    e.data.replace(0, e.data.find('\n'), "-315619200");
    e.header = BuildTarHeader(e.name, static_cast<int64_t>(e.data.size()), 0, '0');
  }
  const fs::path package = sandbox.root / "dated-1960.tar.gz";
  test::WriteBytes(package, test::GzipBytes(test::JoinTar(entries)));
  const PackageComparison c = ComparePackages(package, package);
  EXPECT_EQ(c.oldMoment, std::optional<int64_t>(-315619200));
  EXPECT_EQ(c.newMoment, c.oldMoment);
}

}  // namespace
}  // namespace kladr
