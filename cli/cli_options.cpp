/*
 * Defines the option table that kladr-pack's parser and help text both read, in this order. Each
 * entry gives the option's name and alias, whether it is required or repeatable, how many values
 * it takes, the mode it belongs to and whether it leads that mode, and its error and help texts.
 * Those texts are marked with TrLater, and the callers translate them with Tr. The parser finds an
 * entry, collects its values and calls its store callback, which writes into CliArguments or
 * explains the refusal in *error. Keeping entries in one array lets the parser index its `given`
 * flags by position.
 */
#include "cli/cli_options.h"

#include "cli/cli_arguments.h"
#include "cli/translation.h"

namespace kladr::cli {
namespace {

// A number from 0 to 100: digits with at most one decimal point ("." or ","),
// read without the locale.
bool ParsePercent(const std::string& text, double* value) {
  // An empty text is refused, and the 16-character cap bounds the digits read.
  if (text.empty() || text.size() > 16) return false;
  double parsed = 0, scale = 1;
  bool point = false, digit = false;
  for (const char c : text) {
    // A second point falls through to the refusal, so "1.2.3" fails. A comma is read like a point,
    // so "12,5" gives 12.5.
    if ((c == '.' || c == ',') && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
      // Each decimal digit is weighted by the next power of ten. For example, "12.5" gives 12 + 5
      // × 0.1.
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
  // A lone "." has no digit and is refused. "100.0" passes and "100.1" does not. On refusal the
  // stored default of 20 stays.
  if (!digit || parsed > 100) return false;
  *value = parsed;
  return true;
}

// The shared text serves both options that depend on --compare.
constexpr std::string_view kGoesWithCompare = TrLater("--format and --max-drop go with --compare");

const CliOption kOptions[] = {
    {.name = "--source",
     .required = true,
     .helpName = TrLater("--source SOURCE"),
     .help = TrLater("the folder holding the five classifier tables, or the\n"
                     "release's archive (7z, zip, rar; not ARJ) holding them at\n"
                     "its top or in one folder; the archive's tables are\n"
                     "unpacked into a temporary folder removed after the run"),
     .store = [](const std::string& value, const std::string&, CliArguments* out, std::string*) {
       out->request.sourceFolder = value;
       return true;
     }},
    {.name = "--dest",
     .required = true,
     .helpName = TrLater("--dest DIR"),
     .help = TrLater("the folder that receives the package"),
     .store = [](const std::string& value, const std::string&, CliArguments* out, std::string*) {
       out->request.destinationFolder = value;
       return true;
     }},
    {.name = "--moment",
     .helpName = TrLater("--moment MOMENT"),
     .help = TrLater("the release's date and time in GMT (no time zone is\n"
                     "applied): \"YYYY-MM-DD HH:MM:SS\", \"YYYY-MM-DD\"\n"
                     "(00:00:00), \"YYYY-MM-DDTHH:MM:SS\" with an optional \"Z\",\n"
                     "\"DD.MM.YYYY HH:MM:SS\" or \"DD.MM.YYYY\" (as the log prints\n"
                     "it). Names the package and dates its data. Default: the\n"
                     "current GMT time, to the second. Moments before\n"
                     "2008-01-10 21:20:00 (the sites' wizard refuses them) or\n"
                     "after 2038-01-19 03:14:07 are refused; one more than 24\n"
                     "hours after the machine's clock gives a warning (exit\n"
                     "status 3)."),
     .store = [](const std::string& value, const std::string&, CliArguments* out, std::string* error) {
       // ParseMoment fills the request only on success, so a refused moment leaves the default
       // `now` in place.
       if (ParseMoment(value, &out->request)) return true;
       *error = TrFormat(
           "--moment must be a real GMT date and time in one of the forms \"YYYY-MM-DD HH:MM:SS\", \"YYYY-MM-DD\" "
           "(00:00:00), \"YYYY-MM-DDTHH:MM:SS\" with an optional \"Z\", \"DD.MM.YYYY HH:MM:SS\" or \"DD.MM.YYYY\", "
           "not \"%s\"",
           {value});
       return false;
     }},
    {.name = "--overwrite",
     .value = OptionValue::kNone,
     .repeatable = true,
     .help = TrLater("replace a package of the same name that already exists;\n"
                     "the old file is replaced only once the new package is\n"
                     "complete. Without it an existing package is left\n"
                     "untouched."),
     .store = [](const std::string&, const std::string&, CliArguments* out, std::string*) {
       out->overwrite = true;
       return true;
     }},
    {.name = "--verify",
     .mode = OptionMode::kVerify,
     .leadsMode = true,
     .modeError = TrLater("--verify is used alone: it checks a package and runs no conversion"),
     .helpName = TrLater("--verify PACKAGE"),
     .help = TrLater("check a package before publishing it, without unpacking\n"
                     "it: the gzip and tar container, the wizard's entries, the\n"
                     "data files against the sizes in regions.csv and the\n"
                     "counts in log.txt. Prints one line per problem and a\n"
                     "summary line; exit status 0 intact, 1 damaged or\n"
                     "inconsistent."),
     .store = [](const std::string& value, const std::string&, CliArguments* out, std::string* error) {
       // "--verify=" and an explicit empty argument both arrive as an empty value and are refused
       // here.
       if (value.empty()) {
         *error = Tr("--verify needs a package file");
         return false;
       }
       out->verifyPackage = value;
       return true;
     }},
    {.name = "--compare",
     .value = OptionValue::kTwo,
     .mode = OptionMode::kCompare,
     .leadsMode = true,
     .modeError = TrLater("--compare is used alone: it compares two packages and runs no conversion"),
     .missingValue = TrLater("--compare needs two package files: OLD NEW"),
     .helpName = TrLater("--compare OLD NEW"),
     .help = TrLater("what changed from package OLD to package NEW, region by\n"
                     "region and kind by kind (kladr, street, doma, altnames):\n"
                     "records added, removed and changed, matched by their\n"
                     "code (altnames: old and new code). Both are read side by\n"
                     "side, as by --verify. Alarms: a region that vanished, a\n"
                     "kind of a region that became empty or lost a larger part\n"
                     "of its records than the percentage of --max-drop. Exit\n"
                     "status 0 no alarm, 3 at least one alarm, 1 a package\n"
                     "cannot be read."),
     .store = [](const std::string& oldPackage, const std::string& newPackage, CliArguments* out, std::string*) {
       // The first value is the old package and the second the new one, in the order they were
       // typed.
       out->compare.oldPackage = oldPackage;
       out->compare.newPackage = newPackage;
       return true;
     }},
    {.name = "--format",
     .mode = OptionMode::kCompare,
     .modeError = kGoesWithCompare,
     .helpName = TrLater("--format=text|csv"),
     .help = TrLater("with --compare: text (default; Russian, alarms first), or\n"
                     "CSV \"region;kind;old;new;added;removed;changed\" with a\n"
                     "line per region and kind, the alarms then on standard\n"
                     "error"),
     .store = [](const std::string& value, const std::string&, CliArguments* out, std::string* error) {
       // The match is exact and case-sensitive, so "CSV" is refused.
       if (value != "text" && value != "csv") {
         *error = TrFormat("--format must be text or csv, not \"%s\"", {value});
         return false;
       }
       out->compare.csv = value == "csv";
       return true;
     }},
    {.name = "--max-drop",
     .mode = OptionMode::kCompare,
     .modeError = kGoesWithCompare,
     .helpName = TrLater("--max-drop PERCENT"),
     .help = TrLater("with --compare: the largest drop of a kind's records in\n"
                     "a region that raises no alarm (default 20)"),
     .store = [](const std::string& value, const std::string&, CliArguments* out, std::string* error) {
       // The percentage is parsed straight into the field, which ParsePercent writes only when the
       // text is valid.
       if (ParsePercent(value, &out->compare.maxDropPercent)) return true;
       *error = TrFormat("--max-drop must be a percentage from 0 to 100, not \"%s\"", {value});
       return false;
     }},
    {.name = "--help",
     .alias = "-h",
     .value = OptionValue::kIgnored,
     .repeatable = true,
     .mode = OptionMode::kAny,
     .help = TrLater("show this text"),
     .store = [](const std::string&, const std::string&, CliArguments* out, std::string*) {
       out->help = true;
       return true;
     }},
    {.name = "--version",
     .value = OptionValue::kIgnored,
     .repeatable = true,
     .mode = OptionMode::kAny,
     .help = TrLater("show the program's version"),
     .store = [](const std::string&, const std::string&, CliArguments* out, std::string*) {
       out->version = true;
       return true;
     }},
};

}  // namespace

// The span views a static array, so pointers into it stay valid for the whole run, as the parser's
// pointer subtraction requires.
std::span<const CliOption> CliOptions() { return kOptions; }

}  // namespace kladr::cli
