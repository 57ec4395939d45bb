#pragma once
// Scripted input for tests: when the environment variable Q7_SCRIPT names a file, its actions are
// posted into the game's own message queue at their times, so they travel the road the player's
// input takes. One action a line: "<milliseconds after the main loop starts> <word> [arguments]",
// the word a window message name (WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_MOUSEMOVE, WM_LBUTTONDOWN,
// WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP) followed by its wParam and lParam, "view <x> <y>
// <yaw> <pitch>" (the camera's target moves to that point of the current map and the camera turns
// to that heading and pitch, in degrees, as at the start of a game), "screenshot" or "quit". Blank lines and lines starting with '#' are skipped. A malformed line is reported with
// its line number and the whole script is ignored.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/WinTypes.h"

class ScriptedInput {
public:
    enum class Kind { Message, View, Screenshot, Quit };
    struct Action {
        std::uint32_t time = 0;
        Kind kind = Kind::Message;
        win::UINT message = 0;
        win::WPARAM wParam = 0;
        win::LPARAM lParam = 0;
        float x = 0, y = 0, yaw = 0, pitch = 0; // a view's target, heading and pitch (radians)
    };

    // Where actions go when they are due.
    struct Targets {
        std::function<void(win::UINT, win::WPARAM, win::LPARAM)> post;
        std::function<void()> screenshot;
        std::function<void()> quit;
        std::function<void(float x, float y, float yaw, float pitch)> view;
    };

    // Reads the script Q7_SCRIPT names; nothing when it is unset. False (reported) when it names a
    // file that cannot be read or holds a malformed line.
    bool loadFromEnvironment();
    // Parses a script's text; false with error set (and no actions) on the first malformed line.
    bool parse(std::string_view text, std::string& error);

    // Sends every action due at elapsed milliseconds that has not gone yet, in time order.
    void runDue(std::uint32_t elapsed, const Targets& targets);

    const std::vector<Action>& actions() const { return actions_; }
    bool finished() const { return next_ >= actions_.size(); }

private:
    std::vector<Action> actions_;
    std::size_t next_ = 0;
};
