// kladr-pack --verify: packages as the program writes them pass; each kind of
// damage a copied, uploaded or downloaded package can suffer is caught with its
// own message naming the entry.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "output/cp1251.h"
#include "package/write/tar_writer.h"
#include "tests/support/example_release.h"
#include "tests/support/archive_reader.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/program_run.h"
#include "tests/support/text_lines.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

// The name Convert's package gets for the moment 2010-05-17 09:05:00: the stamp is the --moment
// with its space and colons turned into dashes, as the table in
// PackagesOfTheWholeMomentRangeAreIntact also shows.
const char* kPackage = "zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz";
// Every entry name in the package starts with this root, so Entry, Remove and IndexOf compare
// kRoot plus the path below it against the full tar name.
const char* kRoot = "zelvo/zkladr.update.2010-05-17-09-05-00/";
// Start of the one line an intact package gets.
const char* kIntact = "Пакет цел: ";
// Start of the last line for a damaged package, followed by the number of problems and the refusal
// sentence that EachKindOfDamageIsCaughtWithItsOwnMessage checks in full.
const char* kDamaged = "Пакет повреждён или несогласован: найдено проблем ";

// Each test gets its own temporary root with an empty dest folder, so packages written by one test
// never meet another's.
class KladrPackVerify : public ::testing::Test {
 protected:
  void SetUp() override {
    // An assertion in SetUp ends the test before any run, so a missing binary gives one clear
    // failure instead of a failure per case.
    ASSERT_TRUE(fs::exists(KladrPackBinary())) << KladrPackBinary() << " is not built";
    root = MakeTempDir("kladr-verify");
    dest = root / "dest";
    fs::create_directory(dest);
  }
  // Removes the whole tree, including every package and damaged copy a test wrote below root.
  void TearDown() override { fs::remove_all(root); }

  // Converts the release in `source` and returns the package's path.
  fs::path Convert(const fs::path& source) {
    // --overwrite lets one test convert several releases into the same dest, where each package
    // gets the same name and replaces the one before.
    const ProgramResult r = RunKladrPack(
        {"--source", source.string(), "--dest", dest.string(), "--moment", "2010-05-17 09:05:00", "--overwrite"},
        root);
    // Status 3 is accepted as well as 0: the moment-range test shows 3 for a run that still writes
    // a sound package. Any other status fails the test, but the path is still returned and Verify
    // then reports the file as it finds it.
    EXPECT_TRUE(r.status == 0 || r.status == 3) << r.out << r.err;
    return dest / kPackage;
  }
  // Only --verify and the path are passed; WrongUsageExits2AndAMissingFileExits1 shows that --dest
  // or --overwrite alongside it is a usage error.
  ProgramResult Verify(const fs::path& package) { return RunKladrPack({"--verify", package.string()}, root); }

  fs::path root, dest;
};

TEST_F(KladrPackVerify, PackagesAsWrittenAreIntact) {
  // The sample release (a control value differs on purpose), the worked example
  // (a region without houses), and names that need quoting.
  ReleaseFixture quoted = ExampleRelease();
  // A semicolon and double quotes inside names force the writer to quote CSV fields, and --verify
  // must still read the lines as whole fields.
  quoted.kladr[1].name = "Зеленоград; \"новый\"";
  quoted.street[0].name = "Ленина \"старая\"";
  const fs::path example = root / "example", withQuotes = root / "quoted";
  fs::create_directory(example);
  fs::create_directory(withQuotes);
  ExampleRelease().Write(example);
  quoted.Write(withQuotes);

  // All three sources yield the same package name, so each conversion overwrites the last one
  // before it is verified.
  for (const fs::path& source : {fs::path(KLADR_SOURCE_DIR) / "samples" / "release", example, withQuotes}) {
    const fs::path package = Convert(source);
    const ProgramResult r = Verify(package);
    EXPECT_EQ(r.status, 0) << source << "\n" << r.out;
    const std::vector<std::string> lines = Lines(r.out);
    // An intact package produces exactly one line, the verdict, and nothing on standard error.
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_TRUE(lines[0].starts_with(kIntact)) << lines[0];
    EXPECT_EQ(r.err, "");
  }
}

// The package of the sample release with one change made to its tar stream.
using TarChange = std::function<void(std::vector<TarEntry>&)>;

// Looks up an entry by its path below the root; a missing entry throws, which ends the running
// case with an error instead of silently damaging nothing.
TarEntry& Entry(std::vector<TarEntry>& entries, const std::string& below) {
  const auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const TarEntry& e) { return e.name == kRoot + below; });
  if (it == entries.end()) throw std::runtime_error("no entry " + below);
  return *it;
}
// Erases the first entry with that path below the root; the lists these cases change always hold
// it.
void Remove(std::vector<TarEntry>& entries, const std::string& below) {
  entries.erase(std::find_if(entries.begin(), entries.end(), [&](const TarEntry& e) { return e.name == kRoot + below; }));
}
// Position of an entry, used where two entries swap places; throws like Entry when the path is
// absent.
size_t IndexOf(const std::vector<TarEntry>& entries, const std::string& below) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].name == kRoot + below) return i;
  throw std::runtime_error("no entry " + below);
}

