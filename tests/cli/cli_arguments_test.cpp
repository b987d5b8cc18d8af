// The command line as kladr-pack reads it: every usage mistake's exact words in
// both languages, what a right one stores, and --help built from the options'
// table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_arguments.h"
#include "cli/cli_options.h"
#include "cli/translation.h"

namespace kladr::cli {
namespace {

// The fixed clock handed to every parse; with no --moment the request takes it as its moment, so a
// right command line reads back 2024, 5, 7, 9, 5, 3 in that order.
const DateTimeParts kNow{2024, 5, 7, 9, 5, 3};

class CliArgumentsTest : public ::testing::Test {
 protected:
  // The language is shared state that outlives a test, so it is put back to English after each
  // one; tests that expect English words without choosing a language depend on this.
  void TearDown() override { UseLanguage(Language::kEnglish); }

  // Parses a command line that must be refused and returns the refusal's text; if the parse
  // succeeds, the failed expectation names the arguments and the returned text is whatever the
  // parser left.
  std::string ErrorOf(const std::vector<std::string>& args) {
    CliArguments parsed;
    std::string error;
    EXPECT_FALSE(ParseCliArguments(args, kNow, &parsed, &error)) << testing::PrintToString(args);
    return error;
  }
  // Parses a command line that must be accepted; a refusal is reported with its own words after
  // the arguments.
  CliArguments Parsed(const std::vector<std::string>& args) {
    CliArguments parsed;
    std::string error;
    EXPECT_TRUE(ParseCliArguments(args, kNow, &parsed, &error)) << testing::PrintToString(args) << ": " << error;
    return parsed;
  }
};

// Each case is checked in both languages, and some cases also fix which mistake the parser reports
// first when a line holds several.
TEST_F(CliArgumentsTest, EveryMistakeIsToldInTheUsersLanguage) {
  const struct {
    std::vector<std::string> args;
    const char* english;
    const char* russian;
  } cases[] = {
      {{"--source", "s", "--dest", "d", "--overwrite=yes"}, "--overwrite takes no value",
       "--overwrite не принимает значения"},
      // A repeat of --compare is told before its missing files.
      {{"--compare", "a", "b", "--compare"}, "--compare given twice", "--compare указан дважды"},
      {{"--compare", "a"}, "--compare needs two package files: OLD NEW",
       "для --compare нужны два файла пакетов: СТАРЫЙ НОВЫЙ"},
      {{"--compare", "a", ""}, "--compare needs two package files: OLD NEW",
       "для --compare нужны два файла пакетов: СТАРЫЙ НОВЫЙ"},
      {{"--compare", "a", "--format", "csv"}, "--compare needs two package files: OLD NEW",
       "для --compare нужны два файла пакетов: СТАРЫЙ НОВЫЙ"},
      {{"--compare=a", "b", "c"}, "--compare needs two package files: OLD NEW",
       "для --compare нужны два файла пакетов: СТАРЫЙ НОВЫЙ"},
      {{"--sourse", "s", "--dest", "d"}, "unknown argument: --sourse (did you mean --source?)",
       "неизвестный аргумент: --sourse (может быть, --source?)"},
      {{"--momnet=2010-05-17"}, "unknown argument: --momnet=2010-05-17 (did you mean --moment?)",
       "неизвестный аргумент: --momnet=2010-05-17 (может быть, --moment?)"},
      {{"--zzzzzz"}, "unknown argument: --zzzzzz", "неизвестный аргумент: --zzzzzz"},
      {{"-h=x"}, "unknown argument: -h=x", "неизвестный аргумент: -h=x"},
      {{"s", "d"}, "unknown argument: s (a value follows its option: --source SOURCE, --dest DIR)",
       "неизвестный аргумент: s (значение идёт после своего параметра: --source ИСТОЧНИК, --dest ПАПКА)"},
      {{"--source", "s", "--dest"}, "--dest needs a value", "для --dest нужно значение"},
      {{"--max-drop"}, "--max-drop needs a value", "для --max-drop нужно значение"},
      {{"--source=a", "--source=b"}, "--source given twice", "--source указан дважды"},
      {{"--verify", "p", "--verify", "q"}, "--verify given twice", "--verify указан дважды"},
      {{"--format=xml"}, "--format must be text or csv, not \"xml\"", "--format должен быть text или csv, а не \"xml\""},
      {{"--max-drop", "100.5"}, "--max-drop must be a percentage from 0 to 100, not \"100.5\"",
       "--max-drop должен быть процентом от 0 до 100, а не \"100.5\""},
      {{"--max-drop", "1.5.5"}, "--max-drop must be a percentage from 0 to 100, not \"1.5.5\"",
       "--max-drop должен быть процентом от 0 до 100, а не \"1.5.5\""},
      {{"--verify="}, "--verify needs a package file", "для --verify нужен файл пакета"},
      {{"--source", "s", "--dest", "d", "--moment", "31.04.2010"},
       "--moment must be a real GMT date and time in one of the forms \"YYYY-MM-DD HH:MM:SS\", \"YYYY-MM-DD\" "
       "(00:00:00), \"YYYY-MM-DDTHH:MM:SS\" with an optional \"Z\", \"DD.MM.YYYY HH:MM:SS\" or \"DD.MM.YYYY\", "
       "not \"31.04.2010\"",
       "--moment должен быть настоящими датой и временем по Гринвичу в одной из форм \"ГГГГ-ММ-ДД ЧЧ:ММ:СС\", "
       "\"ГГГГ-ММ-ДД\" (00:00:00), \"ГГГГ-ММ-ДДTЧЧ:ММ:СС\" с необязательным \"Z\", \"ДД.ММ.ГГГГ ЧЧ:ММ:СС\" или "
       "\"ДД.ММ.ГГГГ\", а не \"31.04.2010\""},
      // The modes: --format and --max-drop need --compare before anything else is weighed.
      {{"--format", "csv", "--verify", "p"}, "--format and --max-drop go with --compare",
       "--format и --max-drop используются только с --compare"},
      {{"--max-drop", "5", "--source", "s", "--dest", "d"}, "--format and --max-drop go with --compare",
       "--format и --max-drop используются только с --compare"},
      {{"--verify", "p", "--compare", "a", "b", "--source", "s"},
       "--compare is used alone: it compares two packages and runs no conversion",
       "--compare используется отдельно: он сравнивает два пакета и не запускает преобразование"},
      {{"--compare", "a", "b", "--overwrite"},
       "--compare is used alone: it compares two packages and runs no conversion",
       "--compare используется отдельно: он сравнивает два пакета и не запускает преобразование"},
      {{"--help", "--verify", "p", "--moment", "2010-01-01"},
       "--verify is used alone: it checks a package and runs no conversion",
       "--verify используется отдельно: он проверяет пакет и не запускает преобразование"},
      {{"--overwrite", "--dest", "d"}, "--source is required", "не указан --source"},
      {{"--source", "s"}, "--dest is required", "не указан --dest"},
      // A quote mark inside an argument adds what Windows made of it.
      {{"--source", "D:\\out\" --dest x"},
       "--dest is required\n(a quote inside an argument: a folder that ends in a backslash before the closing "
       "quote needs the backslash doubled, \"D:\\Новый КЛАДР\\\\\", as Windows reads \\\" as a quote mark)",
       "не указан --dest\n(кавычка внутри аргумента: если папка кончается обратной косой чертой перед "
       "закрывающей кавычкой, черту нужно удвоить, \"D:\\Новый КЛАДР\\\\\", так как Windows читает \\\" как "
       "кавычку)"},
  };
  // The same arguments are parsed twice, once per language, so both texts must come from one
  // decision and differ only in wording.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    UseLanguage(Language::kEnglish);
    EXPECT_EQ(ErrorOf(c.args), c.english);
    UseLanguage(Language::kRussian);
    EXPECT_EQ(ErrorOf(c.args), c.russian);
  }
}

TEST_F(CliArgumentsTest, EachOptionTypedWithALetterMissingIsSuggested) {
  for (const CliOption& option : CliOptions()) {
    const std::string name(option.name);
    // Drops the next-to-last character of the option's name, e.g. "--source" becomes "--soure";
    // the expected text is English, so it relies on English being in force.
    const std::string typo = name.substr(0, name.size() - 2) + name.back();
    EXPECT_EQ(ErrorOf({typo}), "unknown argument: " + typo + " (did you mean " + name + "?)");
  }
}

TEST_F(CliArgumentsTest, ARightCommandLineStoresWhatTheRunAndTheCommandsRead) {
  // A repeated --overwrite is accepted, unlike a repeated option with a value, and "--x" is taken
  // as the value of --dest rather than as an option.
  const CliArguments conversion = Parsed({"--source=s", "--dest", "--x", "--overwrite", "--overwrite"});
  EXPECT_EQ(conversion.request.sourceFolder, "s");
  EXPECT_EQ(conversion.request.destinationFolder, "--x");  // a value is taken whatever it holds
  EXPECT_TRUE(conversion.overwrite);
  EXPECT_EQ(std::vector<int>({conversion.request.year, conversion.request.month, conversion.request.day,
                              conversion.request.hour, conversion.request.minute, conversion.request.second}),
            std::vector<int>({2024, 5, 7, 9, 5, 3}));  // no --moment: now
  EXPECT_FALSE(conversion.help || conversion.version);

  // A date in the day-first form with a time of day is read into separate parts.
  const CliArguments dated = Parsed({"--source", "s", "--dest", "d", "--moment=17.05.2010 09:05:00"});
  EXPECT_EQ(std::vector<int>({dated.request.year, dated.request.month, dated.request.day, dated.request.hour}),
            std::vector<int>({2010, 5, 17, 9}));

  // The options may come in any order, and the comma in "5,5" is read as a decimal point, giving
  // 5.5.
  const CliArguments compare = Parsed({"--max-drop", "5,5", "--compare", "old", "new", "--format=csv"});
  EXPECT_EQ(compare.compare.oldPackage, "old");
  EXPECT_EQ(compare.compare.newPackage, "new");
  EXPECT_TRUE(compare.compare.csv);
  EXPECT_DOUBLE_EQ(compare.compare.maxDropPercent, 5.5);
  // Without --format and --max-drop the comparison writes text and allows a drop of up to 20
  // percent.
  const CliArguments defaults = Parsed({"--compare", "old", "new"});
  EXPECT_FALSE(defaults.compare.csv);
  EXPECT_DOUBLE_EQ(defaults.compare.maxDropPercent, 20);

  // --version alongside --verify is no usage mistake, and the package name is still stored.
  EXPECT_EQ(Parsed({"--verify", "p.tar.gz", "--version"}).verifyPackage, "p.tar.gz");
  // Help and version need no folders, overlook a value and may come twice.
  EXPECT_TRUE(Parsed({"--help=x", "-h"}).help);
  EXPECT_TRUE(Parsed({"--version", "--version=1", "--source", "s"}).version);
}

// Letters, not bytes: Russian letters take two bytes each.
size_t Letters(const std::string& text) {
  size_t letters = 0;
  // Counts every byte that is not a UTF-8 continuation byte (top bits 10), so "ИС", four bytes,
  // counts as two letters.
  for (const char c : text) letters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return letters;
}

// Reads the option lines that follow the heading, one at a time, up to the first empty line, and
// checks both the order of names and the column where each description starts.
TEST_F(CliArgumentsTest, HelpListsTheTablesOptionsInOrderWithTheirTextsInOneColumn) {
  for (const Language language : {Language::kEnglish, Language::kRussian}) {
    UseLanguage(language);
    const std::string help = HelpText();
    const std::string heading = language == Language::kEnglish ? "\nOptions:\n" : "\nПараметры:\n";
    const size_t from = help.find(heading);
    ASSERT_NE(from, std::string::npos);
    std::vector<std::string> names;
    size_t start = from + heading.size();
    // The loop ends when the next newline sits right at the start of a line, which marks an empty
    // line.
    for (size_t end; (end = help.find('\n', start)) != start; start = end + 1) {
      const std::string line = help.substr(start, end - start);
      if (line.starts_with("  -")) {
        // The name ends at the first double space after the indent, so it keeps any value
        // placeholder such as "--source ИСТОЧНИК".
        const size_t blanks = line.find("  ", 2);
        names.push_back(line.substr(2, blanks - 2));
        if (blanks == std::string::npos) continue;  // a name too long for the column has its own line
        // The column is measured in letters, not bytes, because Russian placeholders take two
        // bytes a letter; "  --source ИСТОЧНИК   " is 2 + 8 + 1 + 8 + 3 = 22 letters.
        EXPECT_EQ(Letters(line.substr(0, line.find_first_not_of(' ', blanks))), 22u) << line;
      } else {
        // Any other line continues a description and must start at the same column.
        EXPECT_EQ(line.find_first_not_of(' '), 22u) << line;
      }
    }
    std::vector<std::string> tableNames;
    for (const CliOption& option : CliOptions()) {
      // An option with an alias is listed under the alias, so the alias is what its help line must
      // begin with.
      const std::string name(option.alias.empty() ? option.name : option.alias);
      tableNames.push_back(name);
    }
    ASSERT_EQ(names.size(), tableNames.size()) << help;
    // starts_with, because the help line's name also holds the option's placeholders.
    for (size_t i = 0; i < names.size(); ++i) EXPECT_TRUE(names[i].starts_with(tableNames[i])) << names[i];
  }
  // Two exact lines pin the layout: "  --compare СТАРЫЙ НОВЫЙ" is 24 letters, wider than the
  // 22-letter column, so its description starts on the next line after 22 spaces.
  UseLanguage(Language::kRussian);
  EXPECT_NE(HelpText().find("\n  --source ИСТОЧНИК   папка с пятью таблицами классификатора или архив\n"),
            std::string::npos);
  EXPECT_NE(HelpText().find("\n  --compare СТАРЫЙ НОВЫЙ\n                      что изменилось от пакета"),
            std::string::npos);
}

}  // namespace
}  // namespace kladr::cli
