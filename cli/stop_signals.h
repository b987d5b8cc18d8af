// Stopping kladr-pack from outside. A signal only notes that the run should
// stop; the run asks at its next breath and ends as on an error.
#pragma once

namespace kladr::cli {

// SIGPIPE is ignored (a closed standard output stops the printed log, not the
// run). SIGINT, SIGTERM and SIGHUP, and on Windows the console's Ctrl+C,
// Ctrl+Break and close events, ask the run to stop.
void ListenForStopSignals();

// The signal that asked for the stop (Windows: 2 for Ctrl+C and Ctrl+Break,
// 1 for the console's close), or 0.
int StopSignal();

// The run is over and has cleaned up: a console being closed may end the
// process now (Windows ends it when the close event's handler returns).
void RunCleanedUp();

}  // namespace kladr::cli