// A new data file entry below the root, made from the header of `model`.
TarEntry NewFile(const TarEntry& model, const std::string& below, const std::string& data) {
  // The copy keeps the model's header fields (mode, type and the rest), so only the name and the
  // data are new.
  TarEntry e = model;
  e.name = kRoot + below;
  e.data = data;
  // Rewrites the 100-byte name field at offset 0, padded with NULs; a name longer than 100 bytes
  // does not fit it.
  ResealTarHeader(e, 0, std::string(e.name) + std::string(100 - e.name.size(), '\0'));
  return e;
}

// Each case builds one damaged package from the sample release's intact one, writes it, and
// expects exit 1, a problem line starting with the case's message, and a verdict that counts the
// problem lines.
TEST_F(KladrPackVerify, EachKindOfDamageIsCaughtWithItsOwnMessage) {
  const fs::path intact = Convert(fs::path(KLADR_SOURCE_DIR) / "samples" / "release");
  const std::string packageBytes = ReadBytes(intact);
  const std::vector<TarEntry> entries = ReadTarGz(intact);

  // A case with null bytes checks the file name alone: the loop writes the intact bytes under a
  // name of the wrong form.
  struct Case {
    const char* damage;
    std::function<std::string()> bytes;  // the damaged package
    std::string message;                  // a line of the output starts with it
  };
  // Builds lazily: the returned function copies the intact entry list, applies the change and
  // gzips the rejoined tar, so no case sees another's change. It holds `entries` by reference and
  // must run while the test body is alive.
  auto changed = [&](const TarChange& change) {
    return [&entries, change] {
      std::vector<TarEntry> copy = entries;
      change(copy);
      return GzipBytes(JoinTar(copy));
    };
  };
  // A change to the tar stream itself, or to the gzip file's bytes.
  const std::string tar = JoinTar(entries);
  auto tarChanged = [&](const std::function<void(std::string&)>& change) {
    return [&tar, change] {
      std::string copy = tar;
      change(copy);
      return GzipBytes(copy);
    };
  };
  // Changes the gzip file's own bytes (header, trailer), leaving the compressed data as written.
  auto gzipChanged = [&](const std::function<void(std::string&)>& change) {
    return [&packageBytes, change] {
      std::string copy = packageBytes;
      change(copy);
      return copy;
    };
  };
  // Where the log's entry starts in the tar stream, and where the two end blocks start.
  size_t logHeader = 0;
  // Sums the blocks of every entry but the last: a 512-byte header plus data rounded up to whole
  // blocks, so 100 bytes of data take 512 + 512 = 1024 bytes. The sum is the offset of the log's
  // header, the log being the package's last entry.
  for (size_t i = 0; i + 1 < entries.size(); ++i) logHeader += 512 + (entries[i].data.size() + 511) / 512 * 512;
  // A tar stream ends with two zero blocks of 512 bytes, so they start 1024 bytes before its end.
  const size_t endBlocks = tar.size() - 1024;
  const std::string log = "source/log.txt";
  const std::string package = std::string(kPackage) + ": ";
  const std::vector<Case> cases = {
      {"truncated file", [&] { return packageBytes.substr(0, packageBytes.size() * 2 / 3); },
       "zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz: файл обрывается: сжатые данные не закончены"},
      {"a flipped byte in the compressed data",
       [&] {
         std::string b = packageBytes;
         // Only the package prefix is expected: how inflate meets a flipped bit varies, and
         // TheFlippedByteIsNamedAsDamageOfTheCompressedData checks the wording.
         b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x10);
         return b;
       },
       "zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz: "},
      {"a data file missing", changed([](auto& e) { Remove(e, "source/region_77_street.csv"); }),
       "source/region_77_street.csv: файл отсутствует, а regions.csv указывает его (строка "},
      {"a wizard entry missing", changed([](auto& e) { Remove(e, "scripts/loader.php"); }),
       "scripts/loader.php: запись мастера отсутствует"},
      {"a header checksum broken",
       changed([](auto& e) {
         // The tar header checksum field spans offsets 148–155; offset 150 holds one of its
         // digits.
         std::string& h = Entry(e, "source/socrbase.csv").header;
         // Toggling between '1' and '2' always changes the digit, whatever it was.
         h[150] = h[150] == '1' ? '2' : '1';  // a digit of the checksum field
       }),
       "source/socrbase.csv: контрольная сумма заголовка не совпадает: записано "},
      {"a size in regions.csv that does not match",
       changed([](auto& e) {
         // Region 75's kladr file: 159 bytes stated as 158 (same length, same entry size).
         std::string& data = Entry(e, "source/regions.csv").data;
         const size_t at = data.find(";159;403;");
         ASSERT_NE(at, std::string::npos);
         // At+3 is the size's last digit: 159 becomes 158, one character for one, so the entry's
         // length, its header and its tar padding stay as written and only the stated size
         // disagrees.
         data[at + 3] = '8';
       }),
       "source/regions.csv: строка 5, регион 75: размер region_75_kladr.csv указан 158 байт, в пакете 159 байт"},
      {"two lines merged into one",
       changed([](auto& e) {
         std::string& data = Entry(e, "source/region_77_kladr.csv").data;
         data[data.find('\n')] = ';';
       }),
       "source/region_77_kladr.csv: строка 1: полей 16 вместо 8"},

      // The gzip file.
      {"an empty file", [] { return std::string(); }, package + "файл пуст"},
      {"no gzip signature", [&] { return tar; }, package + "это не файл gzip (нет подписи 1F 8B в начале)"},
      {"cut in the gzip header", [&] { return packageBytes.substr(0, 6); },
       package + "файл обрывается в заголовке gzip"},
      {"an unknown compression method", gzipChanged([](std::string& b) { b[2] = 7; }),
       package + "заголовок gzip указывает неизвестный метод сжатия 7"},
      {"reserved header flags", gzipChanged([](std::string& b) { b[3] = static_cast<char>(b[3] | 0x80); }),
       package + "в заголовке gzip установлены зарезервированные флаги"},
      {"a wrong header checksum",
       gzipChanged([](std::string& b) {
         // With FHCRC set, a reader expects a two-byte header CRC right after the 10 fixed bytes;
         // two zero bytes are put there, and the verifier must report them as not matching.
         b[3] = static_cast<char>(b[3] | 0x02);  // FHCRC: two bytes of CRC follow the fixed header
         b.insert(10, "\x00\x00", 2);
       }),
       package + "контрольная сумма заголовка gzip не совпадает"},
      {"a wrong CRC-32", gzipChanged([](std::string& b) { b[b.size() - 8] = static_cast<char>(b[b.size() - 8] ^ 1); }),
       package + "контрольная сумма CRC-32 распакованных данных не совпадает: записано "},
      {"a wrong length", gzipChanged([](std::string& b) { b[b.size() - 4] = static_cast<char>(b[b.size() - 4] ^ 1); }),
       package + "длина распакованных данных не совпадает: записано "},
      {"no CRC-32 and length at the end", [&] { return packageBytes.substr(0, packageBytes.size() - 8); },
       package + "файл обрывается: нет контрольной суммы CRC-32 и длины в конце"},

      // The tar stream.
      {"cut inside an entry's data", tarChanged([&](std::string& t) { t.resize(logHeader + 512 + 100); }),
       log + ": архив tar обрывается внутри данных записи"},
      {"cut inside a header", tarChanged([&](std::string& t) { t.resize(logHeader + 100); }),
       "source/sale_standard_loc_full.csv: архив tar обрывается в заголовке следующей записи"},
      {"no end blocks", tarChanged([&](std::string& t) { t.resize(endBlocks); }),
       package + "архив tar не заканчивается двумя пустыми блоками"},
      {"one end block", tarChanged([&](std::string& t) { t.resize(endBlocks + 512); }),
       package + "архив tar заканчивается одним пустым блоком вместо двух"},
      {"an end block before an entry", tarChanged([&](std::string& t) { t.insert(logHeader, 512, '\0'); }),
       log + ": перед заголовком записи стоит пустой блок конца архива"},
      {"a checksum field that is not a number",
       changed([](auto& e) { Entry(e, "source/log.txt").header.replace(148, 6, "xxxxxx"); }),
       log + ": поле контрольной суммы заголовка испорчено"},
      {"a size field that is not a number",
       changed([](auto& e) { ResealTarHeader(Entry(e, "source/log.txt"), 124, "xxxxxxxxxxx"); }),
       log + ": поле размера в заголовке испорчено; дальше архив не читается"},

      // The layout.
      {"a wrong file name", nullptr, "package.tar.gz: имя файла не вида zelvo-zkladr.update.<гггг-мм-дд-чч-мм-сс>.tar.gz"},
      {"no root folder first", changed([](auto& e) { e.erase(e.begin()); }),
       "zelvo/zkladr.update.2010-05-17-09-05-00/.description.php: первая запись должна быть корневой папкой мастера "},
      {"an entry twice", changed([](auto& e) { e.insert(e.end() - 1, Entry(e, "source/socrbase.csv")); }),
       "source/socrbase.csv: запись встречается дважды"},
      {"a wizard entry out of place",
       changed([](auto& e) { std::swap(e[IndexOf(e, "wizard.php")], e[IndexOf(e, "js/import.js")]); }),
       "images: запись мастера стоит не на своём месте"},
      {"a wizard folder as a file", changed([](auto& e) { ResealTarHeader(Entry(e, "images"), 156, "0"); }),
       "images: должна быть папкой"},
      {"a wizard file as a folder", changed([](auto& e) { ResealTarHeader(Entry(e, "wizard.php"), 156, "5"); }),
       "wizard.php: должна быть файлом"},
      {"an entry below a data folder",
       changed([](auto& e) { e.insert(e.end() - 1, NewFile(e.back(), "source/x/y.csv", "1\n")); }),
       "source/x/y.csv: лишняя запись: в пакете её быть не должно"},
      {"a data file among the wizard's entries",
       changed([](auto& e) {
         const TarEntry moved = Entry(e, "source/socrbase.csv");
         Remove(e, "source/socrbase.csv");
         // Index 3 lies among the wizard's entries at the start of the package.
         e.insert(e.begin() + 3, moved);
       }),
       "source/socrbase.csv: файл данных стоит среди записей мастера"},
      {"an unknown data file", changed([](auto& e) { e.insert(e.end() - 1, NewFile(e.back(), "source/extra.csv", "1\n")); }),
       "source/extra.csv: лишний файл: такого файла данных пакет не содержит"},
      {"a required data file missing", changed([](auto& e) { Remove(e, "source/socrbase.csv"); }),
       "source/socrbase.csv: файл данных отсутствует"},
      {"the log not last", changed([](auto& e) { std::swap(e[e.size() - 1], e[e.size() - 2]); }),
       "source/log.txt: должен быть последней записью пакета"},

      // regions.csv against the files.
      {"an empty regions.csv",
       changed([](auto& e) {
         Entry(e, "source/regions.csv").data.clear();
         // The header is resealed after the data is emptied, so the empty file is what gets
         // reported and not a header that no longer agrees with it.
         ResealTarHeader(Entry(e, "source/regions.csv"));
       }),
       "source/regions.csv: файл пуст"},
      {"no time stamp in line 1", changed([](auto& e) { Entry(e, "source/regions.csv").data[0] = 'x'; }),
       "source/regions.csv: строка 1: нет метки времени обновления"},
      {"a time stamp other than the package's",
       changed([](auto& e) { Entry(e, "source/regions.csv").data[9] = '1'; }),
       "source/regions.csv: строка 1: метка времени 1274087101 не совпадает с датой пакета 2010-05-17-09-05-00"},
      {"a region listed twice",
       changed([](auto& e) {
         std::string& data = Entry(e, "source/regions.csv").data;
         data.replace(data.find("\n59;") + 1, 2, "75");
       }),
       "source/regions.csv: строка 9, регион 75: регион указан дважды"},
      {"a size that is not a number",
       changed([](auto& e) {
         std::string& data = Entry(e, "source/regions.csv").data;
         // The last digit of 159 becomes 'x', giving the size text "15x".
         data[data.find(";159;403;") + 3] = 'x';
       }),
       "source/regions.csv: строка 5, регион 75: размер файла region_75_kladr.csv не число: \"15x\""},
      {"a file where regions.csv says size 0",
       changed([](auto& e) { e.insert(e.end() - 1, NewFile(e.back(), "source/region_92_doma.csv", "")); }),
       "source/region_92_doma.csv: файл есть, а regions.csv указывает размер 0 (строка "},
      {"a region file of a region not listed",
       changed([](auto& e) { e.insert(e.end() - 1, NewFile(e.back(), "source/region_33_kladr.csv", "")); }),
       "source/region_33_kladr.csv: файл не учтён в regions.csv: региона 33 там нет"},

      // log.txt against the files.
      {"the log names a file the package lacks and misses one it has",
       changed([](auto& e) {
         std::string& data = Entry(e, "source/log.txt").data;
         // Offset 8 from the parenthesis is the 'e' of socrbase, so the log now names
         // socrbasX.csv. The case after this one makes the same change and expects the other of
         // its two problems.
         data[data.find("(socrbase.csv") + 8] = 'X';
       }),
       "source/log.txt: нет сведений о файле socrbase.csv"},
      {"the log names a file that is not there",
       changed([](auto& e) {
         std::string& data = Entry(e, "source/log.txt").data;
         data[data.find("(socrbase.csv") + 8] = 'X';
       }),
       "source/log.txt: указан файл socrbasX.csv, которого в пакете нет"},
      {"the log gives other bytes",
       changed([](auto& e) {
         std::string& data = Entry(e, "source/log.txt").data;
         // The log is in Windows-1251, so the searched text is converted first. The search starts
         // at regions.csv's mention, and the character before " байт)" is the last digit of its
         // byte count.
         const size_t at = data.find(Utf8ToWindows1251(" байт)"), data.find("(regions.csv, ")) - 1;
         // A '1' becomes '2' and anything else '1', so the digit always changes.
         data[at] = data[at] == '1' ? '2' : '1';
       }),
       "source/log.txt: для файла regions.csv указано "},
      {"the log gives other record counts",
       changed([](auto& e) {
         std::string& data = Entry(e, "source/log.txt").data;
         // The same change to the last digit of region_77_street.csv's record count.
         const size_t at = data.find(Utf8ToWindows1251(" записей"), data.find("region_77_street.csv: ")) - 1;
         data[at] = data[at] == '1' ? '2' : '1';
       }),
       "source/log.txt: для файла region_77_street.csv указано записей "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    // Without bytes of its own: the intact package under another name.
    const fs::path damaged = root / "damaged" / (c.bytes ? kPackage : "package.tar.gz");
    fs::create_directories(damaged.parent_path());
    WriteBytes(damaged, c.bytes ? c.bytes() : packageBytes);
    const ProgramResult r = Verify(damaged);
    EXPECT_EQ(r.status, 1) << r.out;
    const std::vector<std::string> lines = Lines(r.out);
    // At least one problem line plus the verdict line.
    ASSERT_GE(lines.size(), 2u) << r.out;
    // The last line is the verdict, so only the lines before it are searched for the case's
    // message.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end() - 1, [&](const std::string& l) { return l.starts_with(c.message); }))
        << r.out;
    EXPECT_TRUE(lines.back().starts_with(kDamaged)) << lines.back();
    // The verdict's count must equal the number of problem lines, e.g. three problem lines give
    // four lines and the count 3.
    EXPECT_EQ(lines.back(), kDamaged + std::to_string(lines.size() - 1) + ". Публиковать его нельзя.");
  }
}

