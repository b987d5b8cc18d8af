// A corpus of broken classifier releases, each run whole through the start
// button: the run ends with its own messages (exact where the system defines
// them), leaves no package and no part of one, and leaves every table as it was.
// Releases that are odd but readable complete instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/platform.h"
#include "tests/support/run_sandbox.h"
#include "tests/support/example_release.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/release_fixture.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

// How a bent release must end.
enum class Ending {
  kTableTestError,    // before the package: exactly `expected` is logged
  kTableCheckError,   // after the package opening: the counts `expected`, then the error line
  kRegionCountError,  // the region counts `expected`, then the error line
  kCompleted,         // the package is complete and the control values match
  kCompletedWithMismatch,
};

struct BrokenSource {
  const char* what;
  std::function<void(const fs::path& source)> bend;  // applied to the example release
  Ending ending;
  std::string expected;  // for completed runs: a line the log must hold, if any
  // For completed runs: a look at the package.
  std::function<void(const std::vector<TarEntry>&)> checkPackage = nullptr;
};

// --- ways to bend a table ----------------------------------------------------------

uint16_t U16At(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// Rewrites a table's bytes (as a new file).
void Patch(const fs::path& path, const std::function<void(std::string&)>& change) {
  std::string bytes = ReadBytes(path);
  change(bytes);
  fs::remove(path);
  WriteBytes(path, bytes);
}

std::function<void(const fs::path&)> PatchTable(const char* table, std::function<void(std::string&)> change) {
  return [=](const fs::path& source) { Patch(source / table, change); };
}

std::function<void(const fs::path&)> ReplaceTable(const char* table, std::string bytes) {
  return [=](const fs::path& source) {
    fs::remove(source / table);
    WriteBytes(source / table, bytes);
  };
}

std::function<void(const fs::path&)> WriteRelease(std::function<void(ReleaseFixture&)> change) {
  return [=](const fs::path& source) {
    ReleaseFixture release = ExampleRelease();
    change(release);
    for (const char* table : {"ALTNAMES.DBF", "DOMA.DBF", "KLADR.DBF", "SOCRBASE.DBF", "STREET.DBF"})
      fs::remove(source / table);
    release.Write(source);
  };
}

// Offset of descriptor `index` (from 0).
constexpr size_t Descriptor(size_t index) { return 32 + 32 * index; }

void DeleteEveryRecord(std::string& bytes) {
  const size_t headerLength = U16At(bytes, 8), recordLength = U16At(bytes, 10);
  for (size_t at = headerLength; at + recordLength <= bytes.size(); at += recordLength) bytes[at] = '*';
}

// The table's header and descriptors only, then the end-of-file byte.
void DropEveryRecord(std::string& bytes) {
  bytes.resize(U16At(bytes, 8));
  bytes += '\x1A';
}

// --- expected texts ------------------------------------------------------------------

const char* kCannotOpen = "невозможно открыть файл #FILE_NAME# - возможно, нет доступа к файлу или он имеет "
                          "неправильный формат";

std::string CannotOpen(const std::string& table) {
  std::string text = kCannotOpen;
  text.replace(text.find("#FILE_NAME#"), 11, table);
  return "Ошибка: " + text + "\r\n\r\n";
}

// The example release's counts with one table's line replaced.
std::string CountsWith(const std::string& table, const std::string& count) {
  const std::vector<std::pair<std::string, std::string>> counts = {
      {"ALTNAMES.DBF", "1"}, {"DOMA.DBF", "1"}, {"KLADR.DBF", "4"}, {"SOCRBASE.DBF", "5"}, {"STREET.DBF", "1"}};
  std::string text;
  for (const auto& [name, n] : counts) {
    if (!text.empty()) text += "\r\n";
    text += name + ": " + (name == table ? count : n);
  }
  return text;
}

// The line that follows the counts when a table's header states another number
// of records than its file holds.
std::string HeaderDisagrees(const std::string& table, int header, int file) {
  return "Таблица " + table + ": в заголовке указано " + std::to_string(header) + " записей, в файле " +
         std::to_string(file) + " - файл неполный или повреждён";
}

std::string RegionCounts(int actual, int nonActual, int deleted) {
  return "Найдено актуальных регионов: " + std::to_string(actual) + ", неактуальных регионов: " +
         std::to_string(nonActual) + ", из них " + std::to_string(deleted) + " удалено";
}

constexpr char kPng[] =
    "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1F\x15\xC4\x89\0\0\0\rIDATx\x9C"
    "c\xF8\x0F\0\x01\x01\x01\0\x18\xDD\x8D\xB0\0\0\0\0IEND\xAE\x42\x60\x82";

// A text file long enough for the header length its bytes spell.
std::string TextFile() {
  std::string text;
  while (text.size() < 40000) text += "KLADR 4.0; regions: 77 Москва, 50 Московская обл; see the notes.\n";
  return text;
}

// Descriptor index of the last required field of each table in the fixture's
// layout, and the table's record count in the example release.
struct RequiredFieldCase {
  const char* table;
  size_t descriptor;
  const char* count;
};
constexpr RequiredFieldCase kLastRequiredField[] = {{"ALTNAMES.DBF", 2, "1"},
                                                    {"DOMA.DBF", 7, "1"},
                                                    {"KLADR.DBF", 7, "4"},
                                                    {"SOCRBASE.DBF", 3, "5"},
                                                    {"STREET.DBF", 6, "1"}};

// KLADR.DBF as a FoxPro table whose NAME is a long character field: 272 bytes,
// stated as length 16 with the high byte 1 in the decimal count.
void WriteFoxProKladr(const fs::path& source) {
  DbfTableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 272, 1}, {"SOCR", 'C', 10},  {"CODE", 'C', 13}, {"INDEX", 'C', 6},
                 {"GNINMB", 'C', 4},    {"UNO", 'C', 4},    {"OCATD", 'C', 11}, {"STATUS", 'C', 1}};
  for (KladrRow row : ExampleRelease().kladr) {
    if (row.code == "5000100000000") row.name = std::string(250, 'N') + "-конец";
    spec.records.push_back({{ToCp866(row.name), ToCp866(row.socr), row.code, row.index, row.gninmb, row.uno,
                             row.ocatd, row.status}});
  }
  fs::remove(source / "KLADR.DBF");
  WriteDbf(source / "KLADR.DBF", spec);
}

