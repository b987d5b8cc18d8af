/*
 * Turns kladr-pack's argument list into a CliArguments and builds the usage and help texts from
 * the same option table. ParseCliArguments delegates to ParseGivenArguments. That function matches
 * each argument against CliOptions, takes the option's values (after "=", or from the following
 * one or two arguments), and hands them to the option's store callback. CheckModes then validates
 * the combination as a whole. The result reaches *out only when every step succeeds. On Windows,
 * folders holding a quote mark are rejected, and any failure where an argument holds a quote gets
 * a hint about trailing backslashes. ParseMoment checks the date and time forms accepted by
 * --moment.
 */
#include "cli/cli_arguments.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "cli/cli_options.h"
#include "cli/translation.h"

namespace kladr::cli {
namespace {

// This is the Gregorian rule: 2000 is a leap year, 1900 is not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must already be in 1..12, because it indexes the table directly.
int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Reads exactly `width` digits at text[pos].
bool ReadNumber(const std::string& text, size_t pos, size_t width, int* value) {
  // The bounds check keeps reads inside the text. Only plain digits are accepted, so the value is
  // never negative, and with at most four digits it cannot overflow.
  if (pos + width > text.size()) return false;
  int result = 0;
  for (size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    result = result * 10 + (text[i] - '0');
  }
  *value = result;
  return true;
}

// Letters to insert, delete or change to turn one text into the other; a letter
// of another case counts as a change.
size_t EditDistance(const std::string& a, const std::string& b) {
  // This is a Levenshtein distance kept in one row. `diagonal` carries the previous row's value at
  // j-1. For example, "--sorce" against "--source" gives 1.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      // The three candidates are deletion, insertion, and change (free when the letters match).
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

bool HoldsQuote(const std::string& text) { return text.find('"') != std::string::npos; }

bool ParseGivenArguments(const std::vector<std::string>& args, const DateTimeParts& now, CliArguments* out,
                         std::string* error);

}  // namespace

// The fields of *request are written only after every check passes, so a rejected text leaves the
// request as it was.
bool ParseMoment(const std::string& text, RunRequest* request) {
  // The date comes first or last; the time of day, when given, after a blank
  // or an ISO "T" (with an optional "Z": GMT is all the moment is read as).
  int year, month, day, hour = 0, minute = 0, second = 0;
  // Zero means no time part. A time can never start at offset 0, because the date always comes
  // first there.
  size_t timeAt = 0;
  if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
    if (!ReadNumber(text, 0, 4, &year) || !ReadNumber(text, 5, 2, &month) || !ReadNumber(text, 8, 2, &day))
      return false;
    const bool iso = text.size() > 10 && text[10] == 'T';
    if (text.size() == 10) {
      timeAt = 0;
    } else if ((text.size() == 19 && (text[10] == ' ' || iso)) || (text.size() == 20 && iso && text[19] == 'Z')) {
      timeAt = 11;
    } else {
      return false;
    }
  } else if (text.size() >= 10 && text[2] == '.' && text[5] == '.') {
    if (!ReadNumber(text, 0, 2, &day) || !ReadNumber(text, 3, 2, &month) || !ReadNumber(text, 6, 4, &year))
      return false;
    // The dotted form takes only a blank before the time, never "T" or "Z".
    if (text.size() == 19 && text[10] == ' ') timeAt = 11;
    else if (text.size() != 10) return false;
  } else {
    return false;
  }
  // With timeAt at 11 the colons sit at 13 and 16, and the digits at 11-12, 14-15 and 17-18. The
  // length checks above guarantee all of these lie inside the text.
  if (timeAt != 0 && (text[timeAt + 2] != ':' || text[timeAt + 5] != ':' || !ReadNumber(text, timeAt, 2, &hour) ||
                      !ReadNumber(text, timeAt + 3, 2, &minute) || !ReadNumber(text, timeAt + 6, 2, &second)))
    return false;
  // The month range is tested before DaysInMonth is called, so its table is never indexed out of
  // range. No lower bounds are needed for the time, since ReadNumber cannot yield negatives. For
  // example, "29.02.2023" fails because February 2023 has 28 days.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59)
    return false;
  request->year = year;
  request->month = month;
  request->day = day;
  request->hour = hour;
  request->minute = minute;
  request->second = second;
  return true;
}

namespace {

// The known option nearest to a mistyped one; empty when none is near.
std::string ClosestOption(const std::string& argument) {
  // Only full names are compared, not aliases. The strict less-than keeps the earliest option in
  // table order on a tie.
  std::string best;
  size_t bestDistance = std::string::npos;
  for (const CliOption& option : CliOptions()) {
    const size_t distance = EditDistance(argument, std::string(option.name));
    if (distance < bestDistance) {
      bestDistance = distance;
      best = option.name;
    }
  }
  // Farther than a few slips of the keyboard it is another word, not a typo.
  const size_t allowed = std::max<size_t>(2, best.size() / 3);
  return bestDistance <= allowed ? best : std::string();
}

}  // namespace

bool ParseCliArguments(const std::vector<std::string>& args, const DateTimeParts& now, CliArguments* out,
                       std::string* error) {
  bool ok = ParseGivenArguments(args, now, out, error);
#ifdef _WIN32
  // No Windows path holds a quote mark.
  if (ok && (HoldsQuote(out->request.sourceFolder) || HoldsQuote(out->request.destinationFolder))) {
    *error = TrFormat("a folder holds a quote mark: %s",
                      {HoldsQuote(out->request.sourceFolder) ? out->request.sourceFolder
                                                             : out->request.destinationFolder});
    ok = false;
  }
#endif
  // The hint is added to whatever error was already set, and only once, however many arguments
  // hold a quote.
  if (!ok) {
    for (const std::string& arg : args) {
      if (HoldsQuote(arg)) {
        // Windows reads \" as a quote mark: a folder typed "D:\out\" swallows the
        // closing quote and the words after it into one argument.
        *error += "\n";
        *error += TrFormat("(a quote inside an argument: a folder that ends in a backslash before the closing "
                           "quote needs the backslash doubled, %s, as Windows reads \\\" as a quote mark)",
                           {"\"D:\\Новый КЛАДР\\\\\""});
        break;
      }
    }
  }
  return ok;
}

namespace {

// The returned pointer points into the table itself, which is what lets the caller compute the
// option's index by subtraction. An empty alias is skipped so an empty argument cannot match it.
const CliOption* FindOption(std::string_view name) {
  for (const CliOption& option : CliOptions())
    if (name == option.name || (!option.alias.empty() && name == option.alias)) return &option;
  return nullptr;
}

// Whether the option that leads `mode` is among those given.
bool LeaderGiven(const std::vector<bool>& given, OptionMode mode) {
  const std::span<const CliOption> options = CliOptions();
  for (size_t i = 0; i < options.size(); ++i)
    if (given[i] && options[i].leadsMode && options[i].mode == mode) return true;
  return false;
}

// The options given together belong to one mode; a conversion has its folders.
bool CheckModes(const std::vector<bool>& given, const CliArguments& result, std::string* error) {
  // Three checks run in turn. First, an option that belongs to a mode but does not lead it needs
  // that mode's leader (for example, --format without --compare). Second, among the leaders given,
  // the one with the lowest mode value decides, and any other option not of that mode or kAny is
  // refused. Third, a conversion needs every required option.
  const std::span<const CliOption> options = CliOptions();
  for (size_t i = 0; i < options.size(); ++i) {
    const OptionMode mode = options[i].mode;
    if (given[i] && mode != OptionMode::kConversion && mode != OptionMode::kAny && !options[i].leadsMode &&
        !LeaderGiven(given, mode)) {
      *error = Tr(options[i].modeError);
      return false;
    }
  }
  const CliOption* leader = nullptr;
  for (size_t i = 0; i < options.size(); ++i)
    if (given[i] && options[i].leadsMode && (leader == nullptr || options[i].mode < leader->mode)) leader = &options[i];
  const OptionMode chosen = leader == nullptr ? OptionMode::kConversion : leader->mode;
  for (size_t i = 0; i < options.size(); ++i) {
    if (given[i] && options[i].mode != chosen && options[i].mode != OptionMode::kAny) {
      *error = Tr(leader != nullptr ? leader->modeError : options[i].modeError);
      return false;
    }
  }
  // --help or --version lets a conversion pass without its required folders, so "--help" alone is
  // accepted.
  if (chosen == OptionMode::kConversion && !result.help && !result.version) {
    for (size_t i = 0; i < options.size(); ++i) {
      if (options[i].required && !given[i]) {
        *error = TrFormat("%s is required", {options[i].name});
        return false;
      }
    }
  }
  return true;
}

// The moment defaults to `now`. A --moment argument overwrites these fields through its store
// callback.
bool ParseGivenArguments(const std::vector<std::string>& args, const DateTimeParts& now, CliArguments* out,
                         std::string* error) {
  CliArguments result;
  result.request.year = now.year;
  result.request.month = now.month;
  result.request.day = now.day;
  result.request.hour = now.hour;
  result.request.minute = now.minute;
  result.request.second = now.second;
  const std::span<const CliOption> options = CliOptions();
  // `given` runs parallel to the option table: entry i records whether option i appeared.
  std::vector<bool> given(options.size());

  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value, second;
    bool inlineValue = false;
    // Only arguments starting with "--" are split at "=". "-h=x" stays whole and is reported as
    // unknown.
    if (name.starts_with("--")) {
      const size_t eq = name.find('=');
      if (eq != std::string::npos) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
        inlineValue = true;
      }
    }
    const CliOption* option = FindOption(name);
    if (option == nullptr) {
      *error = TrFormat("unknown argument: %s", {args[i]});
      // A word without a leading dash is most likely a value that lost its option, so it gets the
      // hint about order instead of a spelling suggestion.
      if (name.starts_with("-")) {
        const std::string closest = ClosestOption(name);
        if (!closest.empty()) *error += TrFormat(" (did you mean %s?)", {closest});
      } else {
        *error += Tr(" (a value follows its option: --source SOURCE, --dest DIR)");
      }
      return false;
    }
    const size_t index = option - options.data();
    // This is decided before `given` is set for this argument. A repeatable option is never
    // treated as repeated.
    const bool repeated = given[index] && !option->repeatable;
    switch (option->value) {
      // No value is taken, and the next argument is parsed as an argument of its own.
      case OptionValue::kIgnored:
        break;
      case OptionValue::kNone:
        if (inlineValue) {
          *error = TrFormat("%s takes no value", {option->name});
          return false;
        }
        break;
      case OptionValue::kOne:
        if (!inlineValue) {
          if (i + 1 >= args.size()) {
            *error = TrFormat("%s needs a value", {option->name});
            return false;
          }
          value = args[++i];
        }
        break;
      case OptionValue::kTwo:
        // Told as repeated before its values are looked at: "--compare A B
        // --compare" is a repeat rather than a compare without its files.
        if (repeated) break;
        // Both following arguments must be present, non-empty and not options, and an "=" form is
        // refused. For example, "--compare a.tar.gz --verify" fails here.
        if (inlineValue || i + 2 >= args.size() || args[i + 1].empty() || args[i + 2].empty() ||
            args[i + 1].starts_with("--") || args[i + 2].starts_with("--")) {
          *error = option->missingValue.empty() ? TrFormat("%s needs a value", {option->name})
                                                : std::string(Tr(option->missingValue));
          return false;
        }
        value = args[i + 1];
        second = args[i + 2];
        i += 2;
        break;
    }
    // For kOne, the repeat is reported after its value has been consumed, so the message names the
    // option rather than complaining about the value.
    if (repeated) {
      *error = TrFormat("%s given twice", {option->name});
      return false;
    }
    given[index] = true;
    // The store callback may refuse the value and then sets *error itself.
    if (!option->store(value, second, &result, error)) return false;
  }
  // A failure anywhere returns before this assignment, so *out keeps whatever it held before the
  // call.
  if (!CheckModes(given, result, error)) return false;
  *out = result;
  return true;
}

}  // namespace