TEST_F(KladrPackVerify, TheFlippedByteIsNamedAsDamageOfTheCompressedData) {
  // Whichever way inflate meets the change (a bad code, a stream that never
  // ends, or silently other bytes), the verdict is about the compressed data
  // and nothing else.
  const fs::path intact = Convert(fs::path(KLADR_SOURCE_DIR) / "samples" / "release");
  const std::string bytes = ReadBytes(intact);
  const std::string archive = Gunzip(bytes);
  // Four positions spread over the compressed data; bytes.size() - 100 stays clear of the 8-byte
  // trailer.
  for (const size_t at : {size_t{200}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 100}) {
    std::string b = bytes;
    b[at] = static_cast<char>(b[at] ^ 0x01);
    // The intact package is overwritten in place, so each flip starts from the intact bytes kept
    // in `bytes`.
    WriteBytes(intact, b);
    const ProgramResult r = Verify(intact);
    if (r.status == 0) {
      // Now and then the flipped bit is one that inflate never turns into
      // output (the length of a code that no symbol uses, say): the archive,
      // its CRC-32 and its length are then exactly the intact ones, and
      // "intact" is the right verdict. (The bytes differ with the run's clock.)
      std::string inflated;
      // When --verify passes, the test inflates the changed file itself and demands the very
      // archive the intact one held.
      ASSERT_NO_THROW(inflated = Gunzip(b)) << at << "\n" << r.out;
      EXPECT_TRUE(inflated == archive) << at << ": other bytes, yet called intact\n" << r.out;
      continue;
    }
    EXPECT_EQ(r.status, 1) << at;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_GE(lines.size(), 2u) << r.out;
    // Every problem line, all but the last, must name the package and speak of damage or of a
    // mismatch, never of tar or layout problems.
    for (auto line = lines.begin(); line + 1 != lines.end(); ++line) {
      EXPECT_TRUE(line->starts_with(std::string(kPackage) + ": ")) << at << "\n" << r.out;
      EXPECT_TRUE(line->find("повреждены") != std::string::npos || line->find("повреждён") != std::string::npos ||
                  line->find("не совпадает") != std::string::npos)
          << at << "\n" << r.out;
    }
  }
}