std::vector<BrokenSource> Corpus() {
  std::vector<BrokenSource> cases = {
      // Refused by the table tests, before any package exists.
      {"empty file", ReplaceTable("KLADR.DBF", ""), Ending::kTableTestError, CannotOpen("KLADR.DBF")},
      {"31 bytes", PatchTable("KLADR.DBF", [](std::string& b) { b.resize(31); }), Ending::kTableTestError,
       CannotOpen("KLADR.DBF")},
      {"version byte not accepted", PatchTable("STREET.DBF", [](std::string& b) { b[0] = 0x07; }),
       Ending::kTableTestError, CannotOpen("STREET.DBF")},
      {"header length past the end of the file",
       PatchTable("DOMA.DBF", [](std::string& b) { PutU16(b, 8, static_cast<uint16_t>(b.size() + 1)); }),
       Ending::kTableTestError, CannotOpen("DOMA.DBF")},
      {"record length 1", PatchTable("KLADR.DBF", [](std::string& b) { PutU16(b, 10, 1); }),
       Ending::kTableTestError, CannotOpen("KLADR.DBF")},
      {"fields running past the record",
       PatchTable("KLADR.DBF", [](std::string& b) { PutU16(b, 10, static_cast<uint16_t>(U16At(b, 10) - 1)); }),
       Ending::kTableTestError, CannotOpen("KLADR.DBF")},
      {"field with an empty name",
       PatchTable("ALTNAMES.DBF", [](std::string& b) { b.replace(Descriptor(1), 11, 11, '\0'); }),
       Ending::kTableTestError, CannotOpen("ALTNAMES.DBF")},
      {"type letter not accepted", PatchTable("SOCRBASE.DBF", [](std::string& b) { b[Descriptor(2) + 11] = 'X'; }),
       Ending::kTableTestError, CannotOpen("SOCRBASE.DBF")},
      {"auto-increment type of level 7 in a level 4 table",
       PatchTable("SOCRBASE.DBF", [](std::string& b) { b[Descriptor(0) + 11] = '+'; }), Ending::kTableTestError,
       CannotOpen("SOCRBASE.DBF")},
      {"descriptors without 0x0D and blanks where the next would be",
       PatchTable("STREET.DBF",
                  [](std::string& b) {
                    const size_t end = U16At(b, 8) - 1;  // the 0x0D
                    b.insert(end, 32, ' ');
                    PutU16(b, 8, static_cast<uint16_t>(U16At(b, 8) + 32));
                  }),
       Ending::kTableTestError, CannotOpen("STREET.DBF")},
      {"long FoxPro character field running past the record",
       PatchTable("KLADR.DBF",
                  [](std::string& b) {
                    b[0] = 0x30;
                    b[Descriptor(0) + 17] = 1;  // NAME: 60 + 256 bytes
                  }),
       Ending::kTableTestError, CannotOpen("KLADR.DBF")},
      {"a PNG picture", ReplaceTable("DOMA.DBF", std::string(kPng, sizeof kPng - 1)), Ending::kTableTestError,
       CannotOpen("DOMA.DBF")},
      {"a text file", ReplaceTable("STREET.DBF", TextFile()), Ending::kTableTestError, CannotOpen("STREET.DBF")},
      {"a folder named KLADR.DBF",
       [](const fs::path& source) {
         fs::remove(source / "KLADR.DBF");
         fs::create_directory(source / "KLADR.DBF");
       },
       Ending::kTableTestError, "Ошибка: не найден файл: KLADR.DBF\r\nтаблицы искали в папке "},

      // Opened, but refused by the table check once the package is open.
      {"header length 0", PatchTable("KLADR.DBF", [](std::string& b) { PutU16(b, 8, 0); }),
       Ending::kTableCheckError,
       CountsWith("KLADR.DBF", "0 (отсутствуют необходимые поля)") + "\r\n\r\n" + HeaderDisagrees("KLADR.DBF", 4, 0)},
      {"record length 0", PatchTable("DOMA.DBF", [](std::string& b) { PutU16(b, 10, 0); }),
       Ending::kTableCheckError,
       CountsWith("DOMA.DBF", "0 (отсутствуют необходимые поля)") + "\r\n\r\n" + HeaderDisagrees("DOMA.DBF", 1, 0)},
      {"record length 65535", PatchTable("STREET.DBF", [](std::string& b) { PutU16(b, 10, 65535); }),
       Ending::kTableCheckError, CountsWith("STREET.DBF", "0") + "\r\n\r\n" + HeaderDisagrees("STREET.DBF", 1, 0)},
      {"an eleven-byte name without NUL in place of STATUS",
       PatchTable("KLADR.DBF", [](std::string& b) { b.replace(Descriptor(7), 11, "STATUS_FLAG"); }),
       Ending::kTableCheckError, CountsWith("KLADR.DBF", "4 (отсутствуют необходимые поля)")},

      // Region counts out of range.
      {"every KLADR record deleted", PatchTable("KLADR.DBF", DeleteEveryRecord), Ending::kRegionCountError,
       RegionCounts(0, 0, 0)},
      {"no region records, only objects below them", WriteRelease([](ReleaseFixture& r) {
         std::erase_if(r.kladr, [](const KladrRow& row) { return row.code.ends_with("00000000000"); });
       }),
       Ending::kRegionCountError, RegionCounts(0, 0, 0)},
      {"201 actual regions", WriteRelease([](ReleaseFixture& r) {
         r.kladr.clear();
         for (int i = 0; i < 201; ++i) {
           char code[3];
           std::snprintf(code, sizeof code, "%02d", i % 100);
           r.kladr.push_back(RegionRow(code, "Регион " + std::to_string(i), "обл"));
         }
       }),
       Ending::kRegionCountError, RegionCounts(201, 0, 0)},
      {"codes cut to two characters",
       PatchTable("KLADR.DBF", [](std::string& b) { b[Descriptor(2) + 16] = 2; }), Ending::kRegionCountError,
       RegionCounts(0, 0, 0)},

      // Odd but readable: the run completes (with a mismatch where the header
      // states another record count than the file holds).
      {"header record count that lies", PatchTable("KLADR.DBF", [](std::string& b) { PutU32(b, 4, 1000000); }),
       Ending::kCompletedWithMismatch, HeaderDisagrees("KLADR.DBF", 1000000, 4)},
      {"descriptors without 0x0D, header ending with them",
       PatchTable("KLADR.DBF", [](std::string& b) { b[U16At(b, 8) - 1] = '\0'; }), Ending::kCompleted, ""},
      {"truncated last record",
       PatchTable("KLADR.DBF", [](std::string& b) { b.resize(b.size() - 1 - U16At(b, 10) / 2); }),
       Ending::kCompletedWithMismatch, HeaderDisagrees("KLADR.DBF", 4, 3),
       [](const std::vector<TarEntry>& entries) {
         // The half record (the district of 50) is not there; the region stays.
         const TarEntry* kladr = FindEntry(entries, std::string(kExampleRoot) + "source/region_50_kladr.csv");
         ASSERT_NE(kladr, nullptr);
         EXPECT_EQ(kladr->data, "");
       }},
      {"every STREET record deleted", PatchTable("STREET.DBF", DeleteEveryRecord), Ending::kCompletedWithMismatch,
       ""},
      {"every SOCRBASE record deleted", PatchTable("SOCRBASE.DBF", DeleteEveryRecord), Ending::kCompleted, "",
       [](const std::vector<TarEntry>& entries) {
         const TarEntry* socrbase = FindEntry(entries, std::string(kExampleRoot) + "source/socrbase.csv");
         ASSERT_NE(socrbase, nullptr);
         EXPECT_EQ(socrbase->data, "");
       }},
      {"control bytes, NUL, separators and quotes in names",
       PatchTable("KLADR.DBF",
                  [](std::string& b) {
                    const size_t record2 = U16At(b, 8) + U16At(b, 10);  // Зеленоград
                    const std::string name("\x01\x1A;\"\xFF\xF0\r\n \0tail", 14);
                    b.replace(record2 + 1, name.size(), name);
                  }),
       Ending::kCompleted, "",
       [](const std::vector<TarEntry>& entries) {
         const TarEntry* kladr = FindEntry(entries, std::string(kExampleRoot) + "source/region_77_kladr.csv");
         ASSERT_NE(kladr, nullptr);
         // Cut at the NUL, quoted for its separator, quote and line breaks;
         // 0xFF and 0xF0 (a non-breaking space and Ё in CP866) converted.
         EXPECT_TRUE(kladr->data.starts_with("\"\x01\x1A;\"\"\xA0\xA8\r\n \";")) << kladr->data;
       }},
      {"long FoxPro character field", WriteFoxProKladr, Ending::kCompleted, "",
       [](const std::vector<TarEntry>& entries) {
         const TarEntry* kladr = FindEntry(entries, std::string(kExampleRoot) + "source/region_50_kladr.csv");
         ASSERT_NE(kladr, nullptr);
         EXPECT_TRUE(kladr->data.starts_with(std::string(250, 'N') + "-\xEA\xEE\xED\xE5\xF6;")) << kladr->data;
       }},
  };

  // Every table without its last required field, and every table without records.
  for (const RequiredFieldCase& c : kLastRequiredField) {
    cases.push_back({"a required field missing",
                     PatchTable(c.table, [c](std::string& b) { b[Descriptor(c.descriptor)] = 'X'; }),
                     Ending::kTableCheckError,
                     CountsWith(c.table, std::string(c.count) + " (отсутствуют необходимые поля)")});
    cases.push_back({"no records", PatchTable(c.table, DropEveryRecord), Ending::kTableCheckError,
                     CountsWith(c.table, "0") + "\r\n\r\n" + HeaderDisagrees(c.table, std::stoi(c.count), 0)});
  }
  return cases;
}

