// The command line of kladr-pack.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "run/run_conversion.h"

namespace kladr::cli {

struct CompareArguments {
  std::string oldPackage, newPackage;
  bool csv = false;            // --format=csv; text otherwise
  double maxDropPercent = 20;  // --max-drop
};

struct CliArguments {
  bool help = false;
  bool version = false;
  bool overwrite = false;
  std::string verifyPackage;  // --verify: check this package instead of a run
  CompareArguments compare;   // --compare OLD NEW: set when `compare.oldPackage` is not empty
  RunRequest request;  // folders and the update moment (GMT)
};

// Parses the arguments (without the program name). On a usage error returns
// false with the reason in *error. Without --moment the moment is `now`.
bool ParseCliArguments(const std::vector<std::string>& args, const DateTimeParts& now, CliArguments* out,
                       std::string* error);

// A real calendar date and time of day, read as GMT, in one of the forms
// "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DD" (midnight), "YYYY-MM-DDTHH:MM:SS" with an
// optional "Z", "DD.MM.YYYY HH:MM:SS" and "DD.MM.YYYY" (as the log prints it).
bool ParseMoment(const std::string& text, RunRequest* request);

// The short usage with three examples (for a call without arguments), and the
// whole help text with a paragraph per option of the table (cli_options.h).
// Both in the chosen language.
std::string_view UsageText();
std::string HelpText();

}  // namespace kladr::cli