TEST_F(KladrPackVerify, ThePackageMustKeepItsNameAndEndAfterItsLastBlock) {
  const fs::path intact = Convert(fs::path(KLADR_SOURCE_DIR) / "samples" / "release");
  // The copy keeps its contents but carries a later stamp in its name, so only the name disagrees
  // with the root folder.
  const fs::path renamed = dest / "zelvo-zkladr.update.2011-01-01-00-00-00.tar.gz";
  fs::copy_file(intact, renamed);
  ProgramResult r = Verify(renamed);
  EXPECT_EQ(r.status, 1);
  // The contents are judged on their own: the name is the one problem, and
  // the line says which name the package should have.
  EXPECT_EQ(Lines(r.out).front(), std::string(kRoot) +
                                      ": метка корневой папки не совпадает с меткой в имени файла "
                                      "zelvo-zkladr.update.2011-01-01-00-00-00.tar.gz: пакет должен называться " +
                                      kPackage);
  // One problem line plus the verdict: the contents themselves pass.
  EXPECT_EQ(Lines(r.out).size(), 2u) << r.out;
  // A name not of the stamped form at all gets its own message, again with the name the package
  // should have.
  const fs::path otherName = dest / "package.tar.gz";
  fs::rename(renamed, otherName);
  r = Verify(otherName);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Lines(r.out).front(), "package.tar.gz: имя файла не вида zelvo-zkladr.update.<гггг-мм-дд-чч-мм-сс>.tar.gz: "
                                  "мастер устанавливается под меткой из имени: пакет должен называться " +
                                      std::string(kPackage));
  EXPECT_EQ(Lines(r.out).size(), 2u) << r.out;
  // Moved back so the contents can be read from `renamed` below.
  fs::rename(otherName, renamed);

  // The four bytes of "junk" follow the gzip trailer, and the report counts them.
  WriteBytes(intact, ReadBytes(intact) + "junk");
  r = Verify(intact);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(std::string(kPackage) + ": после конца сжатых данных есть ещё 4 байт"), std::string::npos)
      << r.out;

  std::vector<TarEntry> entries = ReadTarGz(renamed);
  // A third zero block of 512 bytes follows the two end blocks inside a freshly gzipped stream.
  WriteBytes(intact, GzipBytes(JoinTar(entries) + std::string(512, '\0')));
  r = Verify(intact);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("после двух пустых блоков конца архива tar есть ещё 512 байт"), std::string::npos) << r.out;
}

