// kladr-pack: the conversion run from the command line.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "base/platform.h"
#include "cli/cli_arguments.h"
#include "cli/compare_command.h"
#include "cli/console.h"
#include "cli/console_observer.h"
#include "cli/stop_signals.h"
#include "cli/translation.h"
#include "cli/verify_command.h"
#include "kladr_settings.h"
#include "run/run_conversion.h"

namespace {

constexpr int kExitCompleted = 0;
constexpr int kExitStopped = 1;
constexpr int kExitUsage = 2;
constexpr int kExitMismatch = 3;

}  // namespace

int main(int argc, char** argv) {
  using namespace kladr;
  // Started with a standard descriptor closed, the package would take its
  // number and every printed line would land in it.
  platform::OpenClosedStandardDescriptors();
#ifdef SIGXFSZ
  // A package growing past a file size limit (ulimit -f) would end the program
  // at once and leave its part file behind; ignored, the write fails with EFBIG
  // and the run stops as on a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  cli::UseUtf8StandardStreams();
  cli::UseLanguageOfUser();
  // Arguments in UTF-8 (on Windows taken from the UTF-16 command line).
  const std::vector<std::string> commandLine = cli::CommandLineArguments(argc, argv);
  const std::vector<std::string> args(commandLine.begin() + (commandLine.empty() ? 0 : 1), commandLine.end());
  if (args.empty()) {
    cli::WriteText(stderr, cli::UsageText());
    return kExitUsage;
  }
  cli::CliArguments arguments;
  std::string error;
  if (!cli::ParseCliArguments(args, platform::UtcNow(), &arguments, &error)) {
    cli::WriteText(stderr, "kladr-pack: " + error + "\n" + std::string(cli::Tr("Try 'kladr-pack --help'.")) + "\n");
    return kExitUsage;
  }
  if (arguments.help) {
    cli::WriteText(stdout, cli::HelpText());
    return kExitCompleted;
  }
  if (arguments.version) {
    cli::WriteText(stdout, std::string("kladr-pack ") + settings::kProgramVersion + "\n");
    return kExitCompleted;
  }
  if (!arguments.compare.oldPackage.empty()) {
    return cli::RunCompare(arguments.compare, stdout, stderr, cli::IsTerminal(stderr));
  }
  if (!arguments.verifyPackage.empty()) {
    return cli::RunVerify(arguments.verifyPackage, stdout, stderr, cli::IsTerminal(stderr));
  }

  cli::ListenForStopSignals();
  cli::ConsoleObserver observer(stdout, stderr, cli::IsTerminal(stderr), arguments.overwrite);
  const RunOutcome outcome = RunConversion(arguments.request, observer);
  observer.Finish();
  cli::RunCleanedUp();
  // The outcome stays on the terminal and goes to scripts even when the log
  // is redirected.
  cli::WriteText(stderr, observer.OutcomeLine(outcome, cli::IsTerminal(stdout)));
  // A run stopped from outside ends as the shell expects of a signal.
  if (outcome == RunOutcome::kStopped && cli::StopSignal() != 0) return 128 + cli::StopSignal();
  switch (outcome) {
    case RunOutcome::kCompleted: return kExitCompleted;
    case RunOutcome::kCompletedWithMismatch:
    case RunOutcome::kCompletedAheadOfClock: return kExitMismatch;
    case RunOutcome::kDeclined:
      cli::WriteText(stderr, cli::Tr("kladr-pack: the package already exists and was left untouched; "
                                     "pass --overwrite to replace it\n"));
      return kExitStopped;
    case RunOutcome::kStopped: break;
  }
  return kExitStopped;
}
