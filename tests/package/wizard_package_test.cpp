// A whole package written and read back: the wizard's entries, their texts and
// code pages, the data entries after them, and what stays on disk when a
// package is completed, abandoned or cannot be created.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "base/date_time.h"
#include "base/error.h"
#include "base/platform.h"
#include "base/platform_errors.h"
#include "kladr_settings.h"
#include "package/write/embedded_files.h"
#include "package/write/wizard_package.h"
#include "tests/support/archive_reader.h"

namespace kladr {
namespace {

namespace fs = std::filesystem;

// The root that every entry name starts with, built from the update date passed to Open
// (2010-05-17 00:00:00); RootFolder must return it.
const char* const kRoot = "zelvo/zkladr.update.2010-05-17-00-00-00/";

struct ExpectedEntry {
  std::string name;  // below the root folder
  char typeflag;
};

// Wizard entries in the order the package writes them, compared by position. '5' marks a directory
// and '0' a regular file, and the empty name is the root folder itself.
const std::vector<ExpectedEntry> kWizardEntries = {
    {"", '5'},
    {".description.php", '0'},
    {"wizard.php", '0'},
    {"images", '5'},
    {"images/loading.gif", '0'},
    {"js", '5'},
    {"js/import.js", '0'},
    {"scripts", '5'},
    {"scripts/loader.php", '0'},
    {"scripts/import.php", '0'},
    {"lang/en/scripts", '5'},
    {"lang/ru-utf-8/scripts", '5'},
    {"lang/ru-windows-1251/scripts", '5'},
    {"lang/en/.description.php", '0'},
    {"lang/ru-windows-1251/.description.php", '0'},
    {"lang/ru-utf-8/.description.php", '0'},
    {"lang/en/wizard.php", '0'},
    {"lang/ru-windows-1251/wizard.php", '0'},
    {"lang/ru-utf-8/wizard.php", '0'},
    {"lang/en/scripts/loader.php", '0'},
    {"lang/ru-windows-1251/scripts/loader.php", '0'},
    {"lang/ru-utf-8/scripts/loader.php", '0'},
    {"lang/en/scripts/import.php", '0'},
    {"lang/ru-windows-1251/scripts/import.php", '0'},
    {"lang/ru-utf-8/scripts/import.php", '0'},
    {"source", '5'},
    {"upload", '5'},
};

// The four template names found below each of the three language folders.
const char* const kLanguageFiles[] = {".description.php", "wizard.php", "scripts/loader.php",
                                      "scripts/import.php"};

// Code page 1251 read back for the letters the wizard's texts use; any other
// byte above 127 fails the test.
std::string Windows1251ToUtf8(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char32_t u;
    // Bytes below 0x80 pass unchanged. 0xC0 to 0xFF map in order onto U+0410 to U+044F, and 0xA8
    // and 0xB8 map onto U+0401 and U+0451.
    if (c < 0x80) u = c;
    else if (c >= 0xC0) u = 0x0410 + (c - 0xC0);
    else if (c == 0xA8) u = 0x0401;
    else if (c == 0xB8) u = 0x0451;
    else {
      ADD_FAILURE() << "unexpected code page 1251 byte " << int(c);
      continue;
    }
    // Every mapped letter is below U+0800, so two UTF-8 bytes suffice: 0xC0 gives U+0410, written
    // as 0xD0 0x90.
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Binary mode keeps CR LF pairs exactly as stored.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  // Binary mode writes the bytes without newline translation; the stream closes at the end of the
  // statement.
  std::ofstream(path, std::ios::binary) << bytes;
}

class WizardPackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A random number and the test name keep concurrent runs and tests in separate folders, and
    // remove_all clears any leftover folder of the same name.
    dir_ = fs::temp_directory_path() /
           ("wizard_package_" + std::to_string(std::random_device()()) + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Named like kRoot with a dash for its slash, plus .tar.gz; PartFiles builds its prefix from
    // this name.
    package_ = dir_ / "zelvo-zkladr.update.2010-05-17-00-00-00.tar.gz";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> FilesInDir() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The temporary files: "<package>.<eight hex digits>.part".
  std::vector<std::string> PartFiles() const {
    std::vector<std::string> parts;
    const std::string prefix = package_.filename().string() + ".";
    for (const std::string& name : FilesInDir()) {
      // Thirteen characters follow the prefix: eight hex digits and ".part". Only the length and
      // both ends are checked.
      if (name.size() == prefix.size() + 13 && name.starts_with(prefix) && name.ends_with(".part")) parts.push_back(name);
    }
    return parts;
  }

  // The update time passed to every Open; it produces the 2010-05-17-00-00-00 in kRoot.
  const double update_ = EncodeDateTime({2010, 5, 17, 0, 0, 0, 0});
  fs::path dir_;
  fs::path package_;
};

// One complete package with two data files, read back once for several tests.
class CompletedPackageTest : public WizardPackageTest {
 protected:
  void SetUp() override {
    WizardPackageTest::SetUp();
    // before_ and after_ bracket the whole write, so each entry's mtime can be checked to lie
    // between them.
    before_ = platform::UnixNow();
    WizardPackage package;
    package.Open(package_, update_);
    ASSERT_TRUE(package.IsOpen());
    EXPECT_EQ(package.RootFolder(), kRoot);
    package.StoreDataFile("regions.csv", regions_);
    package.StoreDataFile("log.txt", log_);
    package.Complete();
    EXPECT_FALSE(package.IsOpen());
    after_ = platform::UnixNow();
    // Read once here, so every test of this fixture checks the same archive.
    archive_ = test::ReadTarGzArchive(package_);
  }