// The verdict depends on how far the bytes match the signature, not on how long the file is: a
// lone 0x1F is cut in the header, while 1F 8C is no gzip even at three bytes.
TEST_F(KladrPackVerify, AFileThatIsNotGzipIsCalledSoWhateverItsLength) {
  const struct {
    std::string bytes;
    const char* problem;
  } cases[] = {
      {"", "файл пуст"},
      {"hello", "это не файл gzip (нет подписи 1F 8B в начале)"},
      {"\x1F", "файл обрывается в заголовке gzip"},
      {"\x1F\x8B\x08", "файл обрывается в заголовке gzip"},
      {"\x1F\x8C\x08", "это не файл gzip (нет подписи 1F 8B в начале)"},
      {"KLADR tables, not a package at all", "это не файл gzip (нет подписи 1F 8B в начале)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    WriteBytes(dest / kPackage, c.bytes);
    const ProgramResult r = Verify(dest / kPackage);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Lines(r.out).front(), std::string(kPackage) + ": " + c.problem) << r.out;
  }
}

#ifndef _WIN32
// An intact package whose report cannot be written (a full disk) is no
// success: one line on standard error, exit 1.
TEST_F(KladrPackVerify, AReportThatCannotBeWrittenExits1WithALine) {
  const fs::path example = root / "example";
  fs::create_directory(example);
  ExampleRelease().Write(example);
  const fs::path package = Convert(example);
  // /dev/full fails every write with ENOSPC. "sh" becomes $0, so the program and arguments that
  // follow land in "$@" and exec replaces the shell with standard output redirected.
  const std::vector<std::string> toFullDevice = {"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh"};
  const ProgramResult r = RunKladrPack({"--verify", package.string()}, root, toFullDevice);
  EXPECT_EQ(r.status, 1) << r.err;
  // The reason is strerror's text for ENOSPC in the test's own locale.
  EXPECT_EQ(r.err, "kladr-pack: the report could not be written: " + std::string(std::strerror(ENOSPC)) + "\n");
  // Under a Russian locale the reason is Russian too, in the words of the run's
  // own messages.
  const ProgramResult russian = RunKladrPack(
      {"--verify", package.string()}, root,
      {"env", "-u", "LC_ALL", "-u", "LC_MESSAGES", "LANG=ru_RU.UTF-8", "/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh"});
  EXPECT_EQ(russian.status, 1) << russian.err;
  EXPECT_EQ(russian.err, "kladr-pack: отчёт не удалось записать: на диске не хватает места\n");
  // The same package verifies with status 0 when its report can be written, so the status 1 above
  // came from the failed write alone.
  EXPECT_EQ(Verify(package).status, 0);
}
#endif

