// kladr-pack --compare: two packages converted from releases with known
// differences give exactly those counts, in both formats, with the alarms and
// exit statuses they call for; an unreadable package stops it, named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/archive_reader.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/program_run.h"
#include "tests/support/release_fixture.h"
#include "tests/support/text_lines.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

// The new packages in the tests are converted a month after this moment, so their moment is later
// and no date alarm is expected. The exception is ANewPackageNotLaterThanTheOldOneIsAnAlarm, which
// sets its own moments. Package names carry the same moment with '-' in place of the spaces and
// colons.
const char* kOldMoment = "2010-05-17 09:05:00";
const char* kNewMoment = "2010-06-17 09:05:00";
const char* kOldPackage = "zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz";
const char* kNewPackage = "zelvo-zkladr.update.2010-06-17-09-05-00.tar.gz";
// Besides heading the CSV report, this line is looked for in the --help output and skipped by
// DifferingLines.
const char* kHeader = "region;kind;old;new;added;removed;changed";

// Splitting happens at every ';' with no quoting, starting from one empty field. So "" gives one
// empty field, "a;;b" gives three with the middle one empty, and a trailing ';' adds an empty last
// field.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (const char c : line) {
    if (c == ';') {
      fields.emplace_back();
    } else {
      fields.back().push_back(c);
    }
  }
  return fields;
}

