/*
 * Saves the current actions of four fatal signals and routes them to onFatalSignal, which runs the
 * caller's report on a static alternate stack and then ends the process. Installation fills the
 * shared settings before it registers the handler, because a signal may arrive as soon as
 * sigaction returns. The saved actions and stack are valid only while installed is true, and
 * removal uses them to undo the setup.
 */
#include "platform/win/FatalSignals.h"

#include <cerrno>
#include <csignal>

#include <unistd.h>

namespace win {
namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE};
constexpr int signalCount = sizeof fatalSignals / sizeof fatalSignals[0];

// Big enough for the report and the handler's frames, under the sanitizers too.
constexpr std::size_t alternateStackSize = 256 * 1024;
alignas(16) char alternateStack[alternateStackSize];

struct sigaction previousActions[signalCount];
stack_t previousStack {};
bool installed = false;

FatalSignalReport report = nullptr;
volatile int reportExitCode = -1;
volatile bool passSignalOn = false;
volatile std::sig_atomic_t handling = 0;

void onFatalSignal(int signal)
{
    // POSIX lets abort override a blocked SIGABRT, so an abort inside the report can enter here
    // again; the flag turns that into an exit instead of a recursion.
    if (handling)
        _exit(reportExitCode);
    handling = 1;
    if (report)
        report(signal);
    if (passSignalOn) {
        // Blocked while this handler runs: the default action comes as soon as it returns.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
        raise(signal);
        return;
    }
    // _exit skips exit handlers and stdio flushing, which must not run in a signal handler.
    _exit(reportExitCode);
}

} // namespace

bool installFatalSignalHandlers(FatalSignalReport reportFunction, int exitCode, bool passOn)
{
    report = reportFunction;
    reportExitCode = exitCode;
    passSignalOn = passOn;
    handling = 0;
    // Registering again would save onFatalSignal as its own previous action, so a repeated call
    // just updates the settings above.
    if (installed)
        return true;

    stack_t stack {};
    stack.ss_sp = alternateStack;
    stack.ss_size = alternateStackSize;
    stack.ss_flags = 0;
    if (sigaltstack(&stack, &previousStack) != 0)
        return false;

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : fatalSignals)
        sigaddset(&action.sa_mask, signal);
    for (int i = 0; i < signalCount; ++i) {
        if (sigaction(fatalSignals[i], &action, &previousActions[i]) != 0) {
            // Undoes the handlers already set: a failure at index 2 restores 1, then 0.
            while (i-- > 0)
                sigaction(fatalSignals[i], &previousActions[i], nullptr);
            sigaltstack(&previousStack, nullptr);
            return false;
        }
    }
    installed = true;
    return true;
}

void removeFatalSignalHandlers()
{
    if (!installed)
        return;
    for (int i = 0; i < signalCount; ++i)
        sigaction(fatalSignals[i], &previousActions[i], nullptr);
    // The stack that was there before (a sanitizer's, say) comes back, so whoever set it finds it.
    sigaltstack(&previousStack, nullptr);
    installed = false;
    report = nullptr;
}

void writeStandardErrorSignalSafe(const char* text)
{
    std::size_t left = 0;
    while (text[left])
        ++left;
    while (left > 0) {
        // write may take part of the text: 4 of 10 bytes leaves 6 for the next turn.
        const ssize_t written = write(STDERR_FILENO, text, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace win
