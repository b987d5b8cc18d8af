// Every way a run stops: the exact log, the outcome, and what is left on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/platform.h"
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include "tests/support/example_release.h"
#include "tests/support/run_sandbox.h"
#include "tests/support/dbf_writer.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

void ExpectStoppedWithNothingLeft(const RunSandbox& sandbox) {
  EXPECT_EQ(sandbox.outcome, RunOutcome::kStopped);
  EXPECT_GT(sandbox.observer.errors, 0);
  EXPECT_TRUE(sandbox.DestFiles().empty()) << sandbox.DestFiles().front();
}

// The messages that follow the package's first line, up to the counts.
std::string CountsLog(const std::string& counts) {
  return "Количество записей в таблицах:\r\n\r\n" + counts + "\r\n\r\n";
}

std::string AfterFirstMessage(const std::string& log) { return log.substr(log.find("\r\n\r\n") + 4); }

TEST(RunStops, WhenAFolderIsMissing) {
  struct Case {
    bool sourceMissing, destMissing;
    const char* log;
  } cases[] = {
      {true, false, "Ошибка: папка с исходными файлами не найдена\r\nпуть: SOURCE-missing\r\n\r\n"},
      {false, true, "Ошибка: папка назначения не найдена\r\nпуть не указан\r\n\r\n"},
      {true, true,
       "Ошибка: папка с исходными файлами не найдена\r\nпуть: SOURCE-missing\r\n\r\n"
       "Ошибка: папка назначения не найдена\r\nпуть не указан\r\n\r\n"},
  };
  for (const Case& c : cases) {
    RunSandbox sandbox;
    ExampleRelease().Write(sandbox.source);
    if (c.sourceMissing) sandbox.request.sourceFolder += "-missing";
    if (c.destMissing) sandbox.request.destinationFolder = "";
    sandbox.Run();
    std::string expected = c.log;
    for (size_t at; (at = expected.find("SOURCE")) != std::string::npos;)
      expected.replace(at, 6, platform::PathToUtf8(sandbox.source));
    EXPECT_EQ(sandbox.observer.log, expected);
    ExpectStoppedWithNothingLeft(sandbox);
  }
}

TEST(RunStops, WhenTablesAreMissingOrUnreadableAfterTestingAllOfThem) {
  RunSandbox sandbox;
  ExampleRelease().Write(sandbox.source);
  fs::remove(sandbox.source / "STREET.DBF");
  WriteBytes(sandbox.source / "DOMA.DBF", "not a table");
  fs::create_directory(sandbox.source / "KLADR.DBF.d");
  sandbox.Run();
  EXPECT_EQ(sandbox.observer.log,
            "Ошибка: невозможно открыть файл DOMA.DBF - возможно, нет доступа к файлу или он имеет неправильный "
            "формат\r\n\r\n"
            "Ошибка: не найден файл: STREET.DBF\r\nтаблицы искали в папке " +
                platform::PathToUtf8(sandbox.source) + "\r\n\r\n");
  ExpectStoppedWithNothingLeft(sandbox);
}

TEST(RunStops, WhenATableIsEmptyOrLacksAField) {
  {
    RunSandbox sandbox;
    ReleaseFixture release = ExampleRelease();
    release.kladr.clear();
    sandbox.Run(release);
    EXPECT_EQ(AfterFirstMessage(sandbox.observer.log),
              CountsLog("ALTNAMES.DBF: 1\r\nDOMA.DBF: 1\r\nKLADR.DBF: 0\r\nSOCRBASE.DBF: 5\r\nSTREET.DBF: 1") +
                  "Ошибка: найдены пустые таблицы или в них отстутствуют необходимые поля\r\n\r\n");
    ExpectStoppedWithNothingLeft(sandbox);
  }
  {
    RunSandbox sandbox;
    ExampleRelease().Write(sandbox.source);
    DbfTableSpec doma;
    for (const char* name : {"NAME", "SOCR", "CODE", "INDEX", "GNINMB", "UNO", "OCATD"})
      doma.fields.push_back({name, 'C', 19, 0});
    doma.records.push_back({{"1", "ДОМ", "7700000000000000100", "", "", "", ""}, false});
    WriteDbf(sandbox.source / "DOMA.DBF", doma);
    sandbox.Run();
    EXPECT_EQ(AfterFirstMessage(sandbox.observer.log),
              CountsLog("ALTNAMES.DBF: 1\r\nDOMA.DBF: 1 (отсутствуют необходимые поля)\r\nKLADR.DBF: 4\r\n"
                        "SOCRBASE.DBF: 5\r\nSTREET.DBF: 1") +
                  "Ошибка: найдены пустые таблицы или в них отстутствуют необходимые поля\r\n\r\n");
    ExpectStoppedWithNothingLeft(sandbox);
  }
}

