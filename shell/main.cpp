#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/CrashBox.h"
#include "platform/win/System.h"
#include "render/GlideEntryPoints.h"
#include "shell/GameMain.h"

int main(int argc, char** argv)
{
    // Q7_LOG=1 shows the diagnostic traces on standard error; by default they go nowhere.
    if (const char* log = std::getenv("Q7_LOG"); log && *log && std::strcmp(log, "0") != 0) {
        setLogSink([](const char* text) { writeLogLine(stderr, text); });
    }
    win::setCommandLine(argc, argv);
    // The card library's entry points are bound once before the game starts, whatever back end
    // is chosen later, and let go at exit.
    glideEntryPoints.load();
    const int result = winMain(nullptr, nullptr, win::getCommandLine(), win::SW_SHOWNORMAL);
    glideEntryPoints.unload();
    return result;
}