// Zero-pads through printf formats: Number("%04d", 7) is "0007", and Number("%03d", 12) is "012".
std::string Number(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A region with `objects` places, `streets` streets, `houses` house records
// and `changes` code changes, every code distinct.
void AddRegion(ReleaseFixture& r, const std::string& code, const std::string& name, int objects, int streets,
               int houses, int changes) {
  r.kladr.push_back(RegionRow(code, name, "Респ"));
  // A place code is the region code, a three-digit place number and eight zeros: region "03",
  // place 2 gives "0300200000000", 13 characters.
  for (int i = 1; i <= objects; ++i)
    r.kladr.push_back({"Поселок " + std::to_string(i), "п", code + Number("%03d", i) + "00000000", "", "", "", "", "0"});
  // A street code is the region code, "001000000", a four-digit street number and "00": region
  // "01", street 8 gives "01001000000000800", whose character at index 14 is the street number's
  // last digit.
  for (int i = 1; i <= streets; ++i)
    r.street.push_back({"Улица " + std::to_string(i), "ул", code + "001000000" + Number("%04d", i) + "00", "", "", "", ""});
  // A house code is the region code, "0010000000001" and a four-digit house number, 19 characters:
  // region "02", house 9 gives "0200100000000010009".
  for (int i = 1; i <= houses; ++i)
    r.doma.push_back({std::to_string(i), "", "ДОМ", code + "0010000000001" + Number("%04d", i), "", "", "", ""});
  // Each change pairs an old code ending in "0" with a new code ending in "1", both built from the
  // same four-digit number, so no two pairs share a key.
  for (int i = 1; i <= changes; ++i)
    r.altnames.push_back({code + "0010000000" + Number("%04d", i) + "0", code + "0010000000" + Number("%04d", i) + "1", "5"});
}

// Regions 01 to 05 and 06, named so that their order by name differs from
// their code order.
ReleaseFixture BaseRelease() {
  // Region files count only the places, not the region's own row: the expected kladr total is 11 =
  // 2+2+3+2+1+1, and the street total is 20 = 10+3+2+2+2+1. Regions 03, 04 and 06 have no code
  // changes, so they have no altnames line.
  ReleaseFixture r;
  AddRegion(r, "01", "Адыгея", 2, 10, 2, 1);
  AddRegion(r, "02", "Башкортостан", 2, 3, 4, 1);
  AddRegion(r, "03", "Бурятия", 3, 2, 1, 0);
  AddRegion(r, "04", "Алтай", 2, 2, 2, 0);
  AddRegion(r, "05", "Дагестан", 1, 2, 1, 2);
  AddRegion(r, "06", "Ингушетия", 1, 1, 1, 0);
  // One abbreviation row for each short form the rows above use: Респ, п, ул and ДОМ.
  r.socrbase = {{"1", "Респ", "Республика", "104"}, {"3", "п", "Поселок", "303"}, {"5", "ул", "Улица", "529"},
                {"6", "ДОМ", "Дом", "001"}};
  return r;
}

// The row type must be named at each call, as in EraseIf<StreetRow>, because a lambda argument
// does not deduce the std::function parameter.
template <typename Row>
void EraseIf(std::vector<Row>& rows, const std::function<bool(const Row&)>& drop) {
  rows.erase(std::remove_if(rows.begin(), rows.end(), drop), rows.end());
}

// The differences of the packages' region files worked out here on their own,
// as CSV lines: keys split by ";" (no test name holds one), occurrences of a
// key matched in file order.
std::string ReferenceCsv(const fs::path& older, const fs::path& newer) {
  using Files = std::map<std::pair<std::string, int>, std::vector<std::string>>;
  // The kind's index in this array is the second half of a file key. std::set order therefore
  // lists each region's kinds as kladr, street, doma, altnames, with regions in code-string order,
  // which is the order the program's CSV must match.
  const char* kinds[] = {"kladr", "street", "doma", "altnames"};
  auto read = [&](const fs::path& package) {
    Files files;
    for (const TarEntry& e : ReadTarGz(package)) {
      // Entries outside a "/source/region_" path, such as regions.csv, are skipped.
      const size_t at = e.name.find("/source/region_");
      if (at == std::string::npos) continue;
      // The offset 8 skips "/source/", leaving "region_XX_kind.csv", whose characters 7 and 8 are
      // the region code.
      const std::string file = e.name.substr(at + 8);  // region_XX_kind.csv
      // Only a name that rebuilds exactly as region_<code>_<kind>.csv for one of the four kinds is
      // kept, so a stray name in the folder adds no file.
      for (int k = 0; k < 4; ++k)
        if (file == "region_" + file.substr(7, 2) + "_" + kinds[k] + ".csv") files[{file.substr(7, 2), k}] = Lines(e.data);
    }
    return files;
  };
  // Records are keyed by the code field: field 2 for kladr and street, field 3 for doma, and the
  // old and new codes joined for altnames. This matches the column order of the rows AddRegion
  // builds.
  auto key = [](const std::string& line, int kind) {
    const std::vector<std::string> fields = Fields(line);
    return kind == 3 ? fields[0] + ";" + fields[1] : fields[kind == 2 ? 3 : 2];
  };
  // A file present in only one package is compared against no lines, so a vanished region counts
  // all its records removed and a new one counts them all added.
  const Files a = read(older), b = read(newer);
  std::set<std::pair<std::string, int>> all;
  for (const auto& [k, lines] : a) all.insert(k);
  for (const auto& [k, lines] : b) all.insert(k);
  std::string csv = std::string(kHeader) + "\n";
  for (const auto& k : all) {
    std::map<std::string, std::vector<std::string>> oldByKey, newByKey;
    const std::vector<std::string> none;
    // `none` outlives every use of these references within the loop body, so binding a reference
    // to it is sound.
    const auto& oldLines = a.count(k) ? a.at(k) : none;
    const auto& newLines = b.count(k) ? b.at(k) : none;
    for (const std::string& line : oldLines) oldByKey[key(line, k.second)].push_back(line);
    for (const std::string& line : newLines) newByKey[key(line, k.second)].push_back(line);
    // Worked example from the combined case: old streets 1 to 10 and new streets 1 to 7 plus
    // "Улица 11" give 3 removed (8, 9, 10), 1 added and 0 changed. That is "01;street;10;8;1;3;0".
    size_t added = 0, removed = 0, changed = 0;
    for (const auto& [code, lines] : oldByKey) {
      const std::vector<std::string> empty;
      const auto& other = newByKey.count(code) ? newByKey.at(code) : empty;
      // Occurrences of one key pair up by position: two old lines against one new line compare the
      // first pair and count the second as removed.
      for (size_t i = 0; i < lines.size(); ++i) {
        if (i >= other.size()) ++removed;
        else if (lines[i] != other[i]) ++changed;
      }
      // New occurrences beyond the old count of the same key are counted as added.
      if (other.size() > lines.size()) added += other.size() - lines.size();
    }
    // Keys found only in the new file add all their lines.
    for (const auto& [code, lines] : newByKey)
      if (!oldByKey.count(code)) added += lines.size();
    csv += k.first + ";" + kinds[k.second] + ";" + std::to_string(oldLines.size()) + ";" +
           std::to_string(newLines.size()) + ";" + std::to_string(added) + ";" + std::to_string(removed) + ";" +
           std::to_string(changed) + "\n";
  }
  return csv;
}

// SetUp converts the base release once per test into root/old, and every comparison uses that
// package as OLD.
class KladrPackCompare : public ::testing::Test {
 protected:
  void SetUp() override {
    // A missing binary fails the test here, before any temporary folder is made.
    ASSERT_TRUE(fs::exists(KladrPackBinary())) << KladrPackBinary() << " is not built";
    root = MakeTempDir("kladr-compare");
    oldPackage = Convert(BaseRelease(), "old", kOldMoment) / kOldPackage;
  }
  void TearDown() override { fs::remove_all(root); }

  // Converts the release into root/<name>/ and returns that folder.
  fs::path Convert(const ReleaseFixture& release, const std::string& name, const char* moment) {
    // Both folders are emptied first. Cases reuse the name "new", and a package left there by an
    // earlier case would stay, or make the run decline to overwrite it.
    const fs::path source = root / (name + "-source"), dest = root / name;
    fs::remove_all(source);
    fs::remove_all(dest);
    fs::create_directories(source);
    fs::create_directories(dest);
    release.Write(source);
    const ProgramResult r = RunKladrPack(
        {"--source", source.string(), "--dest", dest.string(), "--moment", moment}, root);
    // This is an expectation, not an assertion, so the folder is returned even if conversion
    // failed and the later comparison shows the failure too.
    EXPECT_TRUE(r.status == 0 || r.status == 3) << r.out << r.err;
    return dest;
  }
  ProgramResult Compare(const fs::path& older, const fs::path& newer, std::vector<std::string> extra = {}) {
    // Extra arguments follow the two packages, in the order given.
    std::vector<std::string> args = {"--compare", older.string(), newer.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunKladrPack(args, root);
  }
  // The old package with the data of its entry ending in `suffix` changed, as
  // "new" package: a package as no run writes it.
  fs::path RepackedWith(const std::string& suffix, const std::function<void(std::string&)>& change) {
    std::vector<TarEntry> entries = ReadTarGz(oldPackage);
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const TarEntry& e) { return e.name.ends_with(suffix); });
    // The exception propagates out of the test body, which gtest reports as a failure.
    if (it == entries.end()) throw std::runtime_error("no entry " + suffix);
    change(it->data);
    ResealTarHeader(*it);
    const fs::path hostile = root / "hostile" / kNewPackage;
    fs::create_directories(hostile.parent_path());
    WriteBytes(hostile, GzipBytes(JoinTar(entries)));
    return hostile;
  }

  fs::path root, oldPackage;
};

