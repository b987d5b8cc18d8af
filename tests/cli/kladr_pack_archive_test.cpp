// kladr-pack --source ARCHIVE: the release straight from its archive gives the
// package and log of its folder; a damaged archive, a table twice or in two
// folders stop the run with their own line; no temporary folder is left after
// any run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kladr/release_source.h"
#include "output/cp1251.h"
#include "tests/support/example_release.h"
#include "tests/support/archive_reader.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/program_run.h"
#include "tests/support/release_archive.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

const char* kPackage = "zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz";
const char* kMoment = "2010-05-17 09:05:00";

// The package's entries that must not differ: names, kinds and bytes; the
// execution time at the end of log.txt left out.
std::vector<std::string> Content(const fs::path& package) {
  const std::string timeLine = Utf8ToWindows1251("Время выполнения: ");
  std::vector<std::string> content;
  for (const TarEntry& e : ReadTarGz(package)) {
    std::string data = e.data;
    if (e.name.ends_with("/source/log.txt")) data = data.substr(0, data.rfind(timeLine));
    content.push_back(e.name + " " + e.typeflag + " " + std::to_string(e.data.size()) + "\n" + data);
  }
  return content;
}

std::string WithoutTimeLine(const std::string& out) { return out.substr(0, out.rfind("Время выполнения: ")); }

class KladrPackArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(KladrPackBinary())) << KladrPackBinary() << " is not built";
    if (!ReleaseSource::ArchivesSupported()) GTEST_SKIP() << "this build reads releases from folders only";
    root = MakeTempDir("kladr-archive");
    temporary = root / "tmp";
    fs::create_directory(temporary);
  }
  void TearDown() override {
    if (!root.empty()) fs::remove_all(root);
  }

  // A fresh empty folder below the test's root.
  fs::path Folder(const std::string& name) {
    const fs::path folder = root / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
  }
  // kladr-pack with its temporary files in the test's own folder, which must
  // be empty again once the program has ended.
  ProgramResult Convert(const fs::path& source, const fs::path& dest, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--source", source.string(), "--dest", dest.string(), "--moment", kMoment};
    args.insert(args.end(), extra.begin(), extra.end());
    ProgramResult r = RunKladrPack(args, root, {"env", "TMPDIR=" + temporary.string()});
    EXPECT_TRUE(fs::is_empty(temporary)) << "a temporary folder was left: " << fs::directory_iterator(temporary)->path();
    fs::remove_all(temporary);
    fs::create_directory(temporary);
    return r;
  }

  fs::path root, temporary;
};

TEST_F(KladrPackArchive, EachArchiveGivesThePackageAndLogOfItsFolder) {
  const bool have7z = HaveProgram("7z");
  const fs::path sample = fs::path(KLADR_SOURCE_DIR) / "samples" / "release";
  const fs::path example = Folder("example");
  ExampleRelease().Write(example);

  struct Form {
    const char* name;
    const char* file;
    std::function<bool(const fs::path& archive, const fs::path& tables)> write;
    bool needs7z;
  };
  const std::vector<Form> forms = {
      {"7z, tables at the top", "BASE.7z", [](auto& a, auto& t) { return Write7z(a, TableMembers(t, "")); }, true},
      {"7z, tables in one folder", "BASE.7z", [](auto& a, auto& t) { return Write7z(a, TableMembers(t, "BASE/")); },
       true},
      {"zip, lower-case names at the top", "base.zip",
       [](auto& a, auto& t) { return WriteZip(a, TableMembers(t, "", true)); }, false},
      {"zip, tables two folders deep", "kladr-2024-05.zip",
       [](auto& a, auto& t) { return WriteZip(a, TableMembers(t, "2024/05/")); }, false},
  };
  for (const fs::path& release : {sample, example}) {
    const fs::path fromFolder = Folder("from-folder");
    const ProgramResult expected = Convert(release, fromFolder);
    ASSERT_TRUE(expected.status == 0 || expected.status == 3) << expected.out;
    const std::vector<std::string> expectedContent = Content(fromFolder / kPackage);
    for (const Form& form : forms) {
      SCOPED_TRACE(std::string(form.name) + " of " + release.string());
      if (form.needs7z && !have7z) continue;  // reported below
      const fs::path archive = Folder("archive") / form.file;
      ASSERT_TRUE(form.write(archive, release));
      const fs::path dest = Folder("from-archive");
      const ProgramResult r = Convert(archive, dest);
      EXPECT_EQ(r.status, expected.status);
      EXPECT_EQ(WithoutTimeLine(r.out), WithoutTimeLine(expected.out));
      ASSERT_TRUE(fs::exists(dest / kPackage)) << r.out;
      EXPECT_EQ(Content(dest / kPackage), expectedContent);
    }
  }
  if (!have7z) GTEST_SKIP() << "7z is not installed (scripts/install-deps.sh --for-tests installs p7zip-full): the 7z forms were not tried";
}

