// Stopping kladr-pack from outside. A stop request only notes that the run
// should stop; the run asks at its next breath and ends as on an error. A run
// that does not end within a second (blocked in a system call: a stalled disk,
// an output nobody reads) and a second request end the process at once: the
// run's files go (base/leftover_paths.h), the log's last line and the outcome
// line are printed where that does not wait, and the status is 128 + the
// first request's signal.
#pragma once

namespace kladr::cli {

// SIGPIPE is ignored (a closed standard output stops the printed log, not the
// run). SIGINT, SIGTERM and SIGHUP, and on Windows the console's Ctrl+C,
// Ctrl+Break and close events, ask the run to stop. Called before any other
// thread is started: those signals are taken by a thread of their own.
void ListenForStopSignals();

// The signal that asked for the stop (Windows: 2 for Ctrl+C and Ctrl+Break,
// 1 for the console's close), or 0.
int StopSignal();

// Called after a write that may have blocked (the printed log): a stop signal
// sent meanwhile counts from now on, even before its own thread has taken it.
// Not at every breath: it costs a system call.
void NoteStopSentMeanwhile();

// Called by the run around printing an error line. Once a process being
// ended at once has taken the last line ("работа прервана"), RunStartsErrorLine
// does not return: that end is near and the run prints nothing more. A
// process ended at once prints its line unless the run's own is out in full
// (RunPrintedErrorLine).
void RunStartsErrorLine();
void RunPrintedErrorLine();

// The run is over and has cleaned up: the process ends by itself now (a
// console being closed may end it; only a second request ends it at once).
void RunCleanedUp();

}  // namespace kladr::cli
