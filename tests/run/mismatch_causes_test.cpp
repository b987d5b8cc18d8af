// A yellow run names why its control values differ: per table, the records
// marked deleted, the records of regions missing from the region list, a file
// cut short, and whatever is left; the counts add up to the difference.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/mismatch_causes.h"
#include "tests/support/example_release.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/run_sandbox.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

// The message right after the control values, and the verdict after it.
struct Ending {
  std::string controlValues, causes, verdict;
};

Ending EndingOf(const RunSandbox& sandbox) {
  const std::vector<std::string> messages = sandbox.Messages();
  for (size_t i = 0; i + 2 < messages.size(); ++i) {
    if (!messages[i].starts_with("Контрольные значения:")) continue;
    if (!messages[i + 1].starts_with("Причины расхождения:")) return {messages[i], "", messages[i + 1]};
    return {messages[i], messages[i + 1], messages[i + 2]};
  }
  ADD_FAILURE() << "no control values in\n" << sandbox.observer.log;
  return {};
}

constexpr const char* kYellow = "Выполнено, но с предупреждениями - контрольные значения не совпадают.";

TEST(MismatchCauses, RecordsMarkedDeletedAreCountedInEachTable) {
  ReleaseFixture release = ExampleRelease();
  KladrRow kladr = release.kladr[1];
  kladr.deleted = true;
  release.kladr.push_back(kladr);
  StreetRow street = release.street[0];
  street.deleted = true;
  release.street.insert(release.street.begin(), {street, street});
  DomaRow doma = release.doma[0];
  doma.deleted = true;
  release.doma.push_back(doma);
  release.doma.push_back(doma);
  release.doma.push_back(doma);
  AltnamesRow altnames = release.altnames[0];
  altnames.deleted = true;
  release.altnames.push_back(altnames);
  RunSandbox sandbox;
  EXPECT_EQ(sandbox.Run(release), RunOutcome::kCompletedWithMismatch) << sandbox.observer.log;
  const Ending ending = EndingOf(sandbox);
  EXPECT_EQ(ending.controlValues,
            "Контрольные значения:\r\n"
            "Таблица ALTNAMES.DBF: 2 записей, 1 сохранено (значения не совпадают)\r\n"
            "Таблица DOMA.DBF: 4 записей, 1 сохранено (значения не совпадают)\r\n"
            "Таблица KLADR.DBF: 5 записей, 4 сохранено + 0 устаревших = 4 (значения не совпадают)\r\n"
            "Таблица STREET.DBF: 3 записей, 1 сохранено (значения не совпадают)");
  EXPECT_EQ(ending.causes,
            "Причины расхождения:\r\n"
            "Таблица ALTNAMES.DBF: 1 записей помечены в файле как удалённые\r\n"
            "Таблица DOMA.DBF: 3 записей помечены в файле как удалённые\r\n"
            "Таблица KLADR.DBF: 1 записей помечены в файле как удалённые\r\n"
            "Таблица STREET.DBF: 2 записей помечены в файле как удалённые");
  EXPECT_EQ(ending.verdict, kYellow);
}

// The region's own record marked deleted: the region is not in the list, and
// its records of every table land in no file. The list names it by its
// deleted record.
TEST(MismatchCauses, ARegionWhoseOwnRecordIsDeletedIsNamedWithItsRecords) {
  ReleaseFixture release = ExampleRelease();
  release.kladr[2].deleted = true;  // Московская обл, 50
  RunSandbox sandbox;
  EXPECT_EQ(sandbox.Run(release), RunOutcome::kCompletedWithMismatch) << sandbox.observer.log;
  const Ending ending = EndingOf(sandbox);
  EXPECT_EQ(ending.causes,
            "Причины расхождения:\r\n"
            "Таблица ALTNAMES.DBF: 1 записей относятся к регионам, которых нет в списке регионов: 50 (Московская "
            "обл)\r\n"
            "Таблица DOMA.DBF: 1 записей относятся к регионам, которых нет в списке регионов: 50 (Московская обл)\r\n"
            "Таблица KLADR.DBF: 1 записей помечены в файле как удалённые\r\n"
            "Таблица KLADR.DBF: 1 записей относятся к регионам, которых нет в списке регионов: 50 (Московская обл)");
  EXPECT_EQ(ending.verdict, kYellow);
}

// Cuts a table's file in the middle of a record after `kept` records; its
// header keeps the full count.
void CutShort(const fs::path& table, size_t kept) {
  std::string bytes = ReadBytes(table);
  const size_t headerLength = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
  const size_t recordLength = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
  bytes.resize(headerLength + kept * recordLength + recordLength / 2);
  WriteBytes(table, bytes);
}