// The CSV lines of the region files that differ: the counts or the records.
std::vector<std::string> DifferingLines(const std::string& csv) {
  std::vector<std::string> lines;
  for (const std::string& line : Lines(csv)) {
    const std::vector<std::string> f = Fields(line);
    // A line differs when the record count changed or any of added, removed or changed is
    // non-zero. A renamed record keeps both counts equal but shows changed = 1.
    if (line != kHeader && (f[2] != f[3] || f[4] != "0" || f[5] != "0" || f[6] != "0")) lines.push_back(line);
  }
  return lines;
}

TEST_F(KladrPackCompare, KnownDifferencesGiveExactlyTheirCountsAlarmsAndStatus) {
  struct Case {
    const char* difference;
    std::function<void(ReleaseFixture&)> change;
    std::vector<std::string> extra;      // further arguments
    std::vector<std::string> differing;  // the CSV lines that differ
    std::vector<std::string> alarms;     // the alarm lines, in order
  };
  // Ten streets down to 7 is a 30% drop, above the 20% allowed without --max-drop. With --max-drop
  // 30 the same drop raises no alarm and the exit status is 0.
  const std::string drop01 =
      "ТРЕВОГА: регион 01 \"Адыгея Респ\", street: записей стало меньше на 30% (10 → 7), допустимо не больше 20%";
  const std::string gone04 = "ТРЕВОГА: регион 04 \"Алтай Респ\" исчез: в новом пакете его нет";
  const std::string empty05 = "ТРЕВОГА: регион 05 \"Дагестан Респ\", altnames: записей не осталось (было 2)";
  auto removeStreets = [](ReleaseFixture& r) {
    // Index 14 is the street number's last digit, so this drops streets 8 and 9. The next line
    // drops street 10, leaving 7 of 10.
    EraseIf<StreetRow>(r.street, [](const StreetRow& s) { return s.code.starts_with("01") && s.code[14] >= '8'; });
    EraseIf<StreetRow>(r.street, [](const StreetRow& s) { return s.code == "01001000000001000"; });
  };
  auto addHouses = [](ReleaseFixture& r) {
    // Houses 5 to 7 join region 02's four, giving "02;doma;4;7;3;0;0".
    for (int i = 5; i <= 7; ++i)
      r.doma.push_back({std::to_string(i), "", "ДОМ", "020010000000001" + Number("%04d", i), "", "", "", ""});
  };
  auto renamePlace = [](ReleaseFixture& r) {
    // Place 2 of region 03 keeps its code, so it counts as one changed record, not a removal and
    // an addition.
    for (KladrRow& k : r.kladr)
      if (k.code == "0300200000000") k.name = "Поселок Новый";
  };
  auto dropRegion = [](ReleaseFixture& r) {
    // Every kind of region 04 is removed, so each of its region files has 2 records removed.
    EraseIf<KladrRow>(r.kladr, [](const KladrRow& k) { return k.code.starts_with("04"); });
    EraseIf<StreetRow>(r.street, [](const StreetRow& s) { return s.code.starts_with("04"); });
    EraseIf<DomaRow>(r.doma, [](const DomaRow& d) { return d.code.starts_with("04"); });
  };
  auto emptyChanges = [](ReleaseFixture& r) {
    // All of region 05's changes are removed, which empties its altnames file and raises the alarm
    // for an emptied kind.
    EraseIf<AltnamesRow>(r.altnames, [](const AltnamesRow& a) { return a.oldcode.starts_with("05"); });
  };
  const std::vector<Case> cases = {
      {"records removed in one region", removeStreets, {}, {"01;street;10;7;0;3;0"}, {drop01}},
      {"the same drop allowed by --max-drop", removeStreets, {"--max-drop", "30"}, {"01;street;10;7;0;3;0"}, {}},
      {"records added in another", addHouses, {}, {"02;doma;4;7;3;0;0"}, {}},
      {"a name changed in a third", renamePlace, {}, {"03;kladr;3;3;0;0;1"}, {}},
      {"a region gone", dropRegion, {}, {"04;kladr;2;0;0;2;0", "04;street;2;0;0;2;0", "04;doma;2;0;0;2;0"}, {gone04}},
      {"a kind emptied", emptyChanges, {}, {"05;altnames;2;0;0;2;0"}, {empty05}},
      {"all of them, a region added and one renamed to the end of the order",
       [&](ReleaseFixture& r) {
         removeStreets(r);
         addHouses(r);
         renamePlace(r);
         dropRegion(r);
         emptyChanges(r);
         // Region 07 has no houses and no changes, so only its kladr and street lines appear, both
         // counting everything as added.
         AddRegion(r, "07", "Кабардино-Балкарская", 1, 2, 0, 0);
         for (KladrRow& k : r.kladr)
           if (k.code == "0100000000000") k.name = "Ямало-Адыгея";
         // Street 11 is a code the old release never had, so the street line shows one addition
         // next to the three removals. Ten to 8 is a 20% drop, above the 19,5 given with a decimal
         // comma.
         r.street.push_back({"Улица 11", "ул", "01001000000001100", "", "", "", ""});
       },
       {"--format=text", "--max-drop", "19,5"},
       {"01;street;10;8;1;3;0", "02;doma;4;7;3;0;0", "03;kladr;3;3;0;0;1", "04;kladr;2;0;0;2;0",
        "04;street;2;0;0;2;0", "04;doma;2;0;0;2;0", "05;altnames;2;0;0;2;0", "07;kladr;0;1;1;0;0",
        "07;street;0;2;2;0;0"},
       {"ТРЕВОГА: регион 01 \"Адыгея Респ\", street: записей стало меньше на 20% (10 → 8), допустимо не больше 19,5%",
        gone04, empty05}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.difference);
    ReleaseFixture release = BaseRelease();
    c.change(release);
    // Each case converts a fresh "new" package from the base release with only its own change
    // applied.
    const fs::path newPackage = Convert(release, "new", kNewMoment) / kNewPackage;

    // The CSV run takes the case's arguments without --format=text, so the combined case keeps its
    // --max-drop 19,5 in both formats.
    std::vector<std::string> csvArgs = c.extra;
    std::erase(csvArgs, "--format=text");
    csvArgs.push_back("--format=csv");
    const ProgramResult csv = Compare(oldPackage, newPackage, csvArgs);
    // Exit status 3 stands for at least one alarm and 0 for none; the same report decides it in
    // both formats.
    EXPECT_EQ(csv.status, c.alarms.empty() ? 0 : 3) << csv.out << csv.err;
    // The program's whole CSV must equal the counts ReferenceCsv works out independently from the
    // same two packages.
    EXPECT_EQ(csv.out, ReferenceCsv(oldPackage, newPackage));
    EXPECT_EQ(DifferingLines(csv.out), c.differing) << csv.out;
    // In CSV mode each alarm is one line on standard error, so standard output holds only CSV.
    EXPECT_EQ(Lines(csv.err), c.alarms) << csv.err;

    const ProgramResult text = Compare(oldPackage, newPackage, c.extra);
    EXPECT_EQ(text.status, csv.status) << text.out;
    // In text mode standard error stays empty and the alarms come first on standard output,
    // followed by further lines, as the ASSERT_GT requires.
    EXPECT_EQ(text.err, "");
    const std::vector<std::string> lines = Lines(text.out);
    ASSERT_GT(lines.size(), c.alarms.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + c.alarms.size()), c.alarms) << text.out;
    EXPECT_NE(text.out.find("Старый пакет: обновление от 17.05.2010 09:05:00 GMT\n"
                            "Новый пакет: обновление от 17.06.2010 09:05:00 GMT\n"),
              std::string::npos)
        << text.out;
    // The report's last line counts the alarms, for example "Тревог: 3." for the combined case.
    EXPECT_EQ(lines.back(), c.alarms.empty() ? "Тревог нет." : "Тревог: " + std::to_string(c.alarms.size()) + ".");
  }
}

