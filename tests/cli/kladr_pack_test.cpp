// The kladr-pack command as a user runs it: the built binary, its output and
// its exit status.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "base/platform.h"
#include "output/cp1251.h"
#include "tests/support/example_release.h"
#include "tests/support/archive_reader.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/program_run.h"
#include "tests/support/release_archive.h"
#include "tests/support/text_lines.h"

#ifdef _WIN32
#include "package/check/package_check.h"
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef ReplaceFile
#endif

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

// The package name that a run with kMoment produces; its stamp is that moment written as
// yyyy-mm-dd-hh-nn-ss.
const char* kPackage = "zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz";
const char* kMoment = "2010-05-17 09:05:00";

// Each test gets a fresh temporary root with empty source and dest folders and removes it
// afterwards, so no run sees another test's package or tables.
class KladrPack : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(binary)) << binary << " is not built";
    root = MakeTempDir("kladr-cli");
    source = root / "source";
    dest = root / "dest";
    fs::create_directory(source);
    fs::create_directory(dest);
  }
  void TearDown() override { fs::remove_all(root); }

  // Every run goes through `launcher`, so a test that sets it (an environment, a timeout) changes
  // every later Run and Convert in that test.
  ProgramResult Run(const std::vector<std::string>& args) { return RunKladrPack(args, root, launcher); }
  // Convert always passes --moment, so an extra "--moment" makes it given twice and ends as a
  // usage mistake with status 2.
  ProgramResult Convert(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--source", source.string(), "--dest", dest.string(), "--moment", kMoment};
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(args);
  }
  std::vector<std::string> DestFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dest)) names.push_back(e.path().filename().string());
    return names;
  }

  const fs::path binary = KladrPackBinary();
  fs::path root, source, dest;
  // Empty by default: the binary is started directly.
  std::vector<std::string> launcher;  // e.g. environment settings, on POSIX systems
};

TEST_F(KladrPack, HelpExplainsTheOptionsAndExitStatus) {
  const ProgramResult r = Run({"--help"});
  EXPECT_EQ(r.status, 0);
  // "  3  " checks that the exit-status list names status 3 on a line of its own.
  for (const char* word : {"--source", "--dest", "--moment", "--overwrite", "GMT", "Exit status", "  3  "})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
  // The options' texts start in one column, their continuation lines too.
  const std::vector<std::string> lines = Lines(r.out);
  const auto options = std::find(lines.begin(), lines.end(), "Options:");
  ASSERT_NE(options, lines.end());
  size_t column = 0, optionLines = 0;
  for (auto line = options + 1; line != lines.end() && !line->empty(); ++line) {
    // For an option line ("  --source DIR   text") the search starts at the first double space
    // after the option, so it skips the option and its value and lands on the text. A continuation
    // line starts from column 0, so its indentation must reach the same column.
    const size_t text = line->find_first_not_of(' ', line->starts_with("  -") ? line->find("  ", 2) : 0);
    ASSERT_NE(text, std::string::npos) << *line;
    // The first line fixes the column and every later line must match it.
    if (column == 0) column = text;
    EXPECT_EQ(text, column) << *line;
    optionLines += line->starts_with("  -");
  }
  // Counts only lines that begin with "  -", one per option, not their continuation lines.
  EXPECT_EQ(optionLines, 10u);
  // Three examples: a folder, an archive, a package check.
  std::vector<std::string> examples;
  for (const std::string& line : lines)
    if (line.starts_with("  kladr-pack ")) examples.push_back(line);
  ASSERT_EQ(examples.size(), 3u) << r.out;
  // The examples are taken in the order printed: the second must use a .7z archive, the third the
  // package check.
  EXPECT_NE(examples[1].find(".7z"), std::string::npos);
  EXPECT_NE(examples[2].find("--verify"), std::string::npos);
}