  const test::TarEntry& Entry(const std::string& nameBelowRoot) {
    const test::TarEntry* entry = test::FindEntry(archive_.entries, kRoot + nameBelowRoot);
    // Throwing keeps a missing entry from being dereferenced and fails the test with the entry's
    // name.
    if (!entry) throw std::runtime_error("no entry " + nameBelowRoot);
    return *entry;
  }

  // Bytes above 127 in the data must come back unchanged.
  const std::string regions_ = "1274054400;\n\xCC\xEE\xF1\xEA\xE2\xE0;\n";
  // 1300 bytes fill two 512-byte blocks plus 276 bytes of a third, so the padding is exercised.
  const std::string log_ = std::string(1300, 'L');
  int64_t before_ = 0, after_ = 0;
  test::TarArchive archive_;
};

TEST_F(CompletedPackageTest, WizardEntriesFirstThenDataEntriesInStoringOrder) {
  // The 27 wizard entries followed by the two data files.
  ASSERT_EQ(archive_.entries.size(), kWizardEntries.size() + 2);
  for (size_t i = 0; i < kWizardEntries.size(); ++i) {
    const test::TarEntry& e = archive_.entries[i];
    EXPECT_EQ(e.name, kRoot + kWizardEntries[i].name) << "entry " << i + 1;
    EXPECT_EQ(e.typeflag, kWizardEntries[i].typeflag) << e.name;
    if (e.typeflag == '5') {
      EXPECT_EQ(e.size, 0u) << e.name;
    } else {
      EXPECT_GT(e.size, 0u) << e.name;
    }
  }
  // Wizard and data entries alike carry the time they were written.
  for (const test::TarEntry& e : archive_.entries) {
    EXPECT_GE(e.mtime, before_) << e.name;
    EXPECT_LE(e.mtime, after_) << e.name;
  }
  // The data files take positions 27 and 28, right after the wizard entries, below source/ and in
  // the order StoreDataFile was called.
  const test::TarEntry& regions = archive_.entries[27];
  EXPECT_EQ(regions.name, std::string(kRoot) + "source/regions.csv");
  EXPECT_EQ(regions.typeflag, '0');
  EXPECT_EQ(regions.data, regions_);
  const test::TarEntry& log = archive_.entries[28];
  EXPECT_EQ(log.name, std::string(kRoot) + "source/log.txt");
  EXPECT_EQ(log.data, log_);
  EXPECT_EQ(archive_.endBlocks, 2u);

  // Only the finished package remains; its temporary file is gone.
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{package_.filename().string()});
}

TEST_F(CompletedPackageTest, LongestNamesFitTheTarNameField) {
  size_t longest = 0;
  std::vector<std::string> longestNames;
  for (size_t i = 0; i < kWizardEntries.size(); ++i) {
    const std::string& name = archive_.entries[i].name;
    // A longer name restarts the list, and then every name equal to the current longest joins it.
    if (name.size() > longest) longestNames.clear();
    longest = std::max(longest, name.size());
    if (name.size() == longest) longestNames.push_back(name.substr(std::string(kRoot).size()));
  }
  // The 40-character root plus 39 characters below it, within the 100-byte tar name field.
  EXPECT_EQ(longest, 79u);
  EXPECT_EQ(longestNames, (std::vector<std::string>{"lang/ru-windows-1251/scripts/loader.php",
                                                    "lang/ru-windows-1251/scripts/import.php"}));
}

TEST_F(CompletedPackageTest, TextsCarryNoByteOrderMarkAndNoPlaceholder) {
  for (size_t i = 0; i < kWizardEntries.size(); ++i) {
    const test::TarEntry& e = archive_.entries[i];
    // Directories and the binary picture are left out of the text checks.
    if (e.typeflag != '0' || kWizardEntries[i].name == "images/loading.gif") continue;
    EXPECT_EQ(e.data.find("\xEF\xBB\xBF"), std::string::npos) << e.name;
    for (const char* placeholder : {"#KLADR_DATE_OF_UPDATE_FORMATED#", "#KLADR_WIZARD_IDENTIFIER#",
                                    "#KLADR_MAKER_SITE_NAME#"}) {
      EXPECT_EQ(e.data.find(placeholder), std::string::npos) << e.name << " keeps " << placeholder;
    }
    if (e.name.ends_with(".php")) {
      // No BOM may precede the opening PHP tag.
      EXPECT_TRUE(e.data.starts_with("<?")) << e.name;
    }
  }
  // Any leftover #NAME# pattern in a language file fails the test, not only the three known
  // placeholders.
  const std::regex placeholder("#[A-Z_]+#");
  for (const char* folder : {"en", "ru-utf-8", "ru-windows-1251"}) {
    for (const char* file : kLanguageFiles) {
      const std::string& data = Entry(std::string("lang/") + folder + "/" + file).data;
      EXPECT_FALSE(std::regex_search(data, placeholder)) << folder << "/" << file;
      // Line ends stay CR LF: every LF has its CR.
      EXPECT_EQ(std::count(data.begin(), data.end(), '\r'), std::count(data.begin(), data.end(), '\n'));
      EXPECT_TRUE(data.ends_with("\r\n?>")) << folder << "/" << file;
    }
  }
}

TEST_F(CompletedPackageTest, RussianCopiesAgreeInTextAndEnglishIsAscii) {
  for (const char* file : kLanguageFiles) {
    const std::string& utf8 = Entry(std::string("lang/ru-utf-8/") + file).data;
    const std::string& cp1251 = Entry(std::string("lang/ru-windows-1251/") + file).data;
    // The two Russian copies hold different bytes, yet the code page 1251 copy converts exactly to
    // the UTF-8 one.
    EXPECT_NE(utf8, cp1251) << file;
    EXPECT_EQ(Windows1251ToUtf8(cp1251), utf8) << file;

    const std::string& english = Entry(std::string("lang/en/") + file).data;
    // English copies may contain no byte with the top bit set.
    EXPECT_TRUE(std::all_of(english.begin(), english.end(), [](char c) { return (c & 0x80) == 0; }))
        << file;
  }
}

TEST_F(CompletedPackageTest, UpdateDateIdentifierAndSiteNameFilledIn) {
  const std::string sep = platform::TimeSeparator();
  // The date as the package writes it with the platform's time separator, for example "2010-05-17
  // 00:00:00 GMT" when the separator is a colon.
  const std::string date = "2010-05-17 00" + sep + "00" + sep + "00 GMT";
  for (const char* folder : {"en", "ru-utf-8"}) {
    for (const char* file : {".description.php", "wizard.php"}) {
      EXPECT_NE(Entry(std::string("lang/") + folder + "/" + file).data.find(date), std::string::npos)
          << folder << "/" << file;
    }
    // The site name replaces the placeholder inside the double quotes, exactly as
    // settings::kMakerSiteName.
    EXPECT_NE(Entry(std::string("lang/") + folder + "/.description.php")
                  .data.find(std::string("$MESS ['WZK_DESCR_COPY'] = \"") + settings::kMakerSiteName + "\";"),
              std::string::npos)
        << folder;
  }
  EXPECT_NE(Entry("lang/en/.description.php")
                .data.find("$MESS ['WZK_DESCR_DESCRIPTION'] = \"KLADR database load and update Wizard for date " +
                           date + "\";\r\n"),
            std::string::npos);
  for (const char* script : {"scripts/loader.php", "scripts/import.php"}) {
    // The scripts carry the root folder as an identifier, with a colon for its first slash and no
    // trailing slash.
    EXPECT_NE(Entry(script).data.find("zelvo:zkladr.update.2010-05-17-00-00-00"), std::string::npos) << script;
  }
  // The picture is stored byte for byte.
  EXPECT_EQ(Entry("images/loading.gif").data, std::string(EmbeddedFile("images/loading.gif")));
}

TEST_F(WizardPackageTest, AbandonKeepsAnOlderPackageUntilANewOneIsComplete) {
  // An existing file under the final name, which must survive until a new package completes.
  WriteFile(package_, "older package");
  {
    WizardPackage package;
    package.Open(package_, update_);
    package.StoreDataFile("regions.csv", "data");
    EXPECT_EQ(ReadFile(package_), "older package");  // the new one grows beside it
    // The new package is written to its own .part file.
    EXPECT_EQ(PartFiles().size(), 1u);
    package.Abandon();
    EXPECT_FALSE(package.IsOpen());
    EXPECT_TRUE(package.RootFolder().empty());
  }
  // Abandon removes the .part file and leaves the older package untouched.
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{package_.filename().string()});
  EXPECT_EQ(ReadFile(package_), "older package");

