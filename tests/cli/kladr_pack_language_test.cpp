// kladr-pack in the user's language: its own texts in Russian under a Russian
// locale, in English otherwise; the run log the same in every locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/dbf_writer.h"
#include "tests/support/example_release.h"
#include "tests/support/program_run.h"
#include "tests/support/text_lines.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
// Environments that start kladr-pack, each with the language it must speak.
const std::vector<std::string> kRussian = {"env", "-u", "LC_ALL", "-u", "LC_MESSAGES", "LANG=ru_RU.UTF-8"};
// LC_ALL=C overrides the other locale variables. kRussian instead unsets LC_ALL and LC_MESSAGES so
// that LANG alone decides.
const std::vector<std::string> kEnglish = {"env", "LC_ALL=C"};

class KladrPackLanguage : public ::testing::Test {
 protected:
  void SetUp() override {
    root = MakeTempDir("kladr-language");
    source = root / "source";
    dest = root / "dest";
    fs::create_directory(source);
    fs::create_directory(dest);
  }
  void TearDown() override { fs::remove_all(root); }

  // `environment` is the command prefix that starts kladr-pack, here an env invocation with its
  // assignments and -u removals.
  ProgramResult Run(const std::vector<std::string>& environment, const std::vector<std::string>& args) {
    return RunKladrPack(args, root, environment);
  }

  fs::path root, source, dest;
};

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), that is, characters: "Ав" is
// 4 bytes and 2 characters.
size_t CharacterCount(const std::string& text) {
  size_t characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return characters;
}

// The English words of a text once what the user typed (`given`), quoted
// values, options and the program's name are taken out.
std::vector<std::string> EnglishWords(std::string text, const std::vector<std::string>& given) {
  // Every occurrence of each given argument is erased. Empty arguments are skipped, because
  // find("") always matches at 0 and the loop would never end.
  for (const std::string& word : given)
    for (size_t at; !word.empty() && (at = text.find(word)) != std::string::npos;) text.erase(at, word.size());
  // Removes quoted text, options such as --dest or -x, the program name, GMT and Windows, so only
  // the program's own wording is left.
  text = std::regex_replace(text, std::regex("\"[^\"]*\"|'[^']*'|--?[a-z-]+|kladr-pack|GMT|Windows"), " ");
  std::vector<std::string> words;
  // Only runs of at least two Latin letters count as words, so single letters are ignored.
  const std::regex english("[A-Za-z]{2,}");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), english); it != std::sregex_iterator(); ++it)
    words.push_back(it->str());
  return words;
}

bool HasEnglishPhrase(const std::string& text) {
  // Quoted text in double quotes, options and the program name become spaces before the search.
  const std::string words = std::regex_replace(text, std::regex("\"[^\"]*\"|--?[a-z-]+|kladr-pack"), " ");
  // Three Latin words separated by single spaces count as a phrase.
  return std::regex_search(words, std::regex("[A-Za-z]+ [A-Za-z]+ [A-Za-z]+"));
}

// The cases show LC_ALL deciding over LC_MESSAGES and LANG, LC_MESSAGES deciding over LANG, and
// ru_UA counting as Russian. An unset environment and rw_RW both give English.
TEST_F(KladrPackLanguage, TheLocaleChoosesTheLanguageOfHelpUsageAndMistakes) {
  const struct {
    std::vector<std::string> environment;
    bool russian;
  } cases[] = {
      {kRussian, true},
      {{"env", "-u", "LC_ALL", "LC_MESSAGES=ru_RU.UTF-8", "LANG=en_US.UTF-8"}, true},
      {{"env", "LC_ALL=ru_UA.UTF-8", "LANG=en_US.UTF-8"}, true},
      {{"env", "LC_ALL=C", "LANG=ru_RU.UTF-8"}, false},  // LC_ALL, when set, decides
      {{"env", "-u", "LC_ALL", "-u", "LC_MESSAGES", "LANG=en_US.UTF-8"}, false},
      {{"env", "-u", "LC_ALL", "-u", "LC_MESSAGES", "-u", "LANG"}, false},
      {{"env", "-u", "LC_ALL", "-u", "LC_MESSAGES", "LANG=rw_RW.UTF-8"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.environment));
    const ProgramResult help = Run(c.environment, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with(c.russian ? "Использование:\n" : "Usage: ")) << help.out;
    // With no arguments the usage text goes to standard error with status 2.
    const ProgramResult usage = Run(c.environment, {});
    EXPECT_EQ(usage.status, 2);
    EXPECT_TRUE(usage.err.starts_with(c.russian ? "Использование:\n" : "Usage: ")) << usage.err;
    // The misspelt --sourse must be named along with the option it most resembles.
    const ProgramResult mistake = Run(c.environment, {"--sourse", "x", "--dest", "y"});
    EXPECT_EQ(mistake.status, 2);
    EXPECT_EQ(mistake.err, c.russian ? "kladr-pack: неизвестный аргумент: --sourse (может быть, --source?)\n"
                                       "Справка: 'kladr-pack --help'.\n"
                                     : "kladr-pack: unknown argument: --sourse (did you mean --source?)\n"
                                       "Try 'kladr-pack --help'.\n");
  }
}

