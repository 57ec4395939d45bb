#pragma once
// The last word of a process that faults: a segmentation fault, bus error, abort or floating-point
// fault runs one report on a stack of its own (so that a stack overflow is reported too), then ends
// the process.

namespace win {

// Runs inside the signal handler: it may use async-signal-safe calls only.
using FatalSignalReport = void (*)(int signal);

// Installs the handlers on an alternate signal stack. After the report the process exits with
// exitCode, or, when passOn is set, the signal takes its default action (a core dump). A fault
// inside the report ends the process at once with exitCode. False when a handler cannot be set.
bool installFatalSignalHandlers(FatalSignalReport report, int exitCode, bool passOn);
// Puts back the actions and the alternate stack that were in place before.
void removeFatalSignalHandlers();

// Writes the text to standard error with write(2) alone; safe inside a signal handler.
void writeStandardErrorSignalSafe(const char* text);

} // namespace win
