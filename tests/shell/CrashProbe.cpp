// A program that faults inside the TrapErrors guard, for the crash-report tests. Q7_PROBE_FAULT
// names the fault (SEGV, BUS, ABRT, FPE, or STACK for a stack overflow); Q7_PROBE_MAP, when set,
// puts the avatar on that map at (6155.9, -10125.2, 1942.5); Q7_PROBE_SHOW_ERRORS passes it on.

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "core/CrashBox.h"
#include "core/Version.h"
#include "shell/GameMain.h"

namespace {

int probeMap = -1;
volatile int depthLimit = 1 << 30;

bool probeLocation(int* map, float pos[3])
{
    *map = probeMap;
    pos[0] = 6155.9f;
    pos[1] = -10125.2f;
    pos[2] = 1942.5f;
    return true;
}

// Deep enough to overflow any thread stack; the array keeps each frame large and alive.
int overflow(int depth)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    return depth < depthLimit ? overflow(depth + 1) + frame[0] : frame[0];
}

int fault(void* context)
{
    const char* name = static_cast<const char*>(context);
    if (std::strcmp(name, "STACK") == 0)
        return overflow(0);
    const struct {
        const char* name;
        int signal;
    } signals[] = {{"SEGV", SIGSEGV}, {"BUS", SIGBUS}, {"ABRT", SIGABRT}, {"FPE", SIGFPE}};
    for (const auto& entry : signals)
        if (std::strcmp(name, entry.name) == 0)
            std::raise(entry.signal);
    return 3;
}

} // namespace

int main()
{
    composeVersionText();
    if (const char* map = std::getenv("Q7_PROBE_MAP")) {
        probeMap = std::atoi(map);
        setCrashReportHooks({nullptr, probeLocation});
        noteCrashLocation();
    }
    const char* name = std::getenv("Q7_PROBE_FAULT");
    const bool showErrors = std::getenv("Q7_PROBE_SHOW_ERRORS") != nullptr;
    return runTrapped(fault, const_cast<char*>(name ? name : ""), true, showErrors);
}