std::string_view UsageText() {
  return Tr(R"(Usage: kladr-pack --source SOURCE --dest DIR [--moment MOMENT] [--overwrite]
       kladr-pack --verify PACKAGE
       kladr-pack --compare OLD NEW [--format=text|csv] [--max-drop PERCENT]
       kladr-pack --help | --version

Examples:
  kladr-pack --source /data/kladr/2024-05 --dest /data/packages
  kladr-pack --source BASE.7z --dest out --moment "2024-05-07 09:05:03"
  kladr-pack --verify out/zelvo-zkladr.update.2024-05-07-09-05-03.tar.gz

Run 'kladr-pack --help' for what each option does.
)");
}

namespace {

// Where the options' texts start in --help; a longer name has a line of its own.
constexpr size_t kHelpColumn = 22;

// Letters, not bytes: a Russian value name takes two bytes a letter.
size_t TextWidth(std::string_view text) {
  // This counts every byte that is not a UTF-8 continuation byte (10xxxxxx). For example, "Новый"
  // is 10 bytes but 5 letters.
  return std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

void AppendOptionHelp(const CliOption& option, std::string* text) {
  // A help name replaces both the name and the alias, so "-h, --help" appears only for an option
  // without one.
  std::string name = option.helpName.empty() ? std::string(option.name) : std::string(Tr(option.helpName));
  if (option.helpName.empty() && !option.alias.empty()) name = std::string(option.alias) + ", " + name;
  std::string line = "  " + name;
  // The name needs two spaces before column 22, or it takes a line of its own. For example, "
  // --max-drop PERCENT" is 20 letters, so 20+2 = 22 fits. A longer translated name moves its text
  // to the next line.
  if (TextWidth(line) + 2 > kHelpColumn) {
    *text += line + "\n";
    line.clear();
  }
  const std::string_view help = Tr(option.help);
  // The test uses <= so text after the last newline is still printed, and an empty help still
  // yields one line.
  for (size_t start = 0; start <= help.size();) {
    size_t end = help.find('\n', start);
    if (end == std::string_view::npos) end = help.size();
    // Only the first line carries the name. Each later line of the help text is padded to column
    // 22 from empty.
    line.append(kHelpColumn - TextWidth(line), ' ');
    *text += line;
    *text += help.substr(start, end - start);
    *text += '\n';
    line.clear();
    start = end + 1;
  }
}

}  // namespace

std::string HelpText() {
  std::string text(Tr(R"(Usage: kladr-pack --source SOURCE --dest DIR [--moment MOMENT] [--overwrite]
       kladr-pack --verify PACKAGE
       kladr-pack --compare OLD NEW [--format=text|csv] [--max-drop PERCENT]
       kladr-pack --help | --version

Converts one KLADR 4.0 release (ALTNAMES.DBF, DOMA.DBF, KLADR.DBF, SOCRBASE.DBF,
STREET.DBF, names in any case, in the folder or archive of --source) into the
update package
  zelvo-zkladr.update.<yyyy-mm-dd-hh-nn-ss>.tar.gz
in the folder of --dest. The input tables are only read.

Options:
)"));
  // Options appear in table order.
  for (const CliOption& option : CliOptions()) AppendOptionHelp(option, &text);
  text += Tr(R"(
Examples:
  kladr-pack --source /data/kladr/2024-05 --dest /data/packages
      converts the release in a folder, dated now
  kladr-pack --source BASE.7z --dest out --moment "2024-05-07 09:05:03"
      converts the release straight from its archive, dated as given
  kladr-pack --verify out/zelvo-zkladr.update.2024-05-07-09-05-03.tar.gz
      checks a package before it goes out

Every message of the run log is printed to standard output as it is logged
(the same text the package stores as log.txt). At the end one line on standard
error gives the outcome: the package's full path, or the error that stopped the
run (left out when standard output is the terminal too, which shows it
already). When standard error is a terminal it shows the progress while the run
goes on.

Exit status:
  0  the package is complete and all control values match
  3  the package is complete, but a control value differs (the log says which
     and why), or the moment lies more than 24 hours after the clock
  1  the run stopped on an error (the log says which; no package is left),
     or the package already exists and --overwrite was not given
  2  wrong usage: no arguments, an unknown or repeated option, a missing value,
     or a --moment that is not a real date and time in one of its forms
)");
  return text;
}

}  // namespace kladr::cli