TEST_F(KladrPackArchive, ABrokenArchiveStopsTheRunWithItsOwnLine) {
  const fs::path sample = fs::path(KLADR_SOURCE_DIR) / "samples" / "release";
  std::vector<ArchiveMember> tables = TableMembers(sample, "BASE/");
  const std::string zipError = "Ошибка: архив release.zip ";

  struct Case {
    const char* what;
    std::function<void(const fs::path& archive)> write;
    std::string out;  // the whole output, or its start when it ends in ": "
  };
  std::vector<Case> cases = {
      {"not an archive", [](auto& a) { WriteBytes(a, "KLADR 4.0, but not an archive at all"); },
       "Ошибка: архив release.zip повреждён или не читается: "},
      {"a table's data damaged",
       [&](auto& a) {
         ASSERT_TRUE(WriteZip(a, tables));
         std::string bytes = ReadBytes(a);
         // Inside DOMA.DBF's compressed data: the zip's CRC-32 no longer matches.
         const size_t doma = bytes.find("BASE/DOMA.DBF");
         bytes[doma + 300] = static_cast<char>(bytes[doma + 300] ^ 0x5A);
         WriteBytes(a, bytes);
       },
       "Ошибка: архив release.zip повреждён или не читается: "},
      {"cut short",
       [&](auto& a) {
         ASSERT_TRUE(WriteZip(a, tables));
         const std::string bytes = ReadBytes(a);
         WriteBytes(a, bytes.substr(0, bytes.size() / 2));
       },
       "Ошибка: архив release.zip повреждён или не читается: "},
      {"a table twice, in two cases",
       [&](auto& a) {
         std::vector<ArchiveMember> twice = tables;
         twice.push_back({"BASE/kladr.dbf", tables[2].bytes});
         ASSERT_TRUE(WriteZip(a, twice));
       },
       zipError + "содержит таблицу KLADR.DBF дважды: BASE/KLADR.DBF и BASE/kladr.dbf\n\n"},
      {"a table twice, in two folders",
       [&](auto& a) {
         std::vector<ArchiveMember> twice = tables;
         twice.insert(twice.begin(), {"OLD/STREET.DBF", tables[4].bytes});
         ASSERT_TRUE(WriteZip(a, twice));
       },
       zipError + "содержит таблицу STREET.DBF дважды: OLD/STREET.DBF и BASE/STREET.DBF\n\n"},
      {"tables in two folders",
       [&](auto& a) {
         std::vector<ArchiveMember> split = tables;
         split[4].path = "STREETS/STREET.DBF";
         ASSERT_TRUE(WriteZip(a, split));
       },
       "Ошибка: таблицы в архиве release.zip лежат в разных папках: BASE/ALTNAMES.DBF и STREETS/STREET.DBF\n\n"},
      {"a table missing: the lines of a folder without it",
       [&](auto& a) {
         std::vector<ArchiveMember> four = tables;
         four.erase(four.begin() + 1);
         ASSERT_TRUE(WriteZip(a, four));
       },
       "Ошибка: не найден файл: DOMA.DBF\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path archive = Folder("archive") / "release.zip";
    c.write(archive);
    const fs::path dest = Folder("dest");
    const ProgramResult r = Convert(archive, dest);
    EXPECT_EQ(r.status, 1);
    if (c.out.ends_with(": ")) {
      EXPECT_TRUE(r.out.starts_with(c.out)) << r.out;
      EXPECT_TRUE(r.out.ends_with("\n\n") && r.out.find('\n') == r.out.size() - 2) << r.out;  // one line
    } else {
      EXPECT_EQ(r.out, c.out);
    }
    EXPECT_TRUE(fs::is_empty(dest));
  }
}

TEST_F(KladrPackArchive, AnArjArchiveIsNamedAsOneThisProgramDoesNotRead) {
  if (!HaveProgram("arj")) GTEST_SKIP() << "arj is not installed (scripts/install-deps.sh --for-tests installs it)";
  const fs::path archive = Folder("archive") / "BASE.ARJ";
  ASSERT_TRUE(WriteArj(archive, TableMembers(fs::path(KLADR_SOURCE_DIR) / "samples" / "release", "")));
  const fs::path dest = Folder("dest");
  const ProgramResult r = Convert(archive, dest);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "Ошибка: архив BASE.ARJ сжат в формате ARJ, который программа не читает: распакуйте его и укажите папку "
            "с таблицами\n\n");
  EXPECT_TRUE(fs::is_empty(dest));
}

TEST_F(KladrPackArchive, NoTemporaryFolderIsLeftHoweverTheRunEnds) {
  // Convert() checks the temporary folder after every run.
  const fs::path tables = Folder("tables");
  ExampleRelease().Write(tables);
  const fs::path archive = Folder("archive") / "release.zip";
  ASSERT_TRUE(WriteZip(archive, TableMembers(tables, "")));
  const fs::path dest = Folder("dest");

  EXPECT_EQ(Convert(archive, dest).status, 0);                  // complete
  EXPECT_EQ(Convert(archive, dest).status, 1);                  // declined: the package exists
  EXPECT_EQ(Convert(archive, Folder("missing") / "x").status, 1);  // destination missing

  ReleaseFixture empty = ExampleRelease();
  empty.kladr.clear();
  empty.Write(tables);
  ASSERT_TRUE(WriteZip(archive, TableMembers(tables, "")));
  const ProgramResult stopped = Convert(archive, dest, {"--overwrite"});  // stopped after the package opened
  EXPECT_EQ(stopped.status, 1);
  EXPECT_TRUE(stopped.out.ends_with("Ошибка: найдены пустые таблицы или в них отстутствуют необходимые поля\n\n"));
}

}  // namespace
}  // namespace kladr::test