TEST_F(KladrPackLanguage, TheRussianHelpListsEveryOptionAndExitStatusWithinEightyColumns) {
  const ProgramResult english = Run(kEnglish, {"--help"});
  const ProgramResult russian = Run(kRussian, {"--help"});
  ASSERT_EQ(russian.status, 0);
  // Every option of the English help, and every exit status, has its line.
  const std::vector<std::string> englishLines = Lines(english.out), russianLines = Lines(russian.out);
  size_t options = 0;
  for (const std::string& line : englishLines) {
    // Only option lines ("  -...") and exit-status lines (two spaces, a digit, two spaces) are
    // checked.
    if (!line.starts_with("  -") && !std::regex_match(line, std::regex("  [0-9]  .*"))) continue;
    // The head runs from the line start to the first space after the indentation: "  --dest DIR
    // ..." gives "  --dest", and "  2  ..." gives "  2".
    const std::string head = line.substr(0, line.find(' ', line.find_first_not_of(' ')));
    const bool listed = std::any_of(russianLines.begin(), russianLines.end(), [&](const std::string& r) {
      // The Russian line must start with the same head followed by a space, so a longer option
      // with the same prefix does not count.
      return r.starts_with(head + " ");
    });
    EXPECT_TRUE(listed) << head;
    ++options;
  }
  // The count guards against the selection above silently matching fewer lines than the help has.
  EXPECT_EQ(options, 14u);  // ten options and four exit statuses
  // The limit counts characters, not bytes, because each Cyrillic letter takes two bytes in UTF-8.
  for (const std::string& line : russianLines) EXPECT_LE(CharacterCount(line), 80u) << line;
  // The examples are the same commands.
  for (const std::string& line : englishLines) {
    // Example command lines must appear word for word, newline included, in the Russian help.
    if (line.starts_with("  kladr-pack ")) {
      EXPECT_NE(russian.out.find(line + "\n"), std::string::npos) << line;
    }
  }
  // No English phrase is left: three English words in a row (options, quoted
  // forms and the program's name aside), as the English help has on every line.
  EXPECT_FALSE(HasEnglishPhrase(russian.out)) << russian.out;
  EXPECT_TRUE(HasEnglishPhrase(english.out));
}