ReleaseFixture WithRegions(int actual, int nonActual) {
  ReleaseFixture release = ExampleRelease();
  release.kladr.clear();
  for (int i = 0; i < actual; ++i) {
    char code[3];
    std::snprintf(code, sizeof code, "%02d", i % 100);
    // Codes repeat after 100: regions with the same code are still regions.
    release.kladr.push_back(RegionRow(code, "Регион " + std::to_string(i), "обл"));
  }
  for (int i = 0; i < nonActual; ++i) release.kladr.push_back({"Старый", "обл", "9900000000051", "", "", "", "", ""});
  return release;
}

TEST(RunStops, WhenTheRegionCountIsOutOfRange) {
  struct Case {
    int actual, nonActual;
    const char* counts;
  } cases[] = {
      {0, 1, "Найдено актуальных регионов: 0, неактуальных регионов: 1, из них 1 удалено"},
      {201, 0, "Найдено актуальных регионов: 201, неактуальных регионов: 0, из них 0 удалено"},
      {1, 201, "Найдено актуальных регионов: 1, неактуальных регионов: 201, из них 201 удалено"},
  };
  for (const Case& c : cases) {
    RunSandbox sandbox;
    sandbox.Run(WithRegions(c.actual, c.nonActual));
    EXPECT_TRUE(sandbox.observer.log.ends_with(std::string(c.counts) +
                                           "\r\n\r\nОшибка: неправильное количество регионов\r\n\r\n"))
        << sandbox.observer.log;
    ExpectStoppedWithNothingLeft(sandbox);
  }
}

TEST(RunCompletes, WithTwoHundredRegionsOfEachKind) {
  RunSandbox sandbox;
  sandbox.Run(WithRegions(200, 200));
  EXPECT_NE(sandbox.outcome, RunOutcome::kStopped) << sandbox.observer.log;
  EXPECT_EQ(sandbox.observer.overall.maximum, 4 * 200 + 3);
  EXPECT_EQ(sandbox.observer.overall.position, 4 * 200 + 3);
}

