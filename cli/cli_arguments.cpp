#include "cli/cli_arguments.h"

#include <algorithm>
#include <cstdio>

#include "cli/translation.h"

namespace kladr::cli {
namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Reads exactly `width` digits at text[pos].
bool ReadNumber(const std::string& text, size_t pos, size_t width, int* value) {
  if (pos + width > text.size()) return false;
  int result = 0;
  for (size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    result = result * 10 + (text[i] - '0');
  }
  *value = result;
  return true;
}

// A number from 0 to 100: digits with at most one decimal point ("." or ","),
// read without the locale.
bool ParsePercent(const std::string& text, double* value) {
  if (text.empty() || text.size() > 16) return false;
  double parsed = 0, scale = 1;
  bool point = false, digit = false;
  for (const char c : text) {
    if ((c == '.' || c == ',') && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
      if (point) {
        scale /= 10;
        parsed += (c - '0') * scale;
      } else {
        parsed = parsed * 10 + (c - '0');
      }
    } else {
      return false;
    }
  }
  if (!digit || parsed > 100) return false;
  *value = parsed;
  return true;
}

// The options the command knows, for "did you mean".
constexpr const char* kOptions[] = {"--source", "--dest", "--moment", "--overwrite", "--verify", "--compare", "--format", "--max-drop", "--help", "--version"};

// Letters to insert, delete or change to turn one text into the other; a letter
// of another case counts as a change.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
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

bool ParseMoment(const std::string& text, RunRequest* request) {
  // The date comes first or last; the time of day, when given, after a blank
  // or an ISO "T" (with an optional "Z": GMT is all the moment is read as).
  int year, month, day, hour = 0, minute = 0, second = 0;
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
    if (text.size() == 19 && text[10] == ' ') timeAt = 11;
    else if (text.size() != 10) return false;
  } else {
    return false;
  }
  if (timeAt != 0 && (text[timeAt + 2] != ':' || text[timeAt + 5] != ':' || !ReadNumber(text, timeAt, 2, &hour) ||
                      !ReadNumber(text, timeAt + 3, 2, &minute) || !ReadNumber(text, timeAt + 6, 2, &second)))
    return false;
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
  std::string best;
  size_t bestDistance = std::string::npos;
  for (const char* option : kOptions) {
    const size_t distance = EditDistance(argument, option);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = option;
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

bool ParseGivenArguments(const std::vector<std::string>& args, const DateTimeParts& now, CliArguments* out,
                         std::string* error) {
  CliArguments result;
  result.request.year = now.year;
  result.request.month = now.month;
  result.request.day = now.day;
  result.request.hour = now.hour;
  result.request.minute = now.minute;
  result.request.second = now.second;
  bool haveSource = false, haveDest = false, haveMoment = false, haveVerify = false;
  bool haveCompare = false, haveFormat = false, haveMaxDrop = false;

  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool inlineValue = false;
    if (name.starts_with("--")) {
      const size_t eq = name.find('=');
      if (eq != std::string::npos) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
        inlineValue = true;
      }
    }
    if (name == "--help" || name == "-h") {
      result.help = true;
      continue;
    }
    if (name == "--version") {
      result.version = true;
      continue;
    }
    if (name == "--overwrite") {
      if (inlineValue) {
        *error = Tr("--overwrite takes no value");
        return false;
      }
      result.overwrite = true;
      continue;
    }
    if (name == "--compare") {
      if (haveCompare) {
        *error = TrFormat("%s given twice", {"--compare"});
        return false;
      }
      if (inlineValue || i + 2 >= args.size() || args[i + 1].empty() || args[i + 2].empty() ||
          args[i + 1].starts_with("--") || args[i + 2].starts_with("--")) {
        *error = Tr("--compare needs two package files: OLD NEW");
        return false;
      }
      haveCompare = true;
      result.compare.oldPackage = args[i + 1];
      result.compare.newPackage = args[i + 2];
      i += 2;
      continue;
    }
    if (name != "--source" && name != "--dest" && name != "--moment" && name != "--verify" && name != "--format" &&
        name != "--max-drop") {
      *error = TrFormat("unknown argument: %s", {args[i]});
      if (name.starts_with("-")) {
        const std::string closest = ClosestOption(name);
        if (!closest.empty()) *error += TrFormat(" (did you mean %s?)", {closest});
      } else {
        *error += Tr(" (a value follows its option: --source SOURCE, --dest DIR)");
      }
      return false;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        *error = TrFormat("%s needs a value", {name});
        return false;
      }
      value = args[++i];
    }
    bool& seen = name == "--source"     ? haveSource
                 : name == "--dest"     ? haveDest
                 : name == "--verify"   ? haveVerify
                 : name == "--format"   ? haveFormat
                 : name == "--max-drop" ? haveMaxDrop
                                        : haveMoment;
    if (seen) {
      *error = TrFormat("%s given twice", {name});
      return false;
    }
    seen = true;
    if (name == "--format") {
      if (value != "text" && value != "csv") {
        *error = TrFormat("--format must be text or csv, not \"%s\"", {value});
        return false;
      }
      result.compare.csv = value == "csv";
    } else if (name == "--max-drop") {
      if (!ParsePercent(value, &result.compare.maxDropPercent)) {
        *error = TrFormat("--max-drop must be a percentage from 0 to 100, not \"%s\"", {value});
        return false;
      }
    } else if (name == "--verify") {
      if (value.empty()) {
        *error = Tr("--verify needs a package file");
        return false;
      }
      result.verifyPackage = value;
    } else if (name == "--source") {
      result.request.sourceFolder = value;
    } else if (name == "--dest") {
      result.request.destinationFolder = value;
    } else if (!ParseMoment(value, &result.request)) {
      *error = TrFormat(
          "--moment must be a real GMT date and time in one of the forms \"YYYY-MM-DD HH:MM:SS\", \"YYYY-MM-DD\" "
          "(00:00:00), \"YYYY-MM-DDTHH:MM:SS\" with an optional \"Z\", \"DD.MM.YYYY HH:MM:SS\" or \"DD.MM.YYYY\", "
          "not \"%s\"",
          {value});
      return false;
    }
  }
  if ((haveFormat || haveMaxDrop) && !haveCompare) {
    *error = Tr("--format and --max-drop go with --compare");
    return false;
  }
  if (haveCompare) {
    if (haveSource || haveDest || haveMoment || haveVerify || result.overwrite) {
      *error = Tr("--compare is used alone: it compares two packages and runs no conversion");
      return false;
    }
  } else if (haveVerify) {
    if (haveSource || haveDest || haveMoment || result.overwrite) {
      *error = Tr("--verify is used alone: it checks a package and runs no conversion");
      return false;
    }
  } else if (!result.help && !result.version && (!haveSource || !haveDest)) {
    *error = !haveSource ? Tr("--source is required") : Tr("--dest is required");
    return false;
  }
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

