// kladr-pack --source ARCHIVE: the release straight from its archive gives the
// package and log of its folder; a damaged archive, a table twice or in two
// folders stop the run with their own line; no temporary folder is left after
// any run.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <regex>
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

// Characters (code points) of a UTF-8 text.
[[maybe_unused]] size_t CharacterCount(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(),
                                           [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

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
      // Names the archive keeps in UTF-16 (7z) or flags as UTF-8 (zip).
      {"7z named in Cyrillic, tables in a folder named so", "Выпуск КЛАДР.7z",
       [](auto& a, auto& t) { return Write7z(a, TableMembers(t, "КЛАДР 2024-05/")); }, true},
      {"zip, tables in a folder named in Cyrillic", "base.zip",
       [](auto& a, auto& t) { return WriteZip(a, TableMembers(t, "Выпуск/")); }, false},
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

#ifndef _WIN32
TEST_F(KladrPackArchive, TheTerminalProgressKeepsItsFiguresInPlaceAndTheTableInView) {
  const fs::path sample = fs::path(KLADR_SOURCE_DIR) / "samples" / "release";
  const fs::path archive = Folder("archive") / "kladr-release-from-a-mirror-with-a-long-name-2024-05-07.zip";
  ASSERT_TRUE(WriteZip(archive, TableMembers(sample, "BASE/")));
  const fs::path dest = Folder("dest");
  constexpr size_t kColumns = 60;
  const ProgramResult r =
      RunKladrPackOnTerminal({"--source", archive.string(), "--dest", dest.string(), "--moment", kMoment}, kColumns,
                             {"env", "TMPDIR=" + temporary.string()});
  ASSERT_EQ(r.status, 0) << r.out;
  // Each drawing of the progress line: the figures (whole run, current step)
  // at fixed widths, then the action, within the terminal's width.
  const std::regex drawing(R"(\[([ \d]{3})%\] \[[ \d]{3}%\] (.+))");
  std::vector<int> overall, overallWhileUnpacking;
  size_t drawings = 0;
  for (size_t at = 0; (at = r.out.find("\r\033[K[", at)) != std::string::npos;) {
    at += 4;
    const std::string line = r.out.substr(at, r.out.find_first_of("\r\n", at) - at);
    ++drawings;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, drawing)) << line;
    EXPECT_LE(CharacterCount(line), kColumns - 1) << line;
    overall.push_back(std::stoi(m[1]));
    const std::string action = m[2];
    if (!action.starts_with("Распаковка")) continue;
    // The middle of the archive's long name goes; the table stays in view.
    EXPECT_NE(action.find("…"), std::string::npos) << line;
    EXPECT_TRUE(std::regex_search(action, std::regex(R"(": [A-Z]+\.DBF$)"))) << line;
    overallWhileUnpacking.push_back(overall.back());
  }
  EXPECT_GT(drawings, overallWhileUnpacking.size());
  // Unpacking is the first quarter of the whole run: its figure grows in
  // steps to 25 %, and the conversion goes on from there, never back.
  ASSERT_GT(overallWhileUnpacking.size(), 1u) << r.out;
  EXPECT_LT(overallWhileUnpacking.front(), 25) << r.out;
  EXPECT_EQ(overallWhileUnpacking.back(), 25) << r.out;
  EXPECT_TRUE(std::is_sorted(overall.begin(), overall.end())) << r.out;
  EXPECT_EQ(overall.back(), 100) << r.out;
}
#endif

TEST_F(KladrPackArchive, ABrokenArchiveStopsTheRunWithItsOwnLine) {
  const fs::path sample = fs::path(KLADR_SOURCE_DIR) / "samples" / "release";
  std::vector<ArchiveMember> tables = TableMembers(sample, "BASE/");
  const std::string zipError = "Ошибка: архив release.zip ";
  const std::string archivePath = (root / "archive" / "release.zip").string();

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
       "Ошибка: не найден файл: DOMA.DBF\nтаблицы искали в архиве " + archivePath + "\n\n"},
      {"another product's tables: not a KLADR release, named with the tables it holds",
       [&](auto& a) {
         ASSERT_TRUE(WriteZip(a, {{"FIAS/ADDROB01.DBF", tables[2].bytes},
                                  {"FIAS/readme.txt", "not a table"},
                                  {"FIAS/house01.dbf", tables[1].bytes}}));
       },
       "Ошибка: не найден файл: ALTNAMES.DBF\n\nОшибка: не найден файл: DOMA.DBF\n\n"
       "Ошибка: не найден файл: KLADR.DBF\n\nОшибка: не найден файл: SOCRBASE.DBF\n\n"
       "Ошибка: не найден файл: STREET.DBF\nтаблицы искали в архиве " + archivePath + "\n\n"
       "Ошибка: это не выпуск КЛАДР 4.0: в архиве лежат другие таблицы: ADDROB01.DBF, house01.dbf\n\n"},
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

// A zip of stored (uncompressed) members whose headers say what the test
// wants: the size a member declares, no size at all, a size that needs zip64.
struct ZipMember {
  std::string path;
  std::string bytes;
  enum class Declares { kItsSize, kSize, kNoSize } declares = Declares::kItsSize;
  uint64_t size = 0;  // for kSize
};

// `bytes` little-endian bytes of `value`; those beyond its eight are zero.
void PutLe(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(i < 8 ? (value >> (8 * i)) & 0xFF : 0);
}

// Without any member of kNoSize the zip is complete (central directory and
// all); with one, it is a stream of local headers only, as a zip written to a
// pipe, whose sizes follow each member's data.
std::string StoredZip(const std::vector<ZipMember>& members) {
  const bool streamed = std::any_of(members.begin(), members.end(),
                                    [](const ZipMember& m) { return m.declares == ZipMember::Declares::kNoSize; });
  std::string zip, central;
  for (const ZipMember& m : members) {
    const uint64_t size = m.declares == ZipMember::Declares::kSize ? m.size : m.bytes.size();
    const bool zip64 = size > 0xFFFFFFFFu;
    const bool noSize = m.declares == ZipMember::Declares::kNoSize;
    const auto crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(m.bytes.data()),
                                                 static_cast<uInt>(m.bytes.size())));
    std::string extra;
    if (zip64) {
      PutLe(extra, 0x0001, 2);
      PutLe(extra, 8, 2);
      PutLe(extra, size, 8);
    }
    // The fields local and central headers share, from "version needed" on.
    std::string common;
    PutLe(common, zip64 ? 45 : 20, 2);
    PutLe(common, noSize ? 0x0008 : 0, 2);  // bit 3: sizes after the data
    PutLe(common, 0, 2);                    // stored
    PutLe(common, 0, 4);                    // time and date
    PutLe(common, noSize ? 0 : crc, 4);
    PutLe(common, noSize ? 0 : m.bytes.size(), 4);
    PutLe(common, noSize ? 0 : (zip64 ? 0xFFFFFFFFu : size), 4);
    PutLe(common, m.path.size(), 2);
    PutLe(common, extra.size(), 2);

    const size_t offset = zip.size();
    PutLe(zip, 0x04034b50, 4);
    zip += common + m.path + extra + m.bytes;
    if (noSize) {
      PutLe(zip, 0x08074b50, 4);
      PutLe(zip, crc, 4);
      PutLe(zip, m.bytes.size(), 4);
      PutLe(zip, m.bytes.size(), 4);
    }
    PutLe(central, 0x02014b50, 4);
    PutLe(central, 20, 2);  // made by
    central += common;
    PutLe(central, 0, 2 + 2 + 2 + 4);  // comment length, disk, internal and external attributes
    PutLe(central, offset, 4);
    central += m.path + extra;
  }
  if (streamed) return zip;
  const size_t centralOffset = zip.size();
  zip += central;
  PutLe(zip, 0x06054b50, 4);
  PutLe(zip, 0, 4);
  PutLe(zip, members.size(), 2);
  PutLe(zip, members.size(), 2);
  PutLe(zip, central.size(), 4);
  PutLe(zip, centralOffset, 4);
  PutLe(zip, 0, 2);
  return zip;
}

