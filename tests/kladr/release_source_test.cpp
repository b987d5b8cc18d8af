// ReleaseSource: a folder is taken as it is; an archive's tables land under
// their standard names in a folder that goes with the ReleaseSource, and the
// unpacking reports its progress up to the whole of the tables' bytes, and
// starts only where the tables fit.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/platform.h"
#include "kladr/release_source.h"
#include "kladr/unpack_room.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/release_archive.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

// Opening a folder with an empty progress callback hands back the very same path string and marks
// nothing as unpacked.
TEST(ReleaseSource, AFolderIsTakenAsItIs) {
  // Kept as a string, not a path, so it can be compared directly with what Folder() returns.
  const std::string folder = (fs::path(KLADR_SOURCE_DIR) / "samples" / "release").string();
  ReleaseSource source;
  source.Open(folder, {});
  EXPECT_EQ(source.Folder(), folder);
  EXPECT_FALSE(source.Unpacked());
}

TEST(ReleaseSource, AnArchiveIsUnpackedUnderStandardNamesIntoAFolderThatGoesWithIt) {
  // Without archive support there is nothing to unpack, so the test stops here rather than
  // failing.
  if (!ReleaseSource::ArchivesSupported()) GTEST_SKIP() << "this build reads releases from folders only";
  const fs::path sample = fs::path(KLADR_SOURCE_DIR) / "samples" / "release";
  const fs::path scratch = MakeTempDir("kladr-release-source");
  // The mixed-case name matters: the callback below expects exactly "Base.Zip", so the archive is
  // reported by its file name as given, without its folder.
  const fs::path zip = scratch / "Base.Zip";
  // The members sit under a "base/" prefix, yet the checks below look for each table directly in
  // the unpacked folder.
  ASSERT_TRUE(WriteZip(zip, TableMembers(sample, "base/", true)));
  uint64_t tableBytes = 0;
  // The sum of every sample table's size; both the last done and the last total reported must come
  // to this figure.
  for (const auto& e : fs::directory_iterator(sample)) tableBytes += fs::file_size(e.path());

  // Declared outside the block so that, once the ReleaseSource is destroyed, the folder it
  // unpacked into can still be checked for removal.
  fs::path unpacked;
  {
    ReleaseSource source;
    std::set<std::string> tables;
    uint64_t lastDone = 0, lastTotal = 0;
    // Stays true only while every call's done is no smaller than the call before and no larger
    // than its own total; one bad call keeps it false.
    bool growing = true;
    source.Open(zip.string(), [&](std::string_view archive, std::string_view table, uint64_t done, uint64_t total) {
      EXPECT_EQ(archive, "Base.Zip");
      tables.insert(std::string(table));
      growing = growing && done >= lastDone && done <= total;
      lastDone = done;
      lastTotal = total;
    });
    EXPECT_TRUE(source.Unpacked());
    // Folder() gives UTF-8 text; it is converted to a path before the filesystem comparisons.
    unpacked = platform::PathFromUtf8(source.Folder());
    EXPECT_NE(unpacked, sample);
    for (const auto& e : fs::directory_iterator(sample))
      EXPECT_EQ(ReadBytes(unpacked / e.path().filename()), ReadBytes(e.path())) << e.path().filename();
    // Collects each table name reported at least once; repeated calls for one table collapse in
    // the set.
    EXPECT_EQ(tables, (std::set<std::string>{"ALTNAMES.DBF", "DOMA.DBF", "KLADR.DBF", "SOCRBASE.DBF", "STREET.DBF"}));
    EXPECT_TRUE(growing);
    EXPECT_EQ(lastDone, tableBytes);
    EXPECT_EQ(lastTotal, tableBytes);
#ifndef _WIN32
    // On POSIX the unpacked folder must give group and others no permissions at all.
    EXPECT_EQ(fs::status(unpacked).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
#endif
  }
  // Leaving the block destroyed the ReleaseSource, and its folder must be gone with it.
  EXPECT_FALSE(fs::exists(unpacked));
  fs::remove_all(scratch);
}

// Before anything is unpacked, the tables' declared bytes and a margin of
// 1 MiB must fit into the room the temporary folder's file system has left;
// where the room is unknown, the unpacking goes ahead.
TEST(ReleaseSource, AnArchiveIsUnpackedOnlyWhereItsTablesFit) {
  if (!ReleaseSource::ArchivesSupported()) GTEST_SKIP() << "this build reads releases from folders only";
  const fs::path sample = fs::path(KLADR_SOURCE_DIR) / "samples" / "release";
  const fs::path scratch = MakeTempDir("kladr-release-room");
  const fs::path zip = scratch / "BASE.zip";
  ASSERT_TRUE(WriteZip(zip, TableMembers(sample, "")));
  int64_t need = 0;
  // Signed, so that the cases can add the margin and use -1 for an unknown room.
  for (const auto& e : fs::directory_iterator(sample)) need += static_cast<int64_t>(fs::file_size(e.path()));
  constexpr int64_t kMargin = 1 << 20;
  // One scenario: the free bytes the probe reports, and whether the unpacking should go ahead.
  struct Case {
    const char* what;
    int64_t free;
    bool fits;
  };
  // The boundary is inclusive: with a need of N bytes, N + 1048576 fits, while N + 1048575 and N
  // alone do not; -1 counts as room unknown and goes ahead.
  const Case cases[] = {
      {"one byte short of the tables and the margin", need + kMargin - 1, false},
      {"room for the tables alone", need, false},
      {"no room at all", 0, false},
      {"exactly the tables and the margin", need + kMargin, true},
      {"room unknown", -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path asked;
    // The probe records which folder it was asked about, so the checks below can tie the unpacked
    // or removed folder to that very folder.
    ReleaseSource source([&](const fs::path& folder) {
      asked = folder;
      return c.free;
    });
    bool unpacking = false;
    // Any progress call at all means a table was being unpacked.
    const auto progress = [&](std::string_view, std::string_view, uint64_t, uint64_t) { unpacking = true; };
    if (c.fits) {
      source.Open(zip.string(), progress);
      EXPECT_TRUE(source.Unpacked());
      // The tables land in the same folder whose room was measured.
      EXPECT_EQ(platform::PathFromUtf8(source.Folder()), asked);
      EXPECT_EQ(ReadBytes(asked / "KLADR.DBF"), ReadBytes(sample / "KLADR.DBF"));
      // A case that fits has nothing left to check on the failure path.
      continue;
    }
    try {
      source.Open(zip.string(), progress);
      ADD_FAILURE() << "unpacked into a folder without room";
    } catch (const KladrError& e) {
      // Too little room counts as an input error.
      EXPECT_EQ(e.kind(), ErrorKind::kInput);
      // The need counts the margin too (sizes in МБ: ReadableSize's own test).
      EXPECT_EQ(std::string(e.what()),
                "недостаточно места для распаковки архива BASE.zip во временной папке " + platform::PathToUtf8(asked) +
                    ": нужно " + ReadableSize(static_cast<uint64_t>(need + kMargin), SizeRounding::kUp) +
                    ", свободно " + ReadableSize(static_cast<uint64_t>(c.free), SizeRounding::kDown) +
                    "\r\nосвободите место на этом диске или укажите другую временную папку: " +
                    platform::TemporaryFolderChoice());
    }
    EXPECT_FALSE(unpacking) << "a table was unpacked before the room was known";
    EXPECT_FALSE(source.Unpacked());
    // The probe was called even where the tables did not fit, so a folder was chosen before the
    // check.
    EXPECT_FALSE(asked.empty());
    // That folder must be removed again when the unpacking is refused.
    EXPECT_FALSE(fs::exists(asked)) << "the temporary folder was left";
  }
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace kladr::test
