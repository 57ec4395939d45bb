#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/CrashBox.h"
#include "platform/win/System.h"
#include "shell/GameMain.h"

int main(int argc, char** argv)
{
    // Q7_LOG=1 shows the diagnostic traces on standard error; by default they go nowhere.
    if (const char* log = std::getenv("Q7_LOG"); log && *log && std::strcmp(log, "0") != 0) {
        setLogSink([](const char* text) {
            const std::size_t length = std::strlen(text);
            std::fputs(text, stderr);
            if (length == 0 || text[length - 1] != '\n')
                std::fputc('\n', stderr);
        });
    }
    win::setCommandLine(argc, argv);
    return winMain(nullptr, nullptr, win::getCommandLine(), win::SW_SHOWNORMAL);
}
