// The manual pages (docs/man/kladr-pack.1, and docs/man/ru/kladr-pack.1 for the
// Russian help) and `kladr-pack --help` describe the same command: every option
// and every exit status of the one is in the other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/text_lines.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of the man page section `name` (from ".SH name" to the next ".SH").
std::vector<std::string> ManSection(const std::string& page, const std::string& name) {
  std::vector<std::string> lines;
  bool inside = false;
  for (const std::string& line : Lines(page)) {
    if (line.rfind(".SH", 0) == 0) {
      inside = line == ".SH " + name || line == ".SH \"" + name + "\"";
      continue;
    }
    if (inside) lines.push_back(line);
  }
  return lines;
}

// The first line of each ".TP" entry of a section: the option or status it describes.
std::vector<std::string> TaggedLines(const std::vector<std::string>& section) {
  std::vector<std::string> tags;
  for (size_t i = 0; i + 1 < section.size(); ++i) {
    if (section[i] == ".TP") tags.push_back(section[i + 1]);
  }
  return tags;
}

struct Described {
  std::set<std::string> options;
  std::set<std::string> statuses;
};

// The headings of one language's page and help.
struct Headings {
  std::string options;     // the page's section of options
  std::string statuses;    // the page's section of exit statuses
  std::string helpStatus;  // the line of the help that starts its exit statuses
};

const Headings kEnglish{"OPTIONS", "EXIT STATUS", "Exit status"};
const Headings kRussian{"ПАРАМЕТРЫ", "КОДЫ ВОЗВРАТА", "Коды возврата"};

Described FromManPage(const std::string& page, const Headings& headings) {
  Described described;
  // roff writes a hyphen as "\-": "\-\-max\-drop" is --max-drop.
  const std::regex option(R"(\\-\\-([a-z](?:[a-z]|\\-)*))");
  for (const std::string& tag : TaggedLines(ManSection(page, headings.options))) {
    for (std::sregex_iterator m(tag.begin(), tag.end(), option), end; m != end; ++m) {
      std::string name = "--";
      for (const char c : (*m)[1].str()) {
        if (c != '\\') name += c;
      }
      described.options.insert(name);
    }
  }
  const std::regex status(R"(^\.B ([0-9]+)$)");
  for (const std::string& tag : TaggedLines(ManSection(page, headings.statuses))) {
    std::smatch m;
    if (std::regex_match(tag, m, status)) described.statuses.insert(m[1].str());
  }
  return described;
}

Described FromHelp(const std::string& help, const Headings& headings) {
  Described described;
  const std::regex option(R"(^\s+(?:-[a-zA-Z], )?(--[a-z][a-z-]*))");
  const std::regex status(R"(^\s+([0-9]+)\s)");
  bool inExitStatus = false;
  for (const std::string& line : Lines(help)) {
    std::smatch m;
    if (line.rfind(headings.helpStatus, 0) == 0) {
      inExitStatus = true;
    } else if (!line.empty() && line[0] != ' ') {
      inExitStatus = false;
    } else if (inExitStatus && std::regex_search(line, m, status)) {
      described.statuses.insert(m[1].str());
    } else if (!inExitStatus && std::regex_search(line, m, option)) {
      described.options.insert(m[1].str());
    }
  }
  return described;
}

// One page against the help that `launcher` gets.
void ExpectPageMatchesHelp(const fs::path& page, const Headings& headings, const std::vector<std::string>& launcher) {
  ASSERT_TRUE(fs::exists(page)) << page;
  const fs::path scratch = MakeTempDir("kladr-man");
  const ProgramResult help = RunKladrPack({"--help"}, scratch, launcher);
  fs::remove_all(scratch);
  ASSERT_EQ(help.status, 0) << help.err;

  const Described fromHelp = FromHelp(help.out, headings);
  const Described fromPage = FromManPage(ReadFile(page), headings);
  // Guards against a layout change that the readers above no longer follow.
  ASSERT_TRUE(fromHelp.options.count("--source") && fromHelp.options.count("--verify"))
      << testing::PrintToString(fromHelp.options) << "\n" << help.out;
  ASSERT_TRUE(fromHelp.statuses.count("0") && fromHelp.statuses.count("1"))
      << testing::PrintToString(fromHelp.statuses) << "\n" << help.out;
  EXPECT_EQ(fromPage.options, fromHelp.options) << page << " options against --help";
  EXPECT_EQ(fromPage.statuses, fromHelp.statuses) << page << " exit statuses against --help";
}

const fs::path kManPages = fs::path(KLADR_SOURCE_DIR) / "docs" / "man";

TEST(KladrPackManPage, NamesEveryOptionAndExitStatusOfHelp) {
#ifdef _WIN32
  ExpectPageMatchesHelp(kManPages / "kladr-pack.1", kEnglish, {});
#else
  ExpectPageMatchesHelp(kManPages / "kladr-pack.1", kEnglish, {"env", "LC_ALL=C"});
#endif
}

#ifndef _WIN32
TEST(KladrPackManPage, TheRussianPageNamesEveryOptionAndExitStatusOfTheRussianHelp) {
  ExpectPageMatchesHelp(kManPages / "ru" / "kladr-pack.1", kRussian, {"env", "-u", "LC_ALL", "-u", "LC_MESSAGES", "LANG=ru_RU.UTF-8"});
}
#endif

}  // namespace
}  // namespace kladr::test
