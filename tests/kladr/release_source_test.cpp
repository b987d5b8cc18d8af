// ReleaseSource: a folder is taken as it is; an archive's tables land under
// their standard names in a folder that goes with the ReleaseSource, and the
// unpacking reports its progress up to the whole of the tables' bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "base/platform.h"
#include "kladr/release_source.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/release_archive.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

TEST(ReleaseSource, AFolderIsTakenAsItIs) {
  const std::string folder = (fs::path(KLADR_SOURCE_DIR) / "samples" / "release").string();
  ReleaseSource source;
  source.Open(folder, {});
  EXPECT_EQ(source.Folder(), folder);
  EXPECT_FALSE(source.Unpacked());
}

TEST(ReleaseSource, AnArchiveIsUnpackedUnderStandardNamesIntoAFolderThatGoesWithIt) {
  if (!ReleaseSource::ArchivesSupported()) GTEST_SKIP() << "this build reads releases from folders only";
  const fs::path sample = fs::path(KLADR_SOURCE_DIR) / "samples" / "release";
  const fs::path scratch = MakeTempDir("kladr-release-source");
  const fs::path zip = scratch / "Base.Zip";
  ASSERT_TRUE(WriteZip(zip, TableMembers(sample, "base/", true)));
  uint64_t tableBytes = 0;
  for (const auto& e : fs::directory_iterator(sample)) tableBytes += fs::file_size(e.path());

  fs::path unpacked;
  {
    ReleaseSource source;
    std::set<std::string> tables;
    uint64_t lastDone = 0, lastTotal = 0;
    bool growing = true;
    source.Open(zip.string(), [&](std::string_view archive, std::string_view table, uint64_t done, uint64_t total) {
      EXPECT_EQ(archive, "Base.Zip");
      tables.insert(std::string(table));
      growing = growing && done >= lastDone && done <= total;
      lastDone = done;
      lastTotal = total;
    });
    EXPECT_TRUE(source.Unpacked());
    unpacked = platform::PathFromUtf8(source.Folder());
    EXPECT_NE(unpacked, sample);
    for (const auto& e : fs::directory_iterator(sample))
      EXPECT_EQ(ReadBytes(unpacked / e.path().filename()), ReadBytes(e.path())) << e.path().filename();
    EXPECT_EQ(tables, (std::set<std::string>{"ALTNAMES.DBF", "DOMA.DBF", "KLADR.DBF", "SOCRBASE.DBF", "STREET.DBF"}));
    EXPECT_TRUE(growing);
    EXPECT_EQ(lastDone, tableBytes);
    EXPECT_EQ(lastTotal, tableBytes);
#ifndef _WIN32
    EXPECT_EQ(fs::status(unpacked).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
#endif
  }
  EXPECT_FALSE(fs::exists(unpacked));
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace kladr::test