// One second beyond the last moment the 32-bit timestamp holds or before the
// first the sites' wizard accepts stops the run before the tables are read
// (the bounds themselves are moments: UpdateMoment's tests).
TEST(RunStops, WhenTheMomentLiesOutsideWhatTheSitesAccept) {
  struct Case {
    int year, month, day, hour, minute, second;
  };
  const Case cases[] = {
      {2038, 1, 19, 3, 14, 8}, {2008, 1, 10, 21, 19, 59}, {2007, 4, 10, 0, 0, 0}, {1970, 1, 1, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    RunSandbox sandbox;
    sandbox.request.year = c.year;
    sandbox.request.month = c.month;
    sandbox.request.day = c.day;
    sandbox.request.hour = c.hour;
    sandbox.request.minute = c.minute;
    sandbox.request.second = c.second;
    sandbox.Run(ExampleRelease());
    EXPECT_EQ(sandbox.observer.log,
              "Ошибка: дата обновления должна лежать в пределах от 2008-01-10 21:20:00 до 2038-01-19 03:14:07 "
              "GMT\r\n\r\n");
    ExpectStoppedWithNothingLeft(sandbox);
  }
}

// A moment more than a day ahead of the machine's clock still gives the
// package, but a yellow one that says why just above the verdict.
TEST(RunCompletes, YellowWhenTheMomentIsMoreThanADayAheadOfTheClock) {
  const int64_t moment = 1274087100;  // 2010-05-17 09:05:00, the sandbox's moment
  struct Case {
    int64_t clock;
    bool warned;
  };
  for (const Case c : {Case{moment - 86400, false}, Case{moment - 86401, true}}) {
    SCOPED_TRACE(c.clock);
    RunSandbox sandbox;
    sandbox.request.clock = [&] { return c.clock; };
    sandbox.Run(ExampleRelease());
    ASSERT_TRUE(fs::exists(sandbox.PackagePath())) << sandbox.observer.log;
    const std::vector<std::string> messages = sandbox.Messages();
    ASSERT_GE(messages.size(), 3u);
    if (!c.warned) {
      EXPECT_EQ(sandbox.outcome, RunOutcome::kCompleted);
      EXPECT_EQ(sandbox.observer.log.find("Внимание"), std::string::npos) << sandbox.observer.log;
      continue;
    }
    EXPECT_EQ(sandbox.outcome, RunOutcome::kCompletedAheadOfClock);
    EXPECT_EQ(messages[messages.size() - 3],
              "Внимание: дата обновления 2010-05-17 09:05:00 GMT позже даты на часах компьютера "
              "(2010-05-16 09:04:59 GMT) больше чем на сутки: сайты, загрузившие этот пакет, не примут следующий "
              "пакет с более ранней датой");
    EXPECT_EQ(messages[messages.size() - 2], "Выполнено, но с предупреждениями - дата обновления позже текущей.");
    EXPECT_TRUE(messages.back().starts_with("Время выполнения: ")) << messages.back();
  }
}

// A library caller may pass any numbers: a moment that is no real date and
// time is an input error, logged as one.
TEST(RunStops, WhenTheMomentIsNoRealDateAndTime) {
  struct Case {
    int year, month, day, hour, minute, second;
    const char* shown;
  };
  const Case cases[] = {{2010, 13, 17, 9, 5, 0, "2010-13-17 09:05:00"}, {2010, 0, 17, 9, 5, 0, "2010-00-17 09:05:00"},
                        {2010, 4, 31, 9, 5, 0, "2010-04-31 09:05:00"},  {2011, 2, 29, 9, 5, 0, "2011-02-29 09:05:00"},
                        {2010, 5, 17, 24, 0, 0, "2010-05-17 24:00:00"}, {2010, 5, 17, 9, -1, 0, "2010-05-17 09:-1:00"},
                        {2010, 5, 17, 9, 5, 60, "2010-05-17 09:05:60"}, {-2147483647 - 1, 1, 1, 0, 0, 0,
                                                                         "-2147483648-01-01 00:00:00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    RunSandbox sandbox;
    sandbox.request.year = c.year;
    sandbox.request.month = c.month;
    sandbox.request.day = c.day;
    sandbox.request.hour = c.hour;
    sandbox.request.minute = c.minute;
    sandbox.request.second = c.second;
    sandbox.Run(ExampleRelease());
    EXPECT_EQ(sandbox.observer.log, std::string("Ошибка: дата обновления указана неверно: ") + c.shown + "\r\n\r\n");
    ExpectStoppedWithNothingLeft(sandbox);
  }
}

const char* kQuestion =
    "Файл zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz уже существует в папке назначения. "
    "Перезаписать?";

TEST(RunOverwrite, DeclinedLeavesTheOldPackageAndAnEmptyWhiteLog) {
  RunSandbox sandbox;
  WriteBytes(sandbox.PackagePath(), "old package");
  EXPECT_EQ(sandbox.Run(ExampleRelease()), RunOutcome::kDeclined);
  EXPECT_EQ(sandbox.observer.questions, (std::vector<std::string>{kQuestion}));
  EXPECT_EQ(sandbox.observer.log, "");
  EXPECT_EQ(ReadBytes(sandbox.PackagePath()), "old package");
  EXPECT_EQ(sandbox.DestFiles(), (std::vector<std::string>{kExamplePackage}));
}

// The operator takes two seconds to answer; the execution time counts the
// run's own work only: at most the whole run less those two seconds, however
// long the machine takes over the work.
TEST(RunOverwrite, AcceptedReplacesTheOldPackageWithTheCompleteNewOne) {
  RunSandbox sandbox;
  WriteBytes(sandbox.PackagePath(), "old package");
  sandbox.observer.answerYes = true;
  constexpr auto kAnswerTime = std::chrono::seconds(2);
  sandbox.observer.onQuestion = [&] { std::this_thread::sleep_for(kAnswerTime); };
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(sandbox.Run(ExampleRelease()), RunOutcome::kCompleted) << sandbox.observer.log;
  const auto wholeRun = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(sandbox.observer.questions.size(), 1u);
  EXPECT_TRUE(sandbox.HasDataFile("log.txt"));
  EXPECT_EQ(sandbox.DestFiles(), (std::vector<std::string>{kExamplePackage}));
  const std::string& log = sandbox.observer.log;
  const size_t timeLine = log.find("Время выполнения: ");
  ASSERT_NE(timeLine, std::string::npos) << log;
  const std::string shown = log.substr(timeLine, log.find("\r\n", timeLine) - timeLine);
  // The numbers are read after the Russian words: a C library may not match
  // UTF-8 bytes in a scanf format outside a UTF-8 locale (Windows' does not).
  const std::string numbers = shown.substr(std::string("Время выполнения: ").size());
  int hours = -1, minutes = -1, seconds = -1;
  ASSERT_EQ(std::sscanf(numbers.c_str(), "%d:%2d:%2d", &hours, &minutes, &seconds), 3) << shown;
  EXPECT_LE(std::chrono::seconds(hours * 3600 + minutes * 60 + seconds), wholeRun - kAnswerTime) << shown;
}

TEST(RunOverwrite, AcceptedButStoppedRunKeepsTheOldPackage) {
  RunSandbox sandbox;
  WriteBytes(sandbox.PackagePath(), "old package");
  sandbox.observer.answerYes = true;
  ReleaseFixture release = ExampleRelease();
  release.kladr.clear();
  EXPECT_EQ(sandbox.Run(release), RunOutcome::kStopped);
  EXPECT_EQ(ReadBytes(sandbox.PackagePath()), "old package");
  EXPECT_EQ(sandbox.DestFiles(), (std::vector<std::string>{kExamplePackage}));
}

// A table that vanishes in the middle of the run: the reader's error ends it.
TEST(RunStops, OnAnUnexpectedErrorWithItsMessageAndWithoutAPackage) {
  for (const bool oldPackage : {false, true}) {
    RunSandbox sandbox;
    if (oldPackage) WriteBytes(sandbox.PackagePath(), "old package");
    sandbox.observer.answerYes = true;
    sandbox.observer.onAction = [&](std::string_view action) {
      if (action == "Создание списка регионов") fs::remove(sandbox.source / "DOMA.DBF");
    };
    ASSERT_NO_THROW(sandbox.Run(ExampleRelease()));
    EXPECT_EQ(sandbox.outcome, RunOutcome::kStopped);
    const std::string& log = sandbox.observer.log;
    const size_t last = log.rfind("\r\n\r\n", log.size() - 5);
    const std::string lastMessage = log.substr(last + 4);
    EXPECT_TRUE(lastMessage.starts_with("Ошибка: ")) << log;
    EXPECT_NE(lastMessage.find("DOMA.DBF"), std::string::npos) << lastMessage;
    if (oldPackage) {
      EXPECT_EQ(ReadBytes(sandbox.PackagePath()), "old package");
      EXPECT_EQ(sandbox.DestFiles(), (std::vector<std::string>{kExamplePackage}));
    } else {
      EXPECT_TRUE(sandbox.DestFiles().empty());
    }
  }
}

// The largest table's grouping pass is read beside the others: a table that
// fails in its pass stops the run with that table's error whichever thread
// reads it, also while the pass beside is still going.
TEST(RunStops, WhenATableFailsInItsGroupingPass) {
  struct Case {
    const char* table;
    const char* brokenAt;
    bool replacedByText;  // otherwise removed
    const char* expected;  // in the last message
  };
  const Case cases[] = {
      // Still the largest table, so its pass is the one read beside.
      {"STREET.DBF", "Создание списка регионов", true, "Invalid DBF file."},
      // The first pass on the run's thread, while the one beside goes on.
      {"KLADR.DBF", "Распределение записей таблицы KLADR.DBF по регионам", false, "KLADR.DBF"},
      {"ALTNAMES.DBF", "Распределение записей таблицы ALTNAMES.DBF по регионам", false, "ALTNAMES.DBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    RunSandbox sandbox;
    sandbox.observer.onAction = [&](std::string_view action) {
      if (action != c.brokenAt) return;
      fs::remove(sandbox.source / c.table);
      if (c.replacedByText) WriteBytes(sandbox.source / c.table, std::string(4 << 20, 'x'));
    };
    ASSERT_NO_THROW(sandbox.Run(ExampleReleaseWithStreets(20000)));
    EXPECT_EQ(sandbox.outcome, RunOutcome::kStopped);
    const std::vector<std::string> messages = sandbox.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.back().starts_with("Ошибка: ")) << sandbox.observer.log;
    EXPECT_NE(messages.back().find(c.expected), std::string::npos) << messages.back();
    EXPECT_TRUE(sandbox.DestFiles().empty());
  }
}

// The package file vanishes while it is written: the completion cannot give it
// its name, and the run says so instead of reporting success.
TEST(RunStops, WhenTheFinishedPackageCannotTakeItsName) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows does not let a file that is being written vanish";
#endif
  RunSandbox sandbox;
  sandbox.observer.onAction = [&](std::string_view action) {
    if (action == "Заключительные действия")
      for (const auto& e : fs::directory_iterator(sandbox.dest)) fs::remove(e.path());
  };
  EXPECT_EQ(sandbox.Run(ExampleRelease()), RunOutcome::kStopped);
  EXPECT_TRUE(sandbox.observer.log.ends_with("\r\n\r\n"));
  EXPECT_NE(sandbox.observer.log.rfind("Ошибка: "), std::string::npos);
  // No final line of a package that was never stored stands above the error.
  EXPECT_EQ(sandbox.observer.log.find("Время выполнения: "), std::string::npos) << sandbox.observer.log;
  EXPECT_EQ(sandbox.observer.log.find("Все действия выполнены."), std::string::npos) << sandbox.observer.log;
  EXPECT_TRUE(sandbox.DestFiles().empty());
}

// The final lines reach the front end only once the package is stored under
// its name, while log.txt inside it holds them as well.
TEST(RunCompletes, WithItsFinalLinesShownOnlyOnceThePackageIsStored) {
  RunSandbox sandbox;
  std::vector<bool> storedWhenShown;
  sandbox.observer.onLog = [&](std::string_view text) {
    if (text.starts_with("Все действия выполнены.") || text.starts_with("Время выполнения: "))
      storedWhenShown.push_back(fs::exists(sandbox.PackagePath()));
  };
  ASSERT_EQ(sandbox.Run(ExampleRelease()), RunOutcome::kCompleted) << sandbox.observer.log;
  EXPECT_EQ(storedWhenShown, (std::vector<bool>{true, true}));
  const std::string log = sandbox.DataFile("log.txt");
  EXPECT_NE(log.find(Cp1251("Все действия выполнены.")), std::string::npos) << log;
  EXPECT_NE(log.find(Cp1251("Время выполнения: ")), std::string::npos) << log;
}

#ifndef _WIN32
// A FIFO handed over as the source is never opened (its opening would wait
// for a writer for ever): the run refuses it, naming it.
TEST(RunStops, WhenTheSourceIsAFifo) {
  RunSandbox sandbox;
  const fs::path fifo = sandbox.root / "release.7z";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  sandbox.request.sourceFolder = platform::PathToUtf8(fifo);
  EXPECT_EQ(sandbox.Run(), RunOutcome::kStopped);
  EXPECT_EQ(sandbox.observer.log, "Ошибка: источник " + platform::PathToUtf8(fifo) +
                                      " - не папка и не файл архива, а канал, устройство или сокет\r\n\r\n");
  EXPECT_TRUE(sandbox.DestFiles().empty());
}
#endif

// A folder or a link at the package's name is found before any table is
// converted, and stays as it is, also when replacing is agreed.
TEST(RunStops, WhenAFolderOrALinkHasThePackagesName) {
  enum class There { kFolder, kLinkToAFile, kDanglingLink, kFifo };
  struct Case {
    const char* label;
    There there;
    const char* what;
  };
  const Case cases[] = {
      {"folder", There::kFolder, "папка"},
#ifndef _WIN32
      {"link to a file", There::kLinkToAFile, "символическая ссылка"},
      {"dangling link", There::kDanglingLink, "символическая ссылка"},
      {"fifo", There::kFifo, "канал, устройство или сокет"},
#endif
  };
  for (const Case& c : cases) {
    for (const bool overwrite : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (overwrite ? ", overwrite" : ""));
      RunSandbox sandbox;
      const fs::path other = sandbox.root / "other";
      switch (c.there) {
        case There::kFolder: fs::create_directory(sandbox.PackagePath()); break;
        case There::kLinkToAFile:
          WriteBytes(other, "not a package");
          fs::create_symlink(other, sandbox.PackagePath());
          break;
        case There::kDanglingLink: fs::create_symlink(other, sandbox.PackagePath()); break;
        case There::kFifo:
#ifndef _WIN32
          ASSERT_EQ(::mkfifo(sandbox.PackagePath().c_str(), 0600), 0);
#endif
          break;
      }
      sandbox.observer.answerYes = overwrite;
      EXPECT_EQ(sandbox.Run(ExampleRelease()), RunOutcome::kStopped);
      EXPECT_EQ(sandbox.observer.log, "Ошибка: под именем пакета " + platform::PathToUtf8(sandbox.PackagePath()) +
                                          " в папке назначения находится " + c.what +
                                          "; пакет не создан, там ничего не изменено\r\n\r\n");
      EXPECT_TRUE(sandbox.observer.questions.empty());
      EXPECT_EQ(sandbox.DestFiles(), (std::vector<std::string>{kExamplePackage}));
      EXPECT_EQ(fs::symlink_status(sandbox.PackagePath()).type(),
                c.there == There::kFolder ? fs::file_type::directory
                : c.there == There::kFifo ? fs::file_type::fifo
                                          : fs::file_type::symlink);
      if (c.there == There::kLinkToAFile) {
        EXPECT_EQ(ReadBytes(other), "not a package");
      }
    }
  }
}

class ThrowingObserver : public RecordingObserver {
 public:
  bool ConfirmOverwrite(std::string_view) override { throw std::runtime_error("no answer"); }
};

TEST(RunStops, WhenTheFrontEndFailsWithoutThrowing) {
  RunSandbox sandbox;
  ExampleRelease().Write(sandbox.source);
  WriteBytes(sandbox.PackagePath(), "old package");
  ThrowingObserver observer;
  RunOutcome outcome = RunOutcome::kCompleted;
  ASSERT_NO_THROW(outcome = RunConversion(sandbox.request, observer));
  EXPECT_EQ(outcome, RunOutcome::kStopped);
  EXPECT_EQ(observer.log, "Ошибка: no answer\r\n\r\n");
  EXPECT_EQ(ReadBytes(sandbox.PackagePath()), "old package");
}

}  // namespace
}  // namespace kladr::test
