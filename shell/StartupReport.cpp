#include "shell/StartupReport.h"

#include <cstdio>

#include "platform/win/MessageBox.h"
#include "shell/GameApp.h"

namespace {

std::vector<std::string> noted;
constexpr const char* caption = "Tavorin:Orvalis Error!";

} // namespace

void StartupReport::note(const std::string& line)
{
    for (const std::string& known : noted)
        if (known == line)
            return;
    noted.push_back(line);
}

const std::vector<std::string>& StartupReport::lines()
{
    return noted;
}

void StartupReport::clear()
{
    noted.clear();
}

void StartupReport::show()
{
    if (noted.empty())
        return;
    std::string text = "The game cannot start:";
    for (const std::string& line : noted) {
        std::fprintf(stderr, "%s: %s\n", caption, line.c_str());
        text += "\n" + line;
    }
    std::fflush(stderr);
    if (!win::isHeadless())
        GameApp::errorBox(win::MB_OK | win::MB_ICONSTOP, caption, "%s", text.c_str());
    noted.clear();
}