TEST_F(KladrPackCompare, TheTextNamesRegionsAddedAndVanishedAndTablesTheChangedKinds) {
  ReleaseFixture release = BaseRelease();
  EraseIf<KladrRow>(release.kladr, [](const KladrRow& k) { return k.code.starts_with("04"); });
  EraseIf<StreetRow>(release.street, [](const StreetRow& s) { return s.code.starts_with("04"); });
  EraseIf<DomaRow>(release.doma, [](const DomaRow& d) { return d.code.starts_with("04"); });
  AddRegion(release, "07", "Кабардино-Балкарская", 1, 2, 0, 0);
  // House 9 in region 02 takes its doma from 4 to 5 records, the +25,0% in the expected table.
  release.doma.push_back({"9", "", "ДОМ", "0200100000000010009", "", "", "", ""});
  const fs::path newPackage = Convert(release, "new", kNewMoment) / kNewPackage;
  const ProgramResult r = Compare(oldPackage, newPackage);
  // Region 04's disappearance is an alarm, hence status 3.
  EXPECT_EQ(r.status, 3);
  // The kladr total falls from 11 to 10, which is -9,1% (1/11 is about 9.09%). Regions 01, 03, 05
  // and 06 are unchanged, 4 of the 7 regions seen in either package.
  const std::string expectedParts[] = {
      "Новые регионы:\n  07 \"Кабардино-Балкарская Респ\"\n",
      "Исчезнувшие регионы:\n  04 \"Алтай Респ\"\n",
      "\nРегион 02 \"Башкортостан Респ\":\n"
      "  вид   было  стало  добавлено  удалено  изменено  изменение\n"
      "  doma     4      5          1        0         0     +25,0%\n",
      "\nРегион 04 \"Алтай Респ\":\n"
      "  вид     было  стало  добавлено  удалено  изменено  изменение\n"
      "  kladr      2      0          0        2         0    -100,0%\n"
      "  street     2      0          0        2         0    -100,0%\n"
      "  doma       2      0          0        2         0    -100,0%\n",
      "\nРегион 07 \"Кабардино-Балкарская Респ\":\n"
      "  вид     было  стало  добавлено  удалено  изменено  изменение\n"
      "  kladr      0      1          1        0         0      новые\n"
      "  street     0      2          2        0         0      новые\n",
      "\nИтого по всем регионам:\n"
      "  вид       было  стало  добавлено  удалено  изменено  изменение\n"
      "  kladr       11     10          1        2         0      -9,1%\n"
      "  street      20     20          2        2         0         0%\n",
      "\nРегионов без изменений: 4 из 7.\n",
  };
  // Each part is looked for on its own, so their order in the report is not checked.
  for (const std::string& part : expectedParts) EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
}