std::string_view HelpText() {
  return Tr(R"(Usage: kladr-pack --source SOURCE --dest DIR [--moment MOMENT] [--overwrite]
       kladr-pack --verify PACKAGE
       kladr-pack --compare OLD NEW [--format=text|csv] [--max-drop PERCENT]
       kladr-pack --help | --version

Converts one KLADR 4.0 release (ALTNAMES.DBF, DOMA.DBF, KLADR.DBF, SOCRBASE.DBF,
STREET.DBF, names in any case, in the folder or archive of --source) into the
update package
  zelvo-zkladr.update.<yyyy-mm-dd-hh-nn-ss>.tar.gz
in the folder of --dest. The input tables are only read.

Options:
  --source SOURCE     the folder holding the five classifier tables, or the
                      release's archive (7z, zip, rar; not ARJ) holding them at
                      its top or in one folder; the archive's tables are
                      unpacked into a temporary folder removed after the run
  --dest DIR          the folder that receives the package
  --moment MOMENT     the release's date and time in GMT (no time zone is
                      applied): "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DD"
                      (00:00:00), "YYYY-MM-DDTHH:MM:SS" with an optional "Z",
                      "DD.MM.YYYY HH:MM:SS" or "DD.MM.YYYY" (as the log prints
                      it). Names the package and dates its data. Default: the
                      current GMT time, to the second. Moments before
                      2008-01-10 21:20:00 (the sites' wizard refuses them) or
                      after 2038-01-19 03:14:07 are refused; one more than 24
                      hours after the machine's clock gives a warning (exit
                      status 3).
  --overwrite         replace a package of the same name that already exists;
                      the old file is replaced only once the new package is
                      complete. Without it an existing package is left
                      untouched.
  --verify PACKAGE    check a package before publishing it, without unpacking
                      it: the gzip and tar container, the wizard's entries, the
                      data files against the sizes in regions.csv and the
                      counts in log.txt. Prints one line per problem and a
                      summary line; exit status 0 intact, 1 damaged or
                      inconsistent.
  --compare OLD NEW   what changed from package OLD to package NEW, region by
                      region and kind by kind (kladr, street, doma, altnames):
                      records added, removed and changed, matched by their
                      code (altnames: old and new code). Both are read side by
                      side, as by --verify. Alarms: a region that vanished, a
                      kind of a region that became empty or lost a larger part
                      of its records than the percentage of --max-drop. Exit
                      status 0 no alarm, 3 at least one alarm, 1 a package
                      cannot be read.
  --format=text|csv   with --compare: text (default; Russian, alarms first), or
                      CSV "region;kind;old;new;added;removed;changed" with a
                      line per region and kind, the alarms then on standard
                      error
  --max-drop PERCENT  with --compare: the largest drop of a kind's records in
                      a region that raises no alarm (default 20)
  -h, --help          show this text
  --version           show the program's version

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
}

}  // namespace kladr::cli