  WizardPackage package;
  package.Open(package_, update_);
  package.Complete(platform::IdentityOf(package_));
  EXPECT_EQ(test::ReadTarGz(package_).size(), kWizardEntries.size());
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{package_.filename().string()});
}

// Two packages of one name at once each have a temporary file of their own,
// and the final name goes only to a package that may have it.
TEST_F(WizardPackageTest, FinalNameTakenOnlyWhereAllowed) {
  enum class There {
    kNothing,
    kAgreedFile,
    kOtherFile,
    kAgreedFileReplacedMeanwhile,
    kAgreedFileRewrittenInPlace,
    kAgreedFileGone
  };
  struct Case {
    const char* label;
    There there;
    bool completes;  // else kPackageExists, and the file there stays
  };
  const Case cases[] = {
      {"nothing there", There::kNothing, true},
      {"the file agreed to be replaced", There::kAgreedFile, true},
      {"a file that appeared during the run", There::kOtherFile, false},
      {"the agreed file replaced by another one meanwhile", There::kAgreedFileReplacedMeanwhile, false},
      {"the agreed file rewritten in place meanwhile", There::kAgreedFileRewrittenInPlace, false},
      {"the agreed file removed meanwhile", There::kAgreedFileGone, true},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The identity stays default in the two cases where nothing was agreed beforehand.
    platform::FileIdentity agreed;
    if (c.there != There::kNothing && c.there != There::kOtherFile) {
      WriteFile(package_, "older package");
      agreed = platform::IdentityOf(package_);
    }
    WizardPackage first, second;
    first.Open(package_, update_);
    second.Open(package_, update_);
    // Two packages of the same name each get a temporary file of their own.
    EXPECT_EQ(PartFiles().size(), 2u) << c.label;
    // Only the second package stores a data file, which is why a completed archive has one entry
    // more than the wizard's.
    second.StoreDataFile("regions.csv", "second");
    if (c.there == There::kOtherFile) WriteFile(package_, "another run's package");
    if (c.there == There::kAgreedFileReplacedMeanwhile) {
      WriteFile(dir_ / "newer", "another run's package");
      fs::rename(dir_ / "newer", package_);
    }
    if (c.there == There::kAgreedFileRewrittenInPlace) {
      // The same file (its number unchanged), another content.
      std::ofstream(package_, std::ios::binary | std::ios::in | std::ios::out) << "another run's package";
      // Stops the case if the filesystem gave the file a new number, since the case would then be
      // the same as the replaced one.
      ASSERT_EQ(platform::IdentityOf(package_).file, agreed.file);
    }
    if (c.there == There::kAgreedFileGone) fs::remove(package_);
    // Abandoning the first package removes only its own temporary file.
    first.Abandon();  // the other package goes without touching this one
    try {
      // Complete takes the final name only when nothing is there or the file there still has the
      // agreed identity. A rewrite in place counts as a change even though the file number is
      // unchanged.
      second.Complete(agreed);
      EXPECT_TRUE(c.completes) << c.label;
      EXPECT_EQ(test::ReadTarGz(package_).size(), kWizardEntries.size() + 1) << c.label;
    } catch (const KladrError& e) {
      EXPECT_FALSE(c.completes) << c.label;
      EXPECT_EQ(e.kind(), ErrorKind::kPackageExists) << c.label;
      // When Complete refuses, the file found under the final name is left as it was.
      EXPECT_EQ(ReadFile(package_), "another run's package") << c.label;
    }
    // In every case the second package's temporary file is gone as well, whether it completed or
    // not.
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{package_.filename().string()}) << c.label;
  }
}