// Compared with itself a package shows no difference; its moment is not
// later than its own, which is the one alarm.
TEST_F(KladrPackCompare, APackageComparedWithItselfHasNoDifference) {
  const std::string alarm =
      "ТРЕВОГА: дата обновления нового пакета (17.05.2010 09:05:00 GMT) не позже даты старого "
      "(17.05.2010 09:05:00 GMT): сайты, загрузившие старый пакет, не предложат новый\n";
  for (const char* format : {"--format=csv", "--format=text"}) {
    const ProgramResult r = Compare(oldPackage, oldPackage, {format});
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    if (std::string(format) == "--format=csv") {
      EXPECT_EQ(r.err, alarm);
      EXPECT_EQ(DifferingLines(r.out), std::vector<std::string>{});
      // One header line plus kladr, street and doma lines for each of the 6 regions, plus altnames
      // for regions 01, 02 and 05: 1 + 18 + 3 = 22.
      EXPECT_EQ(Lines(r.out).size(), 1u + 6 * 3 + 3) << r.out;  // kladr, street, doma everywhere; 3 altnames
    } else {
      EXPECT_EQ(r.err, "");
      // In text mode the alarm opens standard output and is followed by an empty line.
      EXPECT_TRUE(r.out.starts_with(alarm + "\n")) << r.out;
      EXPECT_NE(r.out.find("Регионов без изменений: 6 из 6.\nТревог: 1.\n"), std::string::npos) << r.out;
    }
  }
}