// An archive is held to the sizes it declares: an entry that yields more stops
// the run once the declared bytes are written; an entry without a size or with
// one no table can have is refused before anything is unpacked.
TEST_F(KladrPackArchive, AMissingTableIsReportedBeforeTheOverwriteQuestion) {
  const fs::path sample = fs::path(KLADR_SOURCE_DIR) / "samples" / "release";
  std::vector<ArchiveMember> four = TableMembers(sample, "BASE/");
  four.pop_back();  // STREET.DBF
  const fs::path archive = Folder("archive") / "BASE.zip";
  ASSERT_TRUE(WriteZip(archive, four));
  const fs::path dest = Folder("dest");
  WriteBytes(dest / kPackage, "last month's package");
  for (const bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite);
    const ProgramResult r = Convert(archive, dest, overwrite ? std::vector<std::string>{"--overwrite"}
                                                             : std::vector<std::string>{});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Ошибка: не найден файл: STREET.DBF\nтаблицы искали в архиве " + archive.string() + "\n\n");
    EXPECT_EQ(ReadBytes(dest / kPackage), "last month's package");
  }
}

TEST_F(KladrPackArchive, AnArchiveThatLiesAboutATablesSizeIsRefused) {
  const fs::path sample = fs::path(KLADR_SOURCE_DIR) / "samples" / "release";
  using Declares = ZipMember::Declares;
  struct Case {
    const char* what;
    Declares declares;
    uint64_t size;
    int status;
    std::string out;  // the whole output, or its end when the run completes
  };
  const Case cases[] = {
      {"the true sizes", Declares::kItsSize, 0, 0, "Все действия выполнены.\n\n"},
      {"declared smaller", Declares::kSize, 100, 1,
       "Ошибка: архив release.zip повреждён: таблица KLADR.DBF в нём длиннее указанных 100 байт\n\n"},
      {"declared empty", Declares::kSize, 0, 1,
       "Ошибка: архив release.zip повреждён: таблица KLADR.DBF в нём длиннее указанных 0 байт\n\n"},
      // Each read stays below the declared size; only their sum exceeds it.
      {"declared a few MiB", Declares::kSize, 2u << 20, 1,
       "Ошибка: архив release.zip повреждён: таблица KLADR.DBF в нём длиннее указанных 2097152 байт\n\n"},
      {"no size", Declares::kNoSize, 0, 1,
       "Ошибка: архив release.zip не указывает размер таблицы KLADR.DBF: такой архив программа не распаковывает\n\n"},
      {"huge", Declares::kSize, (uint64_t{4} << 30) + 1, 1,
       "Ошибка: архив release.zip указывает для таблицы KLADR.DBF размер 4294967297 байт, а таблица КЛАДР не "
       "бывает больше 4 ГиБ\n\n"},
      {"the largest zip64 size", Declares::kSize, uint64_t{1} << 62, 1,
       "Ошибка: архив release.zip указывает для таблицы KLADR.DBF размер 4611686018427387904 байт, а таблица "
       "КЛАДР не бывает больше 4 ГиБ\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ZipMember> members;
    for (const ArchiveMember& table : TableMembers(sample, "BASE/")) members.push_back({table.path, table.bytes});
    members[2].declares = c.declares;
    members[2].size = c.size;
    // Longer than one read of the unpacker, as a table is: libarchive itself
    // notices a wrong size only at the entry's end.
    if (c.status != 0) members[2].bytes.append(3u << 20, '\x1A');
    const fs::path archive = Folder("archive") / "release.zip";
    WriteBytes(archive, StoredZip(members));
    const fs::path dest = Folder("dest");
    const ProgramResult r = Convert(archive, dest);  // checks that no temporary folder is left
    EXPECT_EQ(r.status, c.status) << r.out;
    if (c.status == 0) {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
      EXPECT_TRUE(fs::exists(dest / kPackage));
    } else {
      EXPECT_EQ(r.out, c.out);
      EXPECT_TRUE(fs::is_empty(dest));
    }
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