TEST_F(WizardPackageTest, UnfinishedPackagesLeaveNothingBehind) {
  const fs::path other = dir_ / "other.tar.gz";
  {
    WizardPackage package;
    package.Open(other, update_);
    // A new package while one is open: the first is never completed.
    package.Open(package_, update_);
    // The second Open removed the other package's temporary file, so only the new one remains.
    EXPECT_EQ(PartFiles(), FilesInDir());
    EXPECT_EQ(PartFiles().size(), 1u);
    package.StoreDataFile("log.txt", "log");
  }  // destroyed while open
  // The destructor of an open package removes its temporary file.
  EXPECT_TRUE(FilesInDir().empty());
}

TEST_F(WizardPackageTest, PackageThatCannotBeCreated) {
  const fs::path missing = dir_ / "no such folder" / "package.tar.gz";
  WizardPackage package;
  try {
    package.Open(missing, update_);
    // Reaching this line means Open did not throw.
    FAIL() << "no error";
  } catch (const KladrError& e) {
    // The package's own name (not its temporary one) and the system's reason.
    EXPECT_EQ(std::string(e.what()),
              "не удалось создать файл \"" + platform::PathToUtf8(missing) + "\": " + platform::ErrorText(ENOENT));
  }
  // After a failed Open the package stays closed, with no root folder and nothing on disk.
  EXPECT_FALSE(package.IsOpen());
  EXPECT_TRUE(package.RootFolder().empty());
  EXPECT_TRUE(FilesInDir().empty());
}

}  // namespace
}  // namespace kladr