// The sites that loaded OLD offer NEW only when its update moment is later.
TEST_F(KladrPackCompare, ANewPackageNotLaterThanTheOldOneIsAnAlarm) {
  struct Case {
    const char* moment;
    const char* package;
    int status;
  };
  // One second later is enough to clear the alarm. An equal or earlier moment gives status 3. The
  // equal case reuses the old name but is written under root/new, so it is a different file.
  const Case cases[] = {{"2010-05-17 09:05:01", "zelvo-zkladr.update.2010-05-17-09-05-01.tar.gz", 0},
                        {"2010-05-17 09:05:00", kOldPackage, 3},
                        {"2010-05-17 09:04:59", "zelvo-zkladr.update.2010-05-17-09-04-59.tar.gz", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    const fs::path newPackage = Convert(BaseRelease(), "new", c.moment) / c.package;
    const ProgramResult r = Compare(oldPackage, newPackage);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // No --format is given, so the text report is used, and its first line is the date alarm when
    // one is raised.
    EXPECT_EQ(r.out.starts_with("ТРЕВОГА: дата обновления нового пакета ("), c.status == 3) << r.out;
    EXPECT_EQ(r.out.find("Тревог нет.") != std::string::npos, c.status == 0) << r.out;
  }
}

TEST_F(KladrPackCompare, AnUnreadablePackageStopsItWithItsName) {
  const std::string bytes = ReadBytes(oldPackage);
  const fs::path truncated = root / "truncated" / kNewPackage, flipped = root / "flipped" / kNewPackage;
  const fs::path missing = root / "missing" / kNewPackage;
  fs::create_directories(truncated.parent_path());
  fs::create_directories(flipped.parent_path());
  // Keeps the first half of the gzip bytes, so the package ends early.
  WriteBytes(truncated, bytes.substr(0, bytes.size() / 2));
  std::string changed = bytes;
  // Flips one bit of the middle byte. What the reader reports for that is not fixed, so this case
  // checks only the package name.
  changed[changed.size() / 2] = static_cast<char>(changed[changed.size() / 2] ^ 0x10);
  WriteBytes(flipped, changed);
  struct Case {
    fs::path older, newer, named;
    const char* problem;  // what the line naming the package says; empty: any
  };
  // `missing` is never created. Each broken package is tried both as OLD and as NEW, and the
  // message must name that file.
  const std::vector<Case> cases = {
      {oldPackage, missing, missing, "файл не найден"},
      {missing, oldPackage, missing, "файл не найден"},
      {oldPackage, truncated, truncated, "файл обрывается"},
      {truncated, oldPackage, truncated, "файл обрывается"},
      {oldPackage, flipped, flipped, ""},
  };
  for (const Case& c : cases) {
    for (const char* format : {"--format=csv", "--format=text"}) {
      SCOPED_TRACE(c.named.string() + " " + format);
      const ProgramResult r = Compare(c.older, c.newer, {format});
      EXPECT_EQ(r.status, 1);
      // An unreadable package leaves standard output empty in both formats and exits with status
      // 1.
      EXPECT_EQ(r.out, "");
      EXPECT_TRUE(r.err.starts_with(c.named.string() + ": " + c.problem)) << r.err;
      EXPECT_TRUE(r.err.ends_with("Сравнение невозможно: пакет не читается.\n")) << r.err;
    }
  }
}

#ifndef _WIN32
// A report that never reached its reader (a full disk) is no success: one
// line on standard error says so, and the exit status is 1.
TEST_F(KladrPackCompare, AReportThatCannotBeWrittenExits1WithALine) {
  // sh runs the remaining arguments as the command with standard output sent to /dev/full; the
  // "sh" word fills $0. Every write there fails with ENOSPC.
  const std::vector<std::string> toFullDevice = {"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh"};
  for (const char* format : {"--format=csv", "--format=text"}) {
    SCOPED_TRACE(format);
    const ProgramResult r = RunKladrPack({"--compare", oldPackage.string(), oldPackage.string(), format}, root,
                                         toFullDevice);
    EXPECT_EQ(r.status, 1) << r.err;
    // The expected text includes strerror(ENOSPC) as the C library words it on this system.
    EXPECT_EQ(r.err, "kladr-pack: the report could not be written: " + std::string(std::strerror(ENOSPC)) + "\n");
  }
}
#endif

// A regions.csv of nothing but line ends (as many as its size bound lets in)
// is read as the regions it lists, none: every region of the other package
// vanished, and the comparison ends with its report.
TEST_F(KladrPackCompare, ARegionsListOfLineEndsListsNoRegion) {
  const fs::path hostile = RepackedWith("/source/regions.csv", [](std::string& data) {
    // Keeps the data up to and including its first "\r\n", then appends (4 << 20) - 64 = 4194240
    // newline bytes.
    data = data.substr(0, data.find("\r\n") + 2) + std::string((4u << 20) - 64, '\n');
  });
  const ProgramResult r = Compare(oldPackage, hostile);
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  // With no region listed, region 01 of the old package is reported among the vanished regions.
  EXPECT_NE(r.out.find("Исчезнувшие регионы:\n  01 \"Адыгея Респ\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Новых регионов нет."), std::string::npos) << r.out;
}

// A region file of more records than the comparison can keep within its
// memory ends it with a line saying so, exit 1, instead of taking the memory.
TEST_F(KladrPackCompare, ARegionFileBeyondTheMemoryBoundEndsItUnfinished) {
  const fs::path hostile = RepackedWith("/source/region_01_street.csv", [](std::string& data) {
    data.clear();
    // 2,200,000 records of 15 bytes each ("1;2;3;4;5;6;7" plus CRLF) make 33,000,000 bytes in a
    // single street file.
    for (int i = 0; i < 2'200'000; ++i) data += "1;2;3;4;5;6;7\r\n";
  });
  const ProgramResult r = Compare(oldPackage, hostile);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  // On this stop standard output stays empty; only this one line goes to standard error.
  EXPECT_EQ(r.err, "Сравнение не закончено: файл региона больше, чем сравнение может удержать в памяти (48 МиБ "
                   "ключей)\n");
}

TEST_F(KladrPackCompare, HelpDescribesIt) {
  const ProgramResult r = RunKladrPack({"--help"}, root);
  EXPECT_EQ(r.status, 0);
  // The CSV header is among the words, so the help shows the CSV column layout.
  for (const char* word : {"--compare OLD NEW", "--format=text|csv", "--max-drop PERCENT", kHeader})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST_F(KladrPackCompare, WrongUsageExitsWith2) {
  const std::string p = oldPackage.string();
  // The cases are one package instead of two, a format other than text or csv, --max-drop above
  // 100, below 0 or with no value, --format without --compare, --max-drop with --verify, and
  // --compare combined with --verify or with itself. Each must exit 2 with nothing on standard
  // output.
  const std::vector<std::vector<std::string>> cases = {
      {"--compare", p},
      {"--compare", p, "--format=csv"},
      {"--compare", p, p, "--format=xml"},
      {"--compare", p, p, "--max-drop", "150"},
      {"--compare", p, p, "--max-drop", "-5"},
      {"--compare", p, p, "--max-drop"},
      {"--format=csv"},
      {"--verify", p, "--max-drop", "10"},
      {"--compare", p, p, "--verify", p},
      {"--compare", p, p, "--compare", p, p},
  };
  for (const auto& args : cases) {
    const ProgramResult r = RunKladrPack(args, root);
    EXPECT_EQ(r.status, 2) << testing::PrintToString(args) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace kladr::test
