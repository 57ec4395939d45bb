/*
 * Collects start-up problems in two program-wide lists and reports them together. note and warn
 * fill the lists; one entry in reasons is enough to turn the report from a warning into a stop.
 */
#include "shell/StartupReport.h"

#include <algorithm>
#include <cstdio>

#include "platform/win/MessageBox.h"
#include "shell/GameApp.h"

namespace {

std::vector<std::string> reasons;
std::vector<std::string> files;
constexpr const char* caption = "Tavorin:Orvalis Error!";

// Compares whole lines exactly and keeps the order in which they first came.
void addOnce(std::vector<std::string>& to, const std::string& line)
{
    if (std::find(to.begin(), to.end(), line) == to.end())
        to.push_back(line);
}

} // namespace

void StartupReport::note(const std::string& line)
{
    addOnce(reasons, line);
}

void StartupReport::warn(const std::string& line)
{
    addOnce(files, line);
}

bool StartupReport::failed()
{
    return !reasons.empty();
}

std::vector<std::string> StartupReport::lines()
{
    std::vector<std::string> all = reasons;
    all.insert(all.end(), files.begin(), files.end());
    return all;
}

void StartupReport::clear()
{
    reasons.clear();
    files.clear();
}

void StartupReport::show()
{
    const std::vector<std::string> all = lines();
    if (all.empty())
        return;
    // Taken before clear empties reasons, after which failed would answer false.
    const bool stops = failed();
    std::string text = stops ? "The game cannot start:" : "The game goes on without these files:";
    for (const std::string& line : all) {
        std::fprintf(stderr, "%s: %s\n", caption, line.c_str());
        text += "\n" + line;
    }
    std::fflush(stderr);
    // The text is complete by now, so the lists can be emptied before the box opens, and without a
    // display too.
    clear();
    if (!win::isHeadless())
        GameApp::errorBox(win::MB_OK | (stops ? win::MB_ICONSTOP : win::MB_ICONEXCLAMATION), caption, "%s",
                          text.c_str());
}