TEST_F(KladrPack, UsageMistakesAreAnsweredWithWhatToType) {
  const std::string s = source.string(), d = dest.string();
  const struct {
    std::vector<std::string> args;
    std::string err;  // a part of standard error
  } cases[] = {
      {{}, "Usage: kladr-pack --source SOURCE --dest DIR"},
      {{}, "  kladr-pack --verify "},
      {{"--sourse", s, "--dest", d}, "unknown argument: --sourse (did you mean --source?)"},
      {{"--source", s, "--Dest", d}, "unknown argument: --Dest (did you mean --dest?)"},
      {{"--source", s, "--dest", d, "--overwite"}, "(did you mean --overwrite?)"},
      {{"--source", s, "--dest", d, "--momnet=2010-05-17"}, "(did you mean --moment?)"},
      {{"--verfy", "p.tar.gz"}, "(did you mean --verify?)"},
      {{"--source", s, "--dest", d, "--zzzzzz"}, "unknown argument: --zzzzzz\n"},
      {{s, d}, "unknown argument: " + s + " (a value follows its option"},
      {{"--source", s, "--dest", d, "--moment", "2010-05-17T09:05:00+03:00"},
       "\"YYYY-MM-DD HH:MM:SS\", \"YYYY-MM-DD\" (00:00:00), \"YYYY-MM-DDTHH:MM:SS\" with an optional \"Z\", "
       "\"DD.MM.YYYY HH:MM:SS\" or \"DD.MM.YYYY\", not \"2010-05-17T09:05:00+03:00\""},
  };
  // A usage mistake must answer on standard error with status 2 and print nothing on standard
  // output, where the log would go.
  for (const auto& c : cases) {
    const ProgramResult r = Run(c.args);
    EXPECT_EQ(r.status, 2) << testing::PrintToString(c.args);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// The timestamps show that every form is read as GMT: 1715072703 − 1715040000 = 32703 = 9·3600 +
// 5·60 + 3, so the date-only forms mean midnight and the rest mean 09:05:03.
TEST_F(KladrPack, TheMomentIsReadInEveryAcceptedFormAsGmt) {
  ExampleRelease().Write(source);
  const struct {
    const char* moment;
    const char* package;
    const char* timestamp;
  } cases[] = {
      {"2024-05-07 09:05:03", "2024-05-07-09-05-03", "1715072703"},
      {"2024-05-07", "2024-05-07-00-00-00", "1715040000"},
      {"2024-05-07T09:05:03", "2024-05-07-09-05-03", "1715072703"},
      {"2024-05-07T09:05:03Z", "2024-05-07-09-05-03", "1715072703"},
      {"07.05.2024 09:05:03", "2024-05-07-09-05-03", "1715072703"},
      {"07.05.2024", "2024-05-07-00-00-00", "1715040000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moment);
    // Each form names the package after the same release, so dest is emptied first or the second
    // run would meet the first one's package.
    fs::remove_all(dest);
    fs::create_directory(dest);
    const ProgramResult r = Run({"--source", source.string(), "--dest", dest.string(), "--moment", c.moment});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(DestFiles(), (std::vector<std::string>{std::string("zelvo-zkladr.update.") + c.package + ".tar.gz"}));
    EXPECT_NE(r.out.find(std::string("(timestamp: ") + c.timestamp + ")"), std::string::npos) << r.out;
  }
}

TEST_F(KladrPack, WrongUsageExitsWith2AndWritesNothing) {
  ExampleRelease().Write(source);
  const std::string s = source.string(), d = dest.string();
  // Missing options, a missing value, an unknown or repeated option, a value on --overwrite, and
  // moments that are impossible days, 24 hours, 60 minutes or seconds, missing seconds, a
  // one-digit hour or an offset.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--source", s},
      {"--dest", d},
      {"--source", s, "--dest"},
      {"--source", s, "--dest", d, "--bogus"},
      {"--source", s, "--source", s, "--dest", d},
      {"--source", s, "--dest", d, "--moment", "2010-02-30 00:00:00"},
      {"--source", s, "--dest", d, "--moment", "2010-05-17T09:05:00+03:00"},
      {"--source", s, "--dest", d, "--moment", "17.05.2010 9:05:00"},
      {"--source", s, "--dest", d, "--moment", "2010-05-17 09:05"},
      {"--source", s, "--dest", d, "--moment", "31.04.2010"},
      {"--source", s, "--dest", d, "--moment", "2010-05-17 24:00:00"},
      {"--source", s, "--dest", d, "--moment", "2010-05-17 09:60:00"},
      {"--source", s, "--dest", d, "--moment", "2010-05-17 09:05:60"},
      {"--source", s, "--dest", d, "--overwrite=yes"},
  };
  for (const auto& args : cases) {
    const ProgramResult r = Run(args);
    EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
    EXPECT_NE(r.err.find("kladr-pack --help"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Checked once after all cases, since no rejected call may create a package or part file.
  EXPECT_TRUE(DestFiles().empty());
}

TEST_F(KladrPack, PrintsTheLogAsItIsStoredAndExits0) {
  ExampleRelease().Write(source);
  const ProgramResult r = Convert();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // No terminal: no progress, only the outcome.
  EXPECT_EQ(r.err, "kladr-pack: package complete: " + (dest / kPackage).string() + "\n");
  EXPECT_EQ(DestFiles(), (std::vector<std::string>{kPackage}));
  const std::vector<TarEntry> entries = ReadTarGz(dest / kPackage);
  const TarEntry* log = FindEntry(entries, "zelvo/zkladr.update.2010-05-17-09-05-00/source/log.txt");
  ASSERT_NE(log, nullptr);
  std::string crlf;
  // The stored log uses CRLF line ends and Windows-1251, so the printed text is converted the same
  // way before the two are compared byte for byte.
  for (const char c : r.out) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(Utf8ToWindows1251(crlf), log->data);
  EXPECT_NE(r.out.find("Все действия выполнены.\n\nВремя выполнения: "), std::string::npos) << r.out;
}

// The blocks share the fixture's folders and run in order, each starting from what the one before
// left.
TEST_F(KladrPack, ExitStatusTellsHowTheRunEnded) {
  {
    ReleaseFixture release = ExampleRelease();
    // A street marked deleted makes a control value differ: the run completes with warnings and
    // status 3, and still writes the package.
    release.street.push_back({"Снесенная", "ул", "77000000000123500", "", "", "", "", true});
    release.Write(source);
    const ProgramResult r = Convert();
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_NE(r.out.find("Выполнено, но с предупреждениями"), std::string::npos);
    EXPECT_EQ(DestFiles(), (std::vector<std::string>{kPackage}));
  }
  {
    // With no source folder the run stops at once, so the whole output is that single error.
    fs::remove_all(source);
    const ProgramResult r = Convert();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Ошибка: папка с исходными файлами не найдена\nпуть: " + source.string() + "\n\n");
  }
  {
    fs::create_directory(source);
    ReleaseFixture release = ExampleRelease();
    release.kladr.clear();
    release.Write(source);
    // The package from the first block is removed; otherwise this run would stop at the
    // existing-package question instead of at the empty table.
    fs::remove(dest / kPackage);
    const ProgramResult r = Convert();
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.ends_with("Ошибка: найдены пустые таблицы или в них отстутствуют необходимые поля\n\n"));
    // An empty KLADR table stops the run before any package is stored.
    EXPECT_TRUE(DestFiles().empty());
  }
  {
    const ProgramResult r = Convert({"--moment", "2038-01-19 03:14:08"});
    EXPECT_EQ(r.status, 2);  // --moment given twice
  }
}

// A table cut short by an interrupted copy (or grown behind its header's
// back) converts what it holds, but the run must not end green: the counts
// come from the file, so only its header can tell that records are missing.
TEST_F(KladrPack, ATableThatDisagreesWithItsHeaderEndsAsAMismatch) {
  struct Change {
    const char* table;
    int64_t keptRecords;  // records left in the file; its header keeps the full count
  };
  struct Case {
    std::vector<Change> changes;
    std::vector<std::string> expectedLines;
  };
  const Case cases[] = {
      {{{"ALTNAMES.DBF", 2}}, {"Таблица ALTNAMES.DBF: в заголовке указано 4 записей, в файле 2 - файл неполный или повреждён"}},
      {{{"DOMA.DBF", 1}}, {"Таблица DOMA.DBF: в заголовке указано 4 записей, в файле 1 - файл неполный или повреждён"}},
      {{{"KLADR.DBF", 5}}, {"Таблица KLADR.DBF: в заголовке указано 7 записей, в файле 5 - файл неполный или повреждён"}},
      {{{"STREET.DBF", 3}}, {"Таблица STREET.DBF: в заголовке указано 6 записей, в файле 3 - файл неполный или повреждён"}},
      // Two tables: one line each, in the tables' order; a file longer than its header counts too.
      {{{"STREET.DBF", 2}, {"DOMA.DBF", 6}},
       {"Таблица DOMA.DBF: в заголовке указано 4 записей, в файле 6 - файл неполный или повреждён",
        "Таблица STREET.DBF: в заголовке указано 6 записей, в файле 2 - файл неполный или повреждён"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changes.front().table);
    fs::remove_all(dest);
    fs::create_directory(dest);
    ReleaseFixture release = ExampleReleaseWithStreets(6);
    // Three more rows in KLADR, DOMA and ALTNAMES give the headers the full counts the expected
    // lines name (7, 4 and 4).
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i + 2);
      release.kladr.push_back({"Район " + n, "р-н", "5000" + n + "00000000", "", "", "", "", "0"});
      release.doma.push_back({n, "", "ДОМ", "500010000000000010" + n, "", "", "", ""});
      release.altnames.push_back({"5000100000000000" + n, "5000100000100000" + n, "5"});
    }
    release.Write(source);
    for (const Change& change : c.changes) {
      const fs::path table = source / change.table;
      std::string bytes = ReadBytes(table);
      // In a DBF file, bytes 8–9 hold the header length and bytes 10–11 the record length, both
      // little-endian; the record count in the header is left as it was.
      const size_t headerLength = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
      const size_t recordLength = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
      // Whole records only: a trailing byte past the last record is dropped by the integer
      // division.
      const size_t records = (bytes.size() - headerLength) / recordLength;
      // Fewer records than the file holds: the file is cut; otherwise it grows. For example, DOMA
      // with 4 records kept at 6 gets two copies of its last record.
      if (change.keptRecords < static_cast<int64_t>(records)) {
        // Cut in the middle of the next record, as a broken copy would.
        bytes.resize(headerLength + change.keptRecords * recordLength + recordLength / 2);
      } else {
        // Trims whatever follows the last whole record, so the copies follow it directly.
        bytes.resize(headerLength + records * recordLength);
        for (size_t i = records; i < static_cast<size_t>(change.keptRecords); ++i)
          bytes += bytes.substr(headerLength + (records - 1) * recordLength, recordLength);
      }
      WriteBytes(table, bytes);
    }

    const ProgramResult r = Convert();
    EXPECT_EQ(r.status, 3) << r.out;
    const std::vector<std::string> lines = Lines(r.out);
    // The STREET count comes from the file: the kept number when STREET itself was cut, else 6.
    // The two-table case lists STREET first, so it counts 2.
    const auto counts = std::find(lines.begin(), lines.end(), "STREET.DBF: " + std::to_string(
        c.changes.front().table == std::string("STREET.DBF") ? c.changes.front().keptRecords : 6));
    ASSERT_NE(counts, lines.end()) << r.out;
    std::vector<std::string> after;  // the messages right after the record counts
    // Skips the count line and the line after it; each expected message is followed by an empty
    // line, so twice as many lines are taken.
    for (auto line = counts + 2; line < lines.end() && after.size() < c.expectedLines.size() * 2; ++line)
      after.push_back(*line);
    std::vector<std::string> expected;
    for (const std::string& line : c.expectedLines) expected.insert(expected.end(), {line, ""});
    EXPECT_EQ(after, expected) << r.out;
    // The mismatch comes from the header alone, so no control value may be reported as differing.
    EXPECT_EQ(r.out.find("(значения не совпадают)"), std::string::npos) << r.out;
    // Yellow only because of the header: its lines stand again as the causes,
    // at the bottom where the verdict is read.
    std::string causes = "Причины расхождения:";
    for (const std::string& line : c.expectedLines) causes += "\n" + line;
    EXPECT_NE(r.out.find("\n\n" + causes +
                         "\n\nВыполнено, но с предупреждениями - контрольные значения не совпадают.\n\n"),
              std::string::npos) << r.out;
    EXPECT_EQ(DestFiles(), (std::vector<std::string>{kPackage}));
    // The package the run stored is whole and passes the check, even though the run ended with
    // warnings.
    EXPECT_EQ(Run({"--verify", (dest / kPackage).string()}).status, 0);
  }
}

// Used only by the terminal test, which is not built on Windows; counts matches that do not
// overlap.
[[maybe_unused]] size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++count;
  return count;
}

TEST_F(KladrPack, StandardErrorEndsWithTheOutcomeInOneLine) {
  const std::string complete = "kladr-pack: package complete: " + (dest / kPackage).string() + "\n";
  const struct Case {
    const char* what;
    std::function<void(const fs::path&)> arrange;
    int status;
    std::string err;
  } cases[] = {
      {"complete", [](const fs::path& s) { ExampleRelease().Write(s); }, 0, complete},
      {"a control value differs",
       [](const fs::path& s) {
         ReleaseFixture release = ExampleRelease();
         release.street.push_back({"Снесенная", "ул", "77000000000123500", "", "", "", "", true});
         release.Write(s);
       },
       3,
       "kladr-pack: package complete with warnings, a control value differs (see the log): " +
           (dest / kPackage).string() + "\n"},
      {"no source folder", [](const fs::path& s) { fs::remove_all(s); }, 1,
       "kladr-pack: stopped: папка с исходными файлами не найдена\n"},
      {"two tables missing",
       [](const fs::path& s) {
         ExampleRelease().Write(s);
         fs::remove(s / "DOMA.DBF");
         fs::remove(s / "STREET.DBF");
       },
       1, "kladr-pack: stopped: не найден файл: DOMA.DBF (and 1 more in the log)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(source);
    fs::remove_all(dest);
    fs::create_directory(source);
    fs::create_directory(dest);
    c.arrange(source);
    const ProgramResult r = Convert();
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_EQ(r.err, c.err);
  }
}

// A moment far ahead of the clock makes the run yellow: when every control
// value matches, the outcome line names the moment as the reason; when one
// differs as well, the control value (as the log's verdict does).
TEST_F(KladrPack, TheOutcomeLineNamesTheReasonTheRunIsYellow) {
  const char* farMoment = "2038-01-19 03:14:07";  // more than a day ahead of any clock before 2038
  // The package name follows the moment given, not kMoment.
  const std::string package = (dest / "zelvo-zkladr.update.2038-01-19-03-14-07.tar.gz").string();
  const struct Case {
    const char* what;
    bool deletedStreet;
    std::string err;
  } cases[] = {
      {"only the moment", false,
       "kladr-pack: package complete with warnings, the update moment lies more than a day ahead of the "
       "computer's clock (see the log): " + package + "\n"},
      {"the moment and a control value", true,
       "kladr-pack: package complete with warnings, a control value differs (see the log): " + package + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dest);
    fs::create_directory(dest);
    ReleaseFixture release = ExampleRelease();
    if (c.deletedStreet) release.street.push_back({"Снесенная", "ул", "77000000000123500", "", "", "", "", true});
    release.Write(source);
    const ProgramResult r = Run({"--source", source.string(), "--dest", dest.string(), "--moment", farMoment});
    // Both cases are yellow; only the reason named on standard error differs, and the log warns
    // about the moment either way.
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_EQ(r.err, c.err);
    EXPECT_NE(r.out.find("\n\nВнимание: дата обновления 2038-01-19 03:14:07 GMT позже даты на часах компьютера"),
              std::string::npos) << r.out;
  }
}

#ifndef _WIN32
TEST_F(KladrPack, OnATerminalTheOutcomeIsNotShownTwice) {
  const std::vector<std::string> args = {"--source", source.string(), "--dest", dest.string(), "--moment", kMoment};
  // On a terminal, standard output and error meet on one screen: the log's error appears once and
  // no "stopped" line is added below it.
  ProgramResult r = RunKladrPackOnTerminal(args);
  // The source folder is still empty here, so the run stops for a missing table.
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(Occurrences(r.out, "не найден файл: STREET.DBF"), 1u) << r.out;
  EXPECT_EQ(r.out.find("kladr-pack: stopped"), std::string::npos) << r.out;

  ExampleRelease().Write(source);
  r = RunKladrPackOnTerminal(args);
  EXPECT_EQ(r.status, 0) << r.out;
  // Once the tables are there, the outcome line is printed once.
  EXPECT_EQ(Occurrences(r.out, "kladr-pack: package complete: " + (dest / kPackage).string() + "\n"), 1u) << r.out;
}
#endif

// What Windows makes of "D:\out\" --moment ...: the closing quote read as a
// quote mark, the words after it in the same argument. The error says why.
TEST_F(KladrPack, AQuoteInsideAnArgumentGetsTheBackslashHint) {
#ifdef _WIN32
  // The command interpreter that runs the program here would read the quote
  // as the end of a quoted word and take the redirections into the argument.
  GTEST_SKIP() << "cmd.exe cannot hand the program an argument holding a quote";
#endif
  // The second argument ends with a quote followed by more words, as Windows would pass "D:\out\"
  // --moment ...; the time then stands alone and is an unknown argument.
  const ProgramResult r = Run({"--source", source.string(), "--dest", dest.string() + "\" --moment 2010-05-17",
                               "09:05:00"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("unknown argument: 09:05:00"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("needs the backslash doubled"), std::string::npos) << r.err;
  // Without a quote inside an argument, the same unknown time gets no backslash hint.
  const ProgramResult plain = Run({"--source", source.string(), "--dest", dest.string(), "09:05:00"});
  EXPECT_EQ(plain.status, 2);
  EXPECT_EQ(plain.err.find("backslash"), std::string::npos) << plain.err;
}

#ifdef _WIN32
// Started without standard handles, as a service or a scheduled task may start
// it, kladr-pack prints its log nowhere: never into the package, whose file
// would otherwise take the first free descriptor. The run still completes.
TEST_F(KladrPack, StartedWithoutStandardHandlesTheLogStaysOutOfThePackage) {
  ExampleRelease().Write(source);
  struct Case {
    const char* name;
    bool withInput, withError;
  };
  const Case cases[] = {{"no output", true, true}, {"no output nor error", true, false}, {"none", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dest);
    fs::create_directory(dest);
    std::wstring command = L"\"" + binary.wstring() + L"\" --source \"" + source.wstring() + L"\" --dest \"" +
                           dest.wstring() + L"\" --moment \"2010-05-17 09:05:00\"";
    // An inheritable handle to NUL, given to the child only for the standard handles a case keeps;
    // output is never given one.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inheritable, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(null, INVALID_HANDLE_VALUE);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = c.withInput ? null : nullptr;
    startup.hStdOutput = nullptr;
    startup.hStdError = c.withError ? null : nullptr;
    PROCESS_INFORMATION process{};
    // bInheritHandles is TRUE, so the NUL handle reaches the child; the parent's copy is closed
    // right after the start.
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(null);
    ASSERT_TRUE(started) << GetLastError();
    WaitForSingleObject(process.hProcess, INFINITE);
    // Starts at a value other than 0, so a failed GetExitCodeProcess cannot pass as success.
    DWORD status = 99;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(DestFiles(), (std::vector<std::string>{kPackage}));
    const PackageCheckReport report = CheckPackage(dest / kPackage);
    EXPECT_TRUE(report.Intact()) << (report.problems.empty() ? "" : report.problems.front());
  }
}
#endif

TEST_F(KladrPack, AnExistingPackageIsReplacedOnlyWithOverwrite) {
  ExampleRelease().Write(source);
  WriteBytes(dest / kPackage, "old package");
  // Without --overwrite the run stops at the question: status 1, the old bytes untouched, and
  // nothing of the package built ("Создание мастера" never printed).
  ProgramResult r = Convert();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(ReadBytes(dest / kPackage), "old package");
  EXPECT_EQ(r.err,
            "kladr-pack: the package already exists and was left untouched; pass --overwrite to replace it\n");
  EXPECT_NE(r.out.find("уже существует в папке назначения. Перезаписать?"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Создание мастера"), std::string::npos);

  // With --overwrite the old file is replaced, and only one file, a readable tar.gz, remains.
  r = Convert({"--overwrite"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(DestFiles(), (std::vector<std::string>{kPackage}));
  EXPECT_NO_THROW(ReadTarGz(dest / kPackage));
}

TEST_F(KladrPack, TheMomentDefaultsToTheCurrentGmtSecond) {
  ExampleRelease().Write(source);
  // The clock is read before and after the run, and any second in between is accepted, since the
  // run reads its own clock somewhere in that span.
  const int64_t before = platform::UnixNow();
  const ProgramResult r = Run({"--source", source.string(), "--dest", dest.string()});
  const int64_t after = platform::UnixNow();
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> files = DestFiles();
  ASSERT_EQ(files.size(), 1u);
  // zelvo-zkladr.update.yyyy-mm-dd-hh-nn-ss.tar.gz
  const std::string stamp = files[0].substr(20, 19);
  bool matched = false;
  for (int64_t t = before; t <= after; ++t)
    matched = matched || FormatDateTime("yyyy-mm-dd-hh-nn-ss", UnixToDateTime(t)) == stamp;
  EXPECT_TRUE(matched) << files[0];
  EXPECT_NE(r.out.find("(timestamp: "), std::string::npos);
}

}  // namespace
}  // namespace kladr::test

namespace kladr::test {
namespace {

TEST_F(KladrPack, VersionIsTheBuildsOneVersion) {
  const ProgramResult r = Run({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("kladr-pack ") + KLADR_PROJECT_VERSION + "\n");
  EXPECT_EQ(r.err, "");
  // The help must list --version too.
  EXPECT_NE(Run({"--help"}).out.find("--version"), std::string::npos);
}

TEST_F(KladrPack, TheBundledSampleReleaseConvertsCleanly) {
  // The sample release kept with the sources must convert with every control value matching.
  const fs::path sample = fs::path(KLADR_SOURCE_DIR) / "samples" / "release";
  const ProgramResult r = Run({"--source", sample.string(), "--dest", dest.string(), "--moment", kMoment});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\n\nВсе действия выполнены.\n\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("не совпадают"), std::string::npos) << r.out;
  EXPECT_EQ(DestFiles(), (std::vector<std::string>{kPackage}));
}

#ifndef _WIN32
// Lines of the printed log that start with `prefix`.
std::vector<std::string> LinesStartingWith(const std::string& out, const std::string& prefix) {
  // Every line that does not begin with the prefix is dropped.
  std::vector<std::string> lines = Lines(out);
  std::erase_if(lines, [&](const std::string& line) { return !line.starts_with(prefix); });
  return lines;
}

// The sample's package read back by a reader of its own (tools/package_data_check.py):
// every field of every data file against the tables, so that a column swapped
// anywhere fails.
TEST_F(KladrPack, TheSamplesDataFilesHoldTheTablesFieldForField) {
  // The reader is a Python script, so the test is skipped where python3 is missing rather than
  // failing.
  if (!HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed (scripts/install-deps.sh --for-tests installs it)";
  const fs::path sample = fs::path(KLADR_SOURCE_DIR) / "samples" / "release";
  const ProgramResult r = Run({"--source", sample.string(), "--dest", dest.string(), "--moment", kMoment});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string command = "python3 \"" + (fs::path(KLADR_SOURCE_DIR) / "tools" / "package_data_check.py").string() +
                              "\" \"" + sample.string() + "\" \"" + (dest / kPackage).string() + "\" 2>&1";
  FILE* check = popen(command.c_str(), "r");
  ASSERT_NE(check, nullptr);
  std::string out;
  char buffer[4096];
  // Reads the script's output, standard error included, until its end; pclose then gives the
  // script's exit status.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, check)) > 0;) out.append(buffer, n);
  EXPECT_EQ(pclose(check), 0) << out;
  // The script's summary line must say that it checked every field.
  EXPECT_NE(out.find("28 data files, 6 regions: every field as the tables give it"), std::string::npos) << out;
}

TEST_F(KladrPack, WithoutAChosenLocaleTheLogReadsDatesTheRussianWay) {
  ExampleRelease().Write(source);
  // One environment chooses the C locale while LANG names another; the other clears all three
  // variables. Both must give dates as DD.MM.YYYY.
  const std::vector<std::vector<std::string>> environments = {
      {"env", "LC_ALL=C", "LANG=en_US.UTF-8"}, {"env", "-u", "LC_ALL", "-u", "LC_TIME", "-u", "LANG"}};
  for (const std::vector<std::string>& environment : environments) {
    SCOPED_TRACE(environment[1]);
    fs::remove_all(dest);
    fs::create_directory(dest);
    // Changes the launcher for this run and for every later one in the test.
    launcher = environment;
    const ProgramResult ok =
        Run({"--source", source.string(), "--dest", dest.string(), "--moment", "2024-05-07 09:05:03"});
    ASSERT_EQ(ok.status, 0) << ok.out;
    EXPECT_NE(ok.out.find("дата обновления: 07.05.2024 09:05:03 GMT (timestamp: 1715072703)"),
              std::string::npos)
        << ok.out;
    const std::vector<std::string> elapsed = LinesStartingWith(ok.out, "Время выполнения: ");
    ASSERT_EQ(elapsed.size(), 1u) << ok.out;
    // Hours have no upper bound; minutes and seconds must be 00–59.
    EXPECT_TRUE(std::regex_match(elapsed[0], std::regex("Время выполнения: [0-9]+:[0-5][0-9]:[0-5][0-9]")))
        << elapsed[0];
  }
}

TEST_F(KladrPack, AFifoOrADeviceAsATableIsRefusedAtOnce) {
  ExampleRelease().Write(source);
  fs::remove(source / "STREET.DBF");
  // A FIFO named as a table: opening it for reading would block until a writer appears.
  ASSERT_EQ(mkfifo((source / "STREET.DBF").c_str(), 0600), 0);
  fs::remove(source / "DOMA.DBF");
  // A table that is a link to a device that never ends.
  fs::create_symlink("/dev/zero", source / "DOMA.DBF");
  // Were the FIFO opened for reading, the run would wait for a writer forever;
  // `timeout` ends it with 124 then.
  launcher = {"timeout", "20"};
  const auto started = std::chrono::steady_clock::now();
  const ProgramResult r = Convert();
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  // Both tables are refused with the same error, DOMA before STREET, and nothing else is printed.
  EXPECT_EQ(r.out,
            "Ошибка: невозможно открыть файл DOMA.DBF - возможно, нет доступа к файлу или он имеет "
            "неправильный формат\n\n"
            "Ошибка: невозможно открыть файл STREET.DBF - возможно, нет доступа к файлу или он имеет "
            "неправильный формат\n\n");
  EXPECT_TRUE(DestFiles().empty());
  // Far below the 20-second timeout, so a refusal that waited first would also fail here.
  EXPECT_LT(took, std::chrono::seconds(10));  // nothing waited (the refusal itself takes milliseconds)
}
#endif

}  // namespace
}  // namespace kladr::test
