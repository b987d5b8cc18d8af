// The manual page (docs/man/kladr-pack.1) and `kladr-pack --help` describe the
// same command: every option and every exit status of the one is in the other.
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

Described FromManPage(const std::string& page) {
  Described described;
  // roff writes a hyphen as "\-": "\-\-max\-drop" is --max-drop.
  const std::regex option(R"(\\-\\-([a-z](?:[a-z]|\\-)*))");
  for (const std::string& tag : TaggedLines(ManSection(page, "OPTIONS"))) {
    for (std::sregex_iterator m(tag.begin(), tag.end(), option), end; m != end; ++m) {
      std::string name = "--";
      for (const char c : (*m)[1].str()) {
        if (c != '\\') name += c;
      }
      described.options.insert(name);
    }
  }
  const std::regex status(R"(^\.B ([0-9]+)$)");
  for (const std::string& tag : TaggedLines(ManSection(page, "EXIT STATUS"))) {
    std::smatch m;
    if (std::regex_match(tag, m, status)) described.statuses.insert(m[1].str());
  }
  return described;
}

Described FromHelp(const std::string& help) {
  Described described;
  const std::regex option(R"(^\s+(?:-[a-zA-Z], )?(--[a-z][a-z-]*))");
  const std::regex status(R"(^\s+([0-9]+)\s)");
  bool inExitStatus = false;
  for (const std::string& line : Lines(help)) {
    std::smatch m;
    if (line.rfind("Exit status", 0) == 0) {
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

TEST(KladrPackManPage, NamesEveryOptionAndExitStatusOfHelp) {
  const fs::path page = fs::path(KLADR_SOURCE_DIR) / "docs" / "man" / "kladr-pack.1";
  ASSERT_TRUE(fs::exists(page)) << page;
  const fs::path scratch = MakeTempDir("kladr-man");
  const ProgramResult help = RunKladrPack({"--help"}, scratch);
  fs::remove_all(scratch);
  ASSERT_EQ(help.status, 0) << help.err;

  const Described fromHelp = FromHelp(help.out);
  const Described fromPage = FromManPage(ReadFile(page));
  // Guards against a layout change that the readers above no longer follow.
  ASSERT_TRUE(fromHelp.options.count("--source") && fromHelp.options.count("--verify"))
      << testing::PrintToString(fromHelp.options) << "\n" << help.out;
  ASSERT_TRUE(fromHelp.statuses.count("0") && fromHelp.statuses.count("1"))
      << testing::PrintToString(fromHelp.statuses) << "\n" << help.out;
  EXPECT_EQ(fromPage.options, fromHelp.options) << "docs/man/kladr-pack.1 OPTIONS against --help";
  EXPECT_EQ(fromPage.statuses, fromHelp.statuses) << "docs/man/kladr-pack.1 EXIT STATUS against --help";
}

}  // namespace
}  // namespace kladr::test