TEST_F(KladrPackLanguage, UsageMistakesAreToldInRussianWithoutEnglishWords) {
  const std::string s = source.string(), d = dest.string();
  const struct {
    std::vector<std::string> args;
    std::string err;  // a part of standard error
  } cases[] = {
      {{"--source", s, "--Dest", d}, "неизвестный аргумент: --Dest (может быть, --dest?)"},
      {{"--source", s, "--dest", d, "--zzzzzz"}, "неизвестный аргумент: --zzzzzz\n"},
      {{s, d}, "(значение идёт после своего параметра: --source ИСТОЧНИК, --dest ПАПКА)"},
      {{"--source", s, "--dest", d, "--moment", "2010-05-17T09:05:00+03:00"},
       "--moment должен быть настоящими датой и временем по Гринвичу"},
      {{"--source", s, "--dest", d, "--moment"}, "для --moment нужно значение"},
      {{"--source", s, "--source", s, "--dest", d}, "--source указан дважды"},
      {{"--source", s}, "не указан --dest"},
      {{"--dest", d}, "не указан --source"},
      {{"--overwrite=yes", "--source", s, "--dest", d}, "--overwrite не принимает значения"},
      {{"--verify", ""}, "для --verify нужен файл пакета"},
      {{"--verify", "p.tar.gz", "--source", s}, "--verify используется отдельно"},
      {{"--compare", "a.tar.gz"}, "для --compare нужны два файла пакетов: СТАРЫЙ НОВЫЙ"},
      {{"--compare", "a.tar.gz", "b.tar.gz", "--dest", d}, "--compare используется отдельно"},
      {{"--compare", "old.tar.gz", "new.tar.gz", "--format=xml"}, "--format должен быть text или csv, а не \"xml\""},
      {{"--compare", "old.tar.gz", "new.tar.gz", "--max-drop", "120"}, "--max-drop должен быть процентом от 0 до 100"},
      {{"--max-drop", "5", "--source", s, "--dest", d}, "--format и --max-drop используются только с --compare"},
      {{"--source", "a\"b", "--dest", d, "--bad"}, "(кавычка внутри аргумента:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ProgramResult r = Run(kRussian, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // The user's own arguments are removed first, so a path or a mistyped option is not taken for
    // English wording.
    std::vector<std::string> english = EnglishWords(r.err, c.args);
    std::erase_if(english, [](const std::string& word) { return word == "text" || word == "csv"; });  // --format's values
    EXPECT_TRUE(english.empty()) << testing::PrintToString(english) << "\n" << r.err;
  }
}

// The log without its line of elapsed time, the one line that may differ
// between two runs.
std::string LogWithoutElapsedTime(const std::string& out) {
  return std::regex_replace(out, std::regex("Время выполнения: [0-9:]+\n"), "");
}

TEST_F(KladrPackLanguage, OutcomeLinesFollowTheLocaleWhileTheLogStaysTheSame) {
  ExampleRelease().Write(source);
  const std::vector<std::string> args = {"--source", source.string(), "--dest", dest.string(), "--moment",
                                         "2010-05-17 09:05:00"};
  const std::string package = (dest / "zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz").string();
  const ProgramResult english = Run(kEnglish, args);
  ASSERT_EQ(english.status, 0) << english.out;
  EXPECT_EQ(english.err, "kladr-pack: package complete: " + package + "\n");
  // The package is removed so the Russian run does not find it and decline.
  fs::remove(package);
  const ProgramResult russian = Run(kRussian, args);
  ASSERT_EQ(russian.status, 0) << russian.out;
  EXPECT_EQ(russian.err, "kladr-pack: пакет готов: " + package + "\n");
  // Only the outcome line on standard error follows the locale; the logs must match apart from the
  // elapsed time.
  EXPECT_EQ(LogWithoutElapsedTime(russian.out), LogWithoutElapsedTime(english.out));

  // The package is there: a run without --overwrite leaves it and says so.
  const ProgramResult declined = Run(kRussian, args);
  EXPECT_EQ(declined.status, 1);
  EXPECT_NE(declined.err.find("kladr-pack: пакет уже существует и оставлен нетронутым; чтобы заменить его, "
                              "укажите --overwrite\n"),
            std::string::npos)
      << declined.err;

  // A stopped run names its first error, as the log has it, in a Russian frame.
  fs::remove(package);
  // Without the street and house tables the run stops. The expected stderr says the log holds one
  // error besides the first.
  fs::remove(source / "STREET.DBF");
  fs::remove(source / "DOMA.DBF");
  const ProgramResult stopped = Run(kRussian, args);
  EXPECT_EQ(stopped.status, 1);
  const std::vector<std::string> log = Lines(stopped.out);
  ASSERT_FALSE(log.empty());
  ASSERT_TRUE(log[0].starts_with("Ошибка: ")) << stopped.out;
  // The stop line repeats the first log error after its "Ошибка: " prefix.
  EXPECT_EQ(stopped.err, "kladr-pack: остановлено: " + log[0].substr(std::string("Ошибка: ").size()) +
                             " (и ещё в журнале: 1)\n");
  // A stopped run leaves no package in the destination.
  EXPECT_FALSE(fs::exists(package));
}

#endif
}  // namespace

}  // namespace kladr::test
