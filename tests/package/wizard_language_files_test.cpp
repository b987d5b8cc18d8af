// The wizard's language templates as the program carries them: PHP message
// files in a fixed shape, the same keys in English and Russian.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "package/write/embedded_files.h"
#include "package/write/wizard_package.h"
#include "tests/support/dbf_writer.h"

namespace kladr {
namespace {

// The UTF-8 byte order mark that every embedded language template starts with; Parse strips it
// before it checks the PHP frame.
const std::string kBom = "\xEF\xBB\xBF";

struct LanguageFile {
  std::string name;  // below lang/<language>/
  // How many $MESS lines the file must hold in each language, checked against the parsed messages
  // rather than the file's total line count.
  size_t keyCount;
  bool singleQuoted;  // the loader files: $MESS['KEY'] = '...';
  bool grouped;       // the wizard files: an empty line before every group
};

// Each name is looked up below both lang/en/ and lang/ru/ in the embedded files, so both copies
// must exist under the same name.
const LanguageFile kLanguageFiles[] = {
    {".description.php", 4, false, false},
    {"wizard.php", 59, false, true},
    {"scripts/loader.php", 14, true, false},
    {"scripts/import.php", 16, false, false},
};

struct Message {
  std::string key;
  std::string text;
};

struct ParsedFile {
  std::vector<Message> messages;
  std::vector<std::string> lines;  // between "<?" and "?>"
};

// Checks the frame of the file and every line's form while splitting it.
ParsedFile Parse(const std::string& path, const LanguageFile& file) {
  ParsedFile parsed;
  // Copied into a std::string so that the BOM can be erased and the text split in place.
  std::string bytes(EmbeddedFile(path));
  EXPECT_EQ(bytes.substr(0, 3), kBom) << path;
  bytes.erase(0, 3);
  EXPECT_EQ(bytes.substr(0, 4), "<?\r\n") << path;
  // The frame is "<?" CR LF at the start and CR LF "?>" at the very end, with nothing after the
  // closing tag.
  EXPECT_TRUE(bytes.ends_with("\r\n?>")) << path;

  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    // Splitting on CR LF pairs leaves any other CR or LF inside a line, and the loop below reports
    // it. A trailing CR LF would give an empty last line and fail the "?>" check.
    const size_t end = bytes.find("\r\n", start);
    lines.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << path << ": a lone CR or LF";
  }
  // A single line means there was no CR LF at all, so the frame checks above have already failed
  // and the first and last lines would be the same line.
  if (lines.size() < 2) return parsed;
  EXPECT_EQ(lines.front(), "<?");
  EXPECT_EQ(lines.back(), "?>");
  parsed.lines.assign(lines.begin() + 1, lines.end() - 1);