TEST_F(KladrPackVerify, WrongUsageExits2AndAMissingFileExits1) {
  // Four misuses: no path, --dest or --overwrite alongside --verify, and an empty value; each
  // exits 2 and points to --help.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--verify"}, {"--verify", "p.tar.gz", "--dest", "."},
        {"--verify", "p.tar.gz", "--overwrite"}, {"--verify="}}) {
    const ProgramResult r = RunKladrPack(args, root);
    EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
    EXPECT_NE(r.err.find("kladr-pack --help"), std::string::npos) << r.err;
  }
  // No package has been written in this test, so the file is missing: that is a problem with the
  // package (exit 1), not with the usage.
  const ProgramResult r = Verify(dest / kPackage);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Lines(r.out).front(), std::string(kPackage) + ": файл не найден");
}


// Every moment a package can be written for is one --verify accepts, the
// first one the sites' wizard takes up to the last the 32-bit timestamp holds
// (which lies far ahead of the clock: a yellow run, but a sound package).
TEST_F(KladrPackVerify, PackagesOfTheWholeMomentRangeAreIntact) {
  const fs::path example = root / "example";
  fs::create_directory(example);
  ExampleRelease().Write(example);
  struct Case {
    const char* moment;
    const char* stamp;
    int status;
  };
  // 2008-01-10 21:20:00 is update time 1200000000 and 2038-01-19 03:14:07 is 2^31 − 1 seconds; the
  // last run ends with status 3 yet writes a package --verify accepts.
  const Case cases[] = {{"2008-01-10 21:20:00", "2008-01-10-21-20-00", 0},
                        {"2010-05-17 09:05:00", "2010-05-17-09-05-00", 0},
                        {"2038-01-19 03:14:07", "2038-01-19-03-14-07", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    // Without --overwrite: each moment gives a different file name.
    const ProgramResult written =
        RunKladrPack({"--source", example.string(), "--dest", dest.string(), "--moment", c.moment}, root);
    ASSERT_EQ(written.status, c.status) << written.out;
    const ProgramResult r = Verify(dest / (std::string("zelvo-zkladr.update.") + c.stamp + ".tar.gz"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.out.starts_with(kIntact)) << r.out;
  }
}



// A package dated before 2008-01-10 21:20:00 (update time 1200000000) is one
// the wizard refuses on every site: none is written any more, but one made
// before (or by hand) must not pass as sound.
TEST_F(KladrPackVerify, APackageTheWizardRefusesForItsDateIsAProblem) {
  const fs::path example = root / "example";
  fs::create_directory(example);
  ExampleRelease().Write(example);
  const std::vector<TarEntry> entries = ReadTarGz(Convert(example));
  const std::string oldStamp = "2010-05-17-09-05-00";
  struct Case {
    const char* stamp;
    const char* updateTime;
    bool refused;
  };
  // The bound is 1200000000: one second below it is refused, the bound itself accepted.
  const Case cases[] = {{"2007-04-10-00-00-00", "1176163200", true},
                        {"2008-01-10-21-19-59", "1199999999", true},
                        {"2008-01-10-21-20-00", "1200000000", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stamp);
    // The same package under the other stamp: every name and text that carries it.
    std::vector<TarEntry> copy = entries;
    for (TarEntry& e : copy) {
      // The stamp is replaced in the header as well as the name, since the header holds the name.
      for (std::string* text : {&e.name, &e.header, &e.data})
        for (size_t at; (at = text->find(oldStamp)) != std::string::npos;) text->replace(at, oldStamp.size(), c.stamp);
      // The first line of regions.csv, up to its newline, is replaced whole with the case's update
      // time.
      if (e.name.ends_with("/source/regions.csv")) e.data.replace(0, e.data.find('\n'), c.updateTime);
      // Resealed after the replacements so the headers agree with the changed names and data,
      // leaving the date as the one problem.
      ResealTarHeader(e);
    }
    const fs::path package = dest / (std::string("zelvo-zkladr.update.") + c.stamp + ".tar.gz");
    WriteBytes(package, GzipBytes(JoinTar(copy)));
    const ProgramResult r = Verify(package);
    if (!c.refused) {
      EXPECT_EQ(r.status, 0) << r.out;
      continue;
    }
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(Lines(r.out).front(), std::string("source/regions.csv: строка 1: метка времени ") + c.updateTime +
                                        " меньше 1200000000: мастер на сайте такой пакет не примет")
        << r.out;
    // The count 1 confirms the date is the only problem found.
    EXPECT_TRUE(Lines(r.out).back().starts_with(kDamaged + std::string("1."))) << r.out;
  }
}

// regions.csv and log.txt are read whole, so their size and the regions they
// list are bounded by what a package can hold.
TEST_F(KladrPackVerify, ListsBeyondWhatAPackageCanHoldAreProblemsNotMemory) {
  const std::vector<TarEntry> entries = ReadTarGz(Convert(fs::path(KLADR_SOURCE_DIR) / "samples" / "release"));
  auto withData = [&](const std::string& below, const std::function<void(std::string&)>& change) {
    std::vector<TarEntry> copy = entries;
    TarEntry& entry = Entry(copy, below);
    change(entry.data);
    // A fresh header with the new size replaces the old one, so the tar stream stays readable and
    // only the oversized list is at fault.
    entry.header = BuildTarHeader(entry.name, static_cast<int64_t>(entry.data.size()), 0, '0');
    return GzipBytes(JoinTar(copy));
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::string line;
  };
  const Case cases[] = {
      {"regions.csv beyond 4 MiB", withData("source/regions.csv", [](std::string& d) { d.append(4u << 20, '\n'); }),
       "source/regions.csv: файл больше 4194304 байт: такого пакет не содержит"},
      {"log.txt beyond 4 MiB", withData("source/log.txt", [](std::string& d) { d.append(4u << 20, '('); }),
       "source/log.txt: файл больше 4194304 байт: такого пакет не содержит"},
      {"201 regions", withData("source/regions.csv",
                               [](std::string& d) {
                                 // Starting from size-2 skips the final newline, so the search
                                 // finds the newline before the last line and the copy is that
                                 // whole line, newline included.
                                 const size_t lastLine = d.rfind('\n', d.size() - 2) + 1;
                                 const std::string line = d.substr(lastLine);
                                 // 201 more copies of a region line put the count well past 200.
                                 for (int i = 0; i < 201; ++i) d += line;
                               }),
       "source/regions.csv: регионов больше 200: столько пакет не содержит"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path damaged = root / "damaged" / kPackage;
    fs::create_directories(damaged.parent_path());
    WriteBytes(damaged, c.bytes);
    const ProgramResult r = Verify(damaged);
    EXPECT_EQ(r.status, 1);
    // Searching for the line plus its newline demands the whole line, not just a prefix.
    EXPECT_NE(r.out.find(c.line + "\n"), std::string::npos) << r.out.substr(0, 3000);
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC marks sanitized builds with these macros, Clang through __has_feature; a sanitized binary
// reserves far more address space than the ulimit below allows.
#define KLADR_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KLADR_TEST_SANITIZED 1
#endif
#endif

// A hostile file: a gzip'ed tar of `headers` empty entries below the package's
// root, deflated as it is generated (a few MB on disk for a GB of headers).
void WriteManyHeaders(const fs::path& path, int headers) {
  z_stream zs{};
  // Level 1 favours speed; windowBits 15 + 16 makes zlib write a gzip header and trailer around
  // the deflate stream.
  ASSERT_EQ(deflateInit2(&zs, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out;
  std::vector<unsigned char> buffer(1 << 16);
  // Feeds `in` to deflate and collects output while deflate fills the whole 64 KiB buffer, since a
  // full buffer means more output may be pending.
  auto pump = [&](const std::string& in, int flush) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    do {
      zs.next_out = buffer.data();
      zs.avail_out = static_cast<uInt>(buffer.size());
      deflate(&zs, flush);
      out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - zs.avail_out);
    } while (zs.avail_out == 0);
  };
  std::string batch;
  for (int i = 0; i < headers; ++i) {
    // Each header is 512 bytes with a distinct name; 2'000'000 of them make about 1 GB of tar.
    batch += BuildTarHeader(std::string(kRoot) + "source/region_" + std::to_string(i) + ".csv", 0, 0, '0');
    // Feeding in batches of 1 MiB (2048 headers) keeps the test's own memory small however many
    // headers are written.
    if (batch.size() >= (1u << 20)) {
      pump(batch, Z_NO_FLUSH);
      batch.clear();
    }
  }
  // The last batch gets the two zero end blocks, and Z_FINISH closes the stream and writes the
  // gzip trailer.
  pump(batch + std::string(1024, '\0'), Z_FINISH);
  deflateEnd(&zs);
  WriteBytes(path, out);
}

// However many entries and problems a file holds, --verify reads at most the
// entries a package can hold, prints at most 100 problem lines, and stays
// within a small address space (ulimit -v) instead of aborting.
TEST_F(KladrPackVerify, AFileOfMillionsOfHeadersIsDeclaredDamagedWithinBounds) {
  const fs::path hostile = dest / kPackage;
  std::vector<std::string> launcher;
  // The ulimit line is unavailable on Windows and with sanitizers, so those runs show the bounds
  // with 100'000 headers.
  int headers = 100'000;  // without a memory limit to run under, fewer show the bounds as well
#if !defined(_WIN32) && !defined(KLADR_TEST_SANITIZED)
  // Ulimit -v counts KiB: 102400 KiB is 100 MiB. "sh" becomes $0 so the program and its arguments
  // arrive as "$@".
  launcher = {"sh", "-c", "ulimit -v 102400 && exec \"$@\"", "sh"};  // 100 MiB of address space
  headers = 2'000'000;  // 1 GB of tar; read whole, their names alone took over 900 MB
#endif
  WriteManyHeaders(hostile, headers);
  const ProgramResult r = RunKladrPack({"--verify", hostile.string()}, root, launcher);
  EXPECT_EQ(r.status, 1) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  // 100 problem lines, the line telling how many more there are, and the verdict: 102 in all.
  ASSERT_EQ(lines.size(), 102u) << r.out.substr(0, 2000);
  // Reading stops after the number of entries a package can hold, so memory stays bounded however
  // long the stream is.
  EXPECT_NE(r.out.find(std::string(kPackage) + ": в архиве больше 833 записей, столько пакет не содержит; дальше "
                                                 "архив не читается\n"),
            std::string::npos);
  EXPECT_TRUE(lines[100].starts_with("и ещё ")) << lines[100];
  const uint64_t more = std::stoull(lines[100].substr(std::string("и ещё ").size()));
  // The verdict counts every problem, the 100 shown plus the ones only counted, e.g. "и ещё 5"
  // gives 105.
  EXPECT_EQ(lines[101], std::string(kDamaged) + std::to_string(100 + more) + ". Публиковать его нельзя.");
}

}  // namespace
}  // namespace kladr::test
