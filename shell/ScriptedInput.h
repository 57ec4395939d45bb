#pragma once
// Scripted input for tests: when the environment variable Q7_SCRIPT names a file, its actions are
// posted into the game's own message queue at their times, so they travel the road the player's
// input takes. One action a line: "<milliseconds of script time> <word> [arguments]", where the
// script's clock starts with the main loop and follows the tick count, but a slow pass (a loaded
// machine) advances it by at most 100 ms, so a stall never brings a run of actions due at once,
// the word a window message name (WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_MOUSEMOVE, WM_LBUTTONDOWN,
// WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP) followed by its wParam and lParam, "view <x> <y>
// <yaw> <pitch>" (the camera's target moves to that point of the current map and the camera turns
// to that heading and pitch, in degrees, as at the start of a game), "screenshot" or "quit".
// "dialog <control> <message> <wParam> <lParam>" answers a modal framework dialog (the device
// choice at start-up) while it waits for input: dialog actions go in file order, each once its
// time (counted from the first time a dialog waited) has come; the message (WM_COMMAND, WM_CLOSE,
// LB_SETCURSEL, WM_KEYDOWN, WM_KEYUP, WM_CHAR) goes to that control of the dialog, or to the
// dialog for control 0; WM_COMMAND goes to the dialog as the control's notification wParam.
// Blank lines and lines starting with '#' are skipped. A malformed line is reported with its line
// number and the whole script is ignored.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/WinTypes.h"

class ScriptedInput {
public:
    enum class Kind { Message, View, Screenshot, Quit, Dialog };
    struct Action {
        std::uint32_t time = 0;
        Kind kind = Kind::Message;
        win::UINT message = 0;
        win::WPARAM wParam = 0;
        win::LPARAM lParam = 0;
        float x = 0, y = 0, yaw = 0, pitch = 0; // a view's target, heading and pitch (radians)
        int control = 0;                        // a dialog action's control (0 the dialog)
    };

    // Where actions go when they are due.
    struct Targets {
        std::function<void(win::UINT, win::WPARAM, win::LPARAM)> post;
        std::function<void()> screenshot;
        std::function<void()> quit;
        std::function<void(float x, float y, float yaw, float pitch)> view;
    };

    ScriptedInput() = default;
    ~ScriptedInput()
    {
        if (current_ == this)
            current_ = nullptr;
    }
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    // Reads the script Q7_SCRIPT names; nothing when it is unset. False (reported) when it names a
    // file that cannot be read or holds a malformed line.
    bool loadFromEnvironment();
    // Parses a script's text; false with error set (and no actions) on the first malformed line.
    bool parse(std::string_view text, std::string& error);

    // The script time at tick count now (milliseconds): 0 at the first call, then advanced by the
    // ticks since the previous call, at most MaxStepMs.
    std::uint32_t clock(std::uint32_t now);
    static constexpr std::uint32_t MaxStepMs = 100;

    // Sends every action due at elapsed milliseconds that has not gone yet, in time order. A view or
    // screenshot due after a message sent in the same call waits for the next call, so that the
    // game has taken the message and drawn a frame first.
    void runDue(std::uint32_t elapsed, const Targets& targets);

    // A modal dialog waits for input (now in milliseconds of the tick count): the next dialog
    // action is sent to it once due, waiting for it when it is not yet. Nothing when none is left.
    void runDialogAction(win::HWND dialog, std::uint32_t now);
    // The script whose dialog actions answer the game's dialogs, and the hook the game window
    // calls when a dialog it owns waits.
    void makeCurrent() { current_ = this; }
    static void dialogWaiting(win::HWND dialog);

    const std::vector<Action>& actions() const { return actions_; }
    const std::vector<Action>& dialogActions() const { return dialogActions_; }
    bool finished() const { return next_ >= actions_.size(); }

private:
    std::vector<Action> actions_;
    std::size_t next_ = 0;
    std::uint32_t scriptTime_ = 0;
    std::uint32_t lastTick_ = 0;
    bool clockStarted_ = false;
    std::vector<Action> dialogActions_;
    std::size_t nextDialog_ = 0;
    std::uint32_t firstDialogWait_ = 0;
    bool dialogWaited_ = false;
    static inline ScriptedInput* current_ = nullptr;
};