  // The double-quoted form has a space before the bracket and allows backslash escapes, so an
  // escaped \" is consumed as a pair and does not end the string.
  const std::regex doubleQuoted(R"re(^\$MESS \['(WZK_[A-Z0-9_]+)'\] = "((?:[^"\\]|\\.)*)";$)re");
  // The single-quoted form has no space before the bracket and accepts neither a quote nor a
  // backslash in the text.
  const std::regex singleQuoted(R"re(^\$MESS\['(WZK_[A-Z0-9_]+)'\] = '([^'\\]*)';$)re");
  for (const std::string& line : parsed.lines) {
    // Empty lines are checked by the grouping test; here they neither add a message nor fail.
    if (line.empty()) continue;
    std::smatch m;
    if (std::regex_match(line, m, file.singleQuoted ? singleQuoted : doubleQuoted)) {
      parsed.messages.push_back({m[1], m[2]});
    } else {
      ADD_FAILURE() << path << ": line of another form: " << line;
    }
  }
  return parsed;
}

std::string Group(const std::string& key) {  // WZK_STEP2_TITLE -> STEP2
  const size_t from = key.find('_') + 1;
  // When no second underscore follows, find returns npos and substr takes the rest of the key, so
  // a key such as WZK_X yields X.
  return key.substr(from, key.find('_', from) - from);
}

TEST(WizardLanguageFiles, SameKeysInBothLanguagesInFileOrder) {
  for (const LanguageFile& file : kLanguageFiles) {
    const ParsedFile en = Parse("lang/en/" + file.name, file);
    const ParsedFile ru = Parse("lang/ru/" + file.name, file);
    ASSERT_EQ(en.messages.size(), file.keyCount) << file.name;
    ASSERT_EQ(ru.messages.size(), file.keyCount) << file.name;
    for (size_t i = 0; i < file.keyCount; ++i) {
      // Keys are compared by position, so the Russian file must list them in the English order,
      // not merely hold the same set.
      EXPECT_EQ(en.messages[i].key, ru.messages[i].key) << file.name;
      EXPECT_FALSE(en.messages[i].text.empty()) << en.messages[i].key;
      EXPECT_FALSE(ru.messages[i].text.empty()) << ru.messages[i].key;
    }
  }
}

TEST(WizardLanguageFiles, EmptyLinesOnlyBeforeTheWizardGroups) {
  // Groups in the order they first appear in wizard.php; STEP5 comes before STEP3 because the file
  // lists it there.
  const std::vector<std::string> expectedGroups = {"MB",    "STEP1", "STEP2",     "STEP5",
                                                   "STEP3", "STEP4", "FINALSTEP", "CANCELSTEP"};
  for (const LanguageFile& file : kLanguageFiles) {
    for (const char* language : {"en", "ru"}) {
      const std::string path = std::string("lang/") + language + "/" + file.name;
      const ParsedFile parsed = Parse(path, file);
      std::vector<std::string> groups;
      std::string previous;
      bool blankBefore = false;
      for (const std::string& line : parsed.lines) {
        if (line.empty()) {
          // Only wizard.php is grouped, so an empty line in any other template fails.
          EXPECT_TRUE(file.grouped) << path;
          EXPECT_FALSE(blankBefore) << path << ": two empty lines";
          blankBefore = true;
          continue;
        }
        // The key is the text between the first two single quotes, which both message forms place
        // right after $MESS.
        const size_t keyStart = line.find('\'') + 1;
        const std::string group = Group(line.substr(keyStart, line.find('\'', keyStart) - keyStart));
        if (file.grouped) {
          // The first message also needs an empty line before it, because previous starts empty
          // and so differs from any group. Inside a group no empty line may appear.
          EXPECT_EQ(blankBefore, group != previous) << path << ": " << line;
          if (group != previous) groups.push_back(group);
        }
        previous = group;
        blankBefore = false;
      }
      // Reports an empty line left just before "?>".
      EXPECT_FALSE(blankBefore) << path << ": empty line before ?>";
      if (file.grouped) {
        EXPECT_EQ(groups, expectedGroups) << path;
      }
    }
  }
}

TEST(WizardLanguageFiles, PlaceholdersWhereTheWizardNeedsThem) {
  for (const char* language : {"en", "ru"}) {
    for (const LanguageFile& file : kLanguageFiles) {
      const std::string path = std::string("lang/") + language + "/" + file.name;
      const std::string_view bytes = EmbeddedFile(path);
      // The update-date placeholder must appear exactly once in the description and wizard files
      // and never in the two script files.
      const bool hasDate = file.name == ".description.php" || file.name == "wizard.php";
      const size_t first = bytes.find("#KLADR_DATE_OF_UPDATE_FORMATED#");
      EXPECT_EQ(first != std::string_view::npos, hasDate) << path;
      if (hasDate) {
        // Searching again from one past the first hit finds any second copy.
        EXPECT_EQ(bytes.find("#KLADR_DATE_OF_UPDATE_FORMATED#", first + 1), std::string_view::npos) << path;
      }
      const bool hasSiteName = file.name == ".description.php";
      // The site-name placeholder is allowed only as the whole WZK_DESCR_COPY value, in this exact
      // double-quoted form, and only in .description.php.
      EXPECT_EQ(bytes.find("$MESS ['WZK_DESCR_COPY'] = \"#KLADR_MAKER_SITE_NAME#\";") != std::string_view::npos,
                hasSiteName)
          << path;
      // No language template may carry the identifier placeholder.
      EXPECT_EQ(bytes.find("#KLADR_WIZARD_IDENTIFIER#"), std::string_view::npos) << path;
    }
  }
}

TEST(WizardLanguageFiles, TheMakersSiteNameReadsBackInPhpAsWritten) {
#ifndef KLADR_PHP_EXECUTABLE
  GTEST_SKIP() << "php is not installed (scripts/install-deps.sh --for-tests installs it)";
#else
  // Everything that means something inside a double-quoted PHP string.
  const std::string siteName = R"(Site "one" $two {$three} \four\ \" \n $)";
  const std::filesystem::path dir = test::MakeTempDir("site-name");
  for (const char* language : {"en", "ru"}) {
    SCOPED_TRACE(language);
    const std::filesystem::path file = dir / (std::string(language) + ".php");
    // The BOM is removed before writing because PHP prints any bytes ahead of "<?" as output, and
    // they would then precede the echoed name.
    test::WriteBytes(file, RemoveUtf8Bom(WithMakerSiteName(
                               EmbeddedFile(std::string("lang/") + language + "/.description.php"), siteName)));
    // short_open_tag is needed because the templates open with "<?" rather than "<?php". The file
    // path arrives as $argv[1], and stderr is merged into the output so that PHP errors show up
    // and break the comparison.
    const std::string command = std::string("\"") + KLADR_PHP_EXECUTABLE +
                                "\" -d short_open_tag=1 -r 'include $argv[1]; echo $MESS[\"WZK_DESCR_COPY\"];' \"" + file.string() +
                                "\" 2>&1";
    FILE* php = popen(command.c_str(), "r");
    ASSERT_NE(php, nullptr);
    std::string out;
    char buffer[512];
    // Collects all of php's output until fread returns zero.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, php)) > 0;) out.append(buffer, n);
    // A nonzero status means php failed, and its output is printed as the reason.
    EXPECT_EQ(pclose(php), 0) << out;
    EXPECT_EQ(out, siteName);
  }
  std::filesystem::remove_all(dir);
#endif
}

TEST(WizardLanguageFiles, EscapedQuotesAndLineBreaksStayAsWritten) {
  const std::string_view wizard = EmbeddedFile("lang/en/wizard.php");
  // The escaped quotes must stay as backslash-quote pairs and the HTML breaks as written, with CR
  // LF on both sides, so that PHP shows "Next" in quotes.
  EXPECT_NE(wizard.find("\r\n$MESS ['WZK_STEP1_CONTENT'] = \"Welcome to KLADR database load and update "
                        "Wizard! This wizard will help you load and update database of Address classifier "
                        "module<br /><br />Click \\\"Next\\\" to choose update options. <br /><br /> Date of "
                        "update: #KLADR_DATE_OF_UPDATE_FORMATED#\";\r\n"),
            std::string_view::npos);
  const std::string_view loader = EmbeddedFile("lang/ru/scripts/loader.php");
  // The last message of the Russian loader file sits directly before "?>" in the single-quoted
  // form, with its text kept in UTF-8.
  EXPECT_NE(loader.find("\r\n$MESS['WZK_LOADER_DONE'] = 'Готово';\r\n?>"), std::string_view::npos);
}

}  // namespace
}  // namespace kladr
