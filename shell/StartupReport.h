#pragma once
// What went wrong during start-up, told to the player: why the game cannot start (which file and
// what is wrong with it, or which part of the game could not be made), and the data files it goes
// on without.

#include <string>
#include <vector>

class StartupReport {
public:
    // Adds a reason the game cannot start, for example "Bitmap manager failed."; a line noted
    // before is not added again.
    static void note(const std::string& line);
    // Adds a file the game goes on without, for example "/game/static/sorn.pal is damaged"; a
    // line noted before is not added again.
    static void warn(const std::string& line);
    // True when a reason the game cannot start was noted.
    static bool failed();
    // Every line noted since the last show: the reasons first, then the files.
    static std::vector<std::string> lines();
    static void clear();
    // Writes each line on standard error and, with a display, shows them all in the error box
    // under a heading that says whether the game starts; then clears. Nothing when no line was
    // noted.
    static void show();
};