TEST(BrokenSource, EveryCaseEndsWithItsOwnMessagesAndLeavesTheSourceAsItWas) {
  for (const BrokenSource& c : Corpus()) {
    SCOPED_TRACE(c.what);
    RunSandbox sandbox;
    ExampleRelease().Write(sandbox.source);
    c.bend(sandbox.source);
    ASSERT_NO_THROW(sandbox.Run());
    const std::string& log = sandbox.observer.log;
    const std::vector<std::string> messages = sandbox.Messages();
    ASSERT_FALSE(messages.empty());

    switch (c.ending) {
      case Ending::kTableTestError:
        // A missing table's line goes on to name the folder searched.
        EXPECT_EQ(log, c.expected.ends_with(" в папке ")
                           ? c.expected + platform::PathToUtf8(sandbox.source) + "\r\n\r\n"
                           : c.expected);
        ExpectStoppedCleanly(sandbox);
        break;
      case Ending::kTableCheckError:
        EXPECT_TRUE(messages[0].starts_with("Создание мастера с обновлением КЛАДР")) << log;
        EXPECT_EQ(log.substr(messages[0].size() + 4),
                  "Количество записей в таблицах:\r\n\r\n" + c.expected +
                      "\r\n\r\nОшибка: найдены пустые таблицы или в них отстутствуют необходимые поля\r\n\r\n");
        ExpectStoppedCleanly(sandbox);
        break;
      case Ending::kRegionCountError:
        EXPECT_TRUE(log.ends_with(c.expected + "\r\n\r\nОшибка: неправильное количество регионов\r\n\r\n")) << log;
        ExpectStoppedCleanly(sandbox);
        break;
      case Ending::kCompleted:
      case Ending::kCompletedWithMismatch: {
        EXPECT_EQ(sandbox.outcome,
                  c.ending == Ending::kCompleted ? RunOutcome::kCompleted : RunOutcome::kCompletedWithMismatch)
            << log;
        EXPECT_EQ(log.find("Ошибка: "), std::string::npos) << log;
        if (!c.expected.empty()) {
          EXPECT_NE(log.find("\r\n\r\n" + c.expected + "\r\n\r\n"), std::string::npos) << log;
        }
        EXPECT_EQ(sandbox.DestFiles(), (std::vector<std::string>{kExamplePackage}));
        EXPECT_TRUE(sandbox.sourceAfter == sandbox.sourceBefore) << "the source folder changed";
        std::vector<TarEntry> entries;
        ASSERT_NO_THROW(entries = ReadTarGz(sandbox.PackagePath()));
        if (c.checkPackage) c.checkPackage(entries);
        break;
      }
    }
  }
}

TEST(BrokenSource, MissingSourceFolderIsNamedAndNothingIsCreated) {
  RunSandbox sandbox;
  fs::remove(sandbox.source);
  sandbox.Run();
  EXPECT_EQ(sandbox.observer.log, "Ошибка: папка с исходными файлами не найдена\r\nпуть: " +
                                      platform::PathToUtf8(sandbox.source) + "\r\n\r\n");
  ExpectStoppedCleanly(sandbox);
  EXPECT_FALSE(fs::exists(sandbox.source));
}

}  // namespace
}  // namespace kladr::test
