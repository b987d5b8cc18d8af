#include "cli/cli_arguments.h"

#include <cstdio>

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

}  // namespace

bool ParseMoment(const std::string& text, RunRequest* request) {
  // YYYY-MM-DD HH:MM:SS
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':')
    return false;
  int year, month, day, hour, minute, second;
  if (!ReadNumber(text, 0, 4, &year) || !ReadNumber(text, 5, 2, &month) || !ReadNumber(text, 8, 2, &day) ||
      !ReadNumber(text, 11, 2, &hour) || !ReadNumber(text, 14, 2, &minute) || !ReadNumber(text, 17, 2, &second))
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

bool ParseCliArguments(const std::vector<std::string>& args, const DateTimeParts& now, CliArguments* out,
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
        *error = "--overwrite takes no value";
        return false;
      }
      result.overwrite = true;
      continue;
    }
    if (name == "--compare") {
      if (haveCompare) {
        *error = "--compare given twice";
        return false;
      }
      if (inlineValue || i + 2 >= args.size() || args[i + 1].empty() || args[i + 2].empty() ||
          args[i + 1].starts_with("--") || args[i + 2].starts_with("--")) {
        *error = "--compare needs two package files: OLD NEW";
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
      *error = "unknown argument: " + args[i];
      return false;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        *error = name + " needs a value";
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
      *error = name + " given twice";
      return false;
    }
    seen = true;
    if (name == "--format") {
      if (value != "text" && value != "csv") {
        *error = "--format must be text or csv, not \"" + value + "\"";
        return false;
      }
      result.compare.csv = value == "csv";
    } else if (name == "--max-drop") {
      if (!ParsePercent(value, &result.compare.maxDropPercent)) {
        *error = "--max-drop must be a percentage from 0 to 100, not \"" + value + "\"";
        return false;
      }
    } else if (name == "--verify") {
      if (value.empty()) {
        *error = "--verify needs a package file";
        return false;
      }
      result.verifyPackage = value;
    } else if (name == "--source") {
      result.request.sourceFolder = value;
    } else if (name == "--dest") {
      result.request.destinationFolder = value;
    } else if (!ParseMoment(value, &result.request)) {
      *error = "--moment must be a valid \"YYYY-MM-DD HH:MM:SS\" (GMT), not \"" + value + "\"";
      return false;
    }
  }
  if ((haveFormat || haveMaxDrop) && !haveCompare) {
    *error = "--format and --max-drop go with --compare";
    return false;
  }
  if (haveCompare) {
    if (haveSource || haveDest || haveMoment || haveVerify || result.overwrite) {
      *error = "--compare is used alone: it compares two packages and runs no conversion";
      return false;
    }
  } else if (haveVerify) {
    if (haveSource || haveDest || haveMoment || result.overwrite) {
      *error = "--verify is used alone: it checks a package and runs no conversion";
      return false;
    }
  } else if (!result.help && !result.version && (!haveSource || !haveDest)) {
    *error = !haveSource ? "--source is required" : "--dest is required";
    return false;
  }
  *out = result;
  return true;
}

const char* HelpText() {
  return R"(Usage: kladr-pack --source SOURCE --dest DIR [--moment "YYYY-MM-DD HH:MM:SS"] [--overwrite]
       kladr-pack --verify PACKAGE
       kladr-pack --compare OLD NEW [--format=text|csv] [--max-drop PERCENT]
       kladr-pack --help | --version

Converts one KLADR 4.0 release (ALTNAMES.DBF, DOMA.DBF, KLADR.DBF, SOCRBASE.DBF,
STREET.DBF in the folder or archive of --source) into the update package
  zelvo-zkladr.update.<yyyy-mm-dd-hh-nn-ss>.tar.gz
in the folder of --dest. The input tables are only read.

Options:
  --source SOURCE  the folder holding the five classifier tables, or the
                 release's archive (7z, zip, rar; not ARJ) holding them at its
                 top or in one folder; the archive's tables are unpacked into a
                 temporary folder that is removed after the run
  --dest DIR     folder that receives the package
  --moment TEXT  GMT date and time of the release, "YYYY-MM-DD HH:MM:SS";
                 names the package and dates its data. Default: the current
                 GMT time, to the second. Moments after 2038-01-19 03:14:07
                 (and before 1901-12-13 20:45:52) are refused.
  --overwrite    replace a package of the same name that already exists. The
                 old file is replaced only once the new package is complete.
                 Without this option an existing package is left untouched.
  --verify PACKAGE  check a package before publishing it, without unpacking
                 it: the gzip and tar container, the wizard's entries, the data
                 files against the sizes in regions.csv and the counts in
                 log.txt. Prints one line per problem and a summary line;
                 exit status 0 intact, 1 damaged or inconsistent.
  --compare OLD NEW  what changed from package OLD to package NEW, region by
                 region and kind by kind (kladr, street, doma, altnames):
                 records added, removed and changed, matched by their code
                 (altnames: old and new code). Both are read as --verify reads
                 them, side by side. Alarms: a region that vanished, a kind of
                 a region that became empty or lost more than --max-drop
                 percent of its records. Exit status 0 no alarm, 3 at least
                 one alarm, 1 a package cannot be read.
  --format=text|csv  with --compare: text (default; Russian, alarms first), or
                 CSV "region;kind;old;new;added;removed;changed" with a line
                 per region and kind, the alarms then on standard error
  --max-drop PERCENT  with --compare: the largest drop of a kind's records in
                 a region that raises no alarm (default 20)
  -h, --help     show this text
  --version      show the program's version

Every message of the run log is printed to standard output as it is logged
(the same text the package stores as log.txt). When standard error is a
terminal it shows the current action and the progress.

Exit status:
  0  the package is complete and all control values match
  3  the package is complete, but a control value differs (the log says which)
  1  the run stopped on an error (the log says which; no package is left),
     or the package already exists and --overwrite was not given
  2  wrong usage
)";
}

}  // namespace kladr::cli
