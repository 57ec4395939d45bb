#pragma once
// What went wrong during start-up, told to the player: which file and what is wrong with it, or
// which part of the game could not be made.

#include <string>
#include <vector>

class StartupReport {
public:
    // Adds one line, for example "/game/static/types.dat is missing"; a line noted before is not
    // added again.
    static void note(const std::string& line);
    static const std::vector<std::string>& lines();
    static void clear();
    // Writes each line on standard error and, with a display, shows them all in the error box;
    // then clears. Nothing when no line was noted.
    static void show();
};
