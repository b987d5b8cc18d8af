// The options of kladr-pack, one row each. Parsing, "did you mean", the
// checks of repeats and of the modes that exclude each other, and --help all
// read this one table.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kladr::cli {

struct CliArguments;

// What an option takes after it.
enum class OptionValue {
  kNone,     // nothing; a value after "=" is refused (--overwrite=yes)
  kIgnored,  // nothing; a value after "=" is overlooked (--help=x shows the help)
  kOne,      // one value, after "=" or as the next argument, whatever it holds
  kTwo,      // two values, the next two arguments, neither empty nor an option
};

// What a command line does: one of the first three, chosen by the option
// that leads it (--compare over --verify, either over a conversion).
enum class OptionMode {
  kCompare,
  kVerify,
  kConversion,
  kAny,  // beside any of them (--help, --version)
};

struct CliOption {
  std::string_view name = {};   // "--source"
  std::string_view alias = {};  // "-h"; empty when none
  OptionValue value = OptionValue::kOne;
  bool repeatable = false;  // given twice it is no mistake
  OptionMode mode = OptionMode::kConversion;
  bool leadsMode = false;  // given, it chooses its mode
  bool required = false;   // its mode cannot go without it (a conversion's folders)
  // A leading option's complaint about an option of another mode beside it; for
  // another option of a led mode, its complaint when the leader is missing.
  std::string_view modeError = {};
  std::string_view missingValue = {};  // the complaint when the values are missing; empty: "%s needs a value"
  std::string_view helpName = {};      // how --help writes it with its value; empty: its alias and name
  std::string_view help = {};          // its text in --help, a line each, without the indent
  // Stores the option's values (the second only for kTwo) in *out; false with
  // the reason in *error when they are wrong.
  bool (*store)(const std::string& value, const std::string& second, CliArguments* out, std::string* error) = nullptr;
};

// The rows in the order --help lists them; "did you mean" prefers the earlier
// of two options as near.
std::span<const CliOption> CliOptions();

}  // namespace kladr::cli