// All causes at once, the regions in ascending order: 99 has no region record
// at all, 80 only a non-actual one (an old region: its KLADR.DBF records count
// as old, its streets are left out), 50's own record is deleted. DOMA.DBF is
// cut short: its header line stands under the heading, and the records it
// lost are in no count.
TEST(MismatchCauses, AMixOfCausesAddsUpToEachTablesDifference) {
  ReleaseFixture release = ExampleRelease();
  release.kladr[2].deleted = true;  // Московская обл, 50
  release.kladr.push_back({"Агинский Бурятский", "АО", "8000000000051", "", "", "", "", "0"});
  release.kladr.push_back({"Агинское", "п", "8000000000100", "", "", "", "", "0"});
  release.kladr.push_back({"Потерянный", "п", "9900000000100", "", "", "", "", "0"});
  KladrRow deleted = release.kladr[1];
  deleted.deleted = true;
  release.kladr.push_back(deleted);
  release.street.push_back({"Лесная", "ул", "99000000000000100", "", "", "", ""});
  release.street.push_back({"Степная", "ул", "80000000000000100", "", "", "", ""});
  release.street.push_back({"Садовая", "ул", "50000000000000100", "", "", "", ""});
  release.doma.push_back({"2", "", "ДОМ", "7700000000000000100", "", "", "", ""});
  release.doma.push_back({"3", "", "ДОМ", "7700000000000000100", "", "", "", ""});
  release.altnames.push_back({"99000000000001", "80000000000001", "3"});
  release.altnames.push_back({"77000000000001", "99000000000001", "3"});

  RunSandbox sandbox;
  release.Write(sandbox.source);
  CutShort(sandbox.source / "DOMA.DBF", 2);
  EXPECT_EQ(sandbox.Run(), RunOutcome::kCompletedWithMismatch) << sandbox.observer.log;
  const Ending ending = EndingOf(sandbox);
  EXPECT_EQ(ending.controlValues,
            "Контрольные значения:\r\n"
            "Таблица ALTNAMES.DBF: 3 записей, 1 сохранено (значения не совпадают)\r\n"
            "Таблица DOMA.DBF: 2 записей, 1 сохранено (значения не совпадают)\r\n"
            "Таблица KLADR.DBF: 8 записей, 3 сохранено + 1 устаревших = 4 (значения не совпадают)\r\n"
            "Таблица STREET.DBF: 4 записей, 1 сохранено (значения не совпадают)");
  EXPECT_EQ(ending.causes,
            "Причины расхождения:\r\n"
            "Таблица ALTNAMES.DBF: 2 записей относятся к регионам, которых нет в списке регионов: 50 (Московская "
            "обл), 80 (Агинский Бурятский АО), 99\r\n"
            "Таблица DOMA.DBF: 1 записей относятся к регионам, которых нет в списке регионов: 50 (Московская обл)\r\n"
            "Таблица DOMA.DBF: в заголовке указано 3 записей, в файле 2 - файл неполный или повреждён\r\n"
            "Таблица KLADR.DBF: 2 записей помечены в файле как удалённые\r\n"
            "Таблица KLADR.DBF: 2 записей относятся к регионам, которых нет в списке регионов: 50 (Московская "
            "обл), 99\r\n"
            "Таблица STREET.DBF: 3 записей относятся к регионам, которых нет в списке регионов: 50 (Московская "
            "обл), 80 (Агинский Бурятский АО), 99");
  EXPECT_EQ(ending.verdict, kYellow);
}

// A run whose control values all match has no such message, not even an empty one.
TEST(MismatchCauses, AMatchingRunHasNoCauses) {
  RunSandbox sandbox;
  EXPECT_EQ(sandbox.Run(ExampleRelease()), RunOutcome::kCompleted) << sandbox.observer.log;
  const Ending ending = EndingOf(sandbox);
  EXPECT_EQ(ending.causes, "");
  EXPECT_EQ(ending.verdict, "Все действия выполнены.");
  EXPECT_EQ(sandbox.observer.log.find("Причины"), std::string::npos);
}

// What the causes found do not explain is named as such, so that the lines of
// a table always add up to its difference; a table that matches is left out
// unless its header disagrees, and SOCRBASE.DBF is never compared.
TEST(MismatchCauses, WhatTheCausesDoNotExplainIsALineOfItsOwn) {
  RunCounters counters;
  counters.initial.altnames = 10;
  counters.initial.doma = 20;
  counters.initial.kladr = 30;
  counters.initial.socrbase = 40;
  counters.initial.street = 50;
  counters.saved.altnames = 10;
  counters.saved.doma = 12;
  counters.saved.kladr = 20;
  counters.saved.kladrOld = 5;
  counters.saved.street = 50;
  counters.initial.headerLines[static_cast<size_t>(KladrTableId::kSocrbase)] = "Таблица SOCRBASE.DBF: заголовок";
  counters.initial.headerLines[static_cast<size_t>(KladrTableId::kStreet)] = "Таблица STREET.DBF: заголовок";
  MismatchCauses causes;
  causes.tables[static_cast<size_t>(KladrTableId::kDoma)].markedDeleted = 3;
  causes.tables[static_cast<size_t>(KladrTableId::kDoma)].outsideRegionList = 4;
  causes.tables[static_cast<size_t>(KladrTableId::kDoma)].outsideByRegion = {{"07", 3}, {"05", 1}};
  causes.tables[static_cast<size_t>(KladrTableId::kKladr)].markedDeleted = 5;
  causes.regionTitles = {{"05", "Дагестан Респ"}};
  EXPECT_EQ(MismatchCausesText(counters, causes),
            "Причины расхождения:\r\n"
            "Таблица DOMA.DBF: 3 записей помечены в файле как удалённые\r\n"
            "Таблица DOMA.DBF: 4 записей относятся к регионам, которых нет в списке регионов: 05 (Дагестан Респ), "
            "07\r\n"
            "Таблица DOMA.DBF: 1 записей - причина не найдена, проверьте выпуск\r\n"
            "Таблица KLADR.DBF: 5 записей помечены в файле как удалённые\r\n"
            "Таблица SOCRBASE.DBF: заголовок\r\n"
            "Таблица STREET.DBF: заголовок");
  EXPECT_EQ(MismatchCausesText(RunCounters{}, MismatchCauses{}), "");
}

}  // namespace
}  // namespace kladr::test
