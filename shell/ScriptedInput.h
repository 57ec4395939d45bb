#pragma once
// Scripted input for tests: when the environment variable Q7_SCRIPT names a file, its actions are
// posted into the game's own message queue, or done in the game, at their times, so they travel
// the road the player's input takes. One action a line: "<milliseconds of script time> <word>
// [arguments]". The script's clock starts with the main loop and follows the tick count, but a slow
// pass (a loaded machine) advances it by at most 100 ms, so a stall never brings a run of actions
// due at once, and it stands still while an action holds (below). Words:
// - a window message name (WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_MOUSEMOVE, WM_LBUTTONDOWN,
//   WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP) followed by its wParam and lParam;
// - "view <x> <y> <yaw> <pitch>": the camera's target moves to that point of the current map and
//   the camera turns to that heading and pitch, in degrees, as at the start of a game;
// - "screenshot", "quit";
// - "flag <number> <value>": sets a story flag (0 to 1023) to a value (0 to 255);
// - "give <type> [count] [tag <tag>]": one item of the type (a stack of count, 1 to 65535; with
//   that tag, 0 when left out) goes into the player character's backpack, which it is given first
//   when it has none;
// - "drop <type> <x> <y>": the player character's carried item of the type is let go over the world
//   at (x, y) of the current map, as dragging it out of its pack window there drops it;
// - "use <type>": the player character uses the nearest shown item of the type (or person of that
//   generic kind) once the use before it has finished its use animation;
// - "effect <number> <variant> [<x> <y> <z>]": starts the world effect at that point of the current
//   map, or at the player character's item;
// - "cast <spell> <castFlags> [<x> <y>]": the player character learns the spell, its mana is filled
//   and it casts the spell at a spell target marker made on the ground at (x, y) of the current
//   map, or at itself;
// - "where": logs where the player character stands, "where: NPC 0 on map <m> at <x> <y> <z>", once it
//   stands in the world;
// - "choose <n>": holds the script until a conversation's choice list is shown, then picks its n-th
//   option from the top (1 to 32) as key n does; after 60 s of paced time without a list the
//   action is reported and dropped;
// - "wait <text>": holds the script until the log has had a line that starts with the text (the
//   words joined by single spaces) since the action before the wait began;
// - "seen <text>": as wait, but any such line since the script was read lets it go, so that
//   events that may come in either order can be waited for one after the other;
// - a wait's or seen's text may give several starts with " | " between them: a line with any of them
//   lets it go, for an outcome that may come one way or another;
// - "dialog <control> <message> <wParam> <lParam>" answers a modal framework dialog (the device
//   choice at start-up) while it waits for input: dialog actions go in file order, each once its
//   time (counted from the first time a dialog waited) has come; the message (WM_COMMAND,
//   WM_CLOSE, LB_SETCURSEL, WM_KEYDOWN, WM_KEYUP, WM_CHAR) goes to that control of the dialog, or
//   to the dialog for control 0; WM_COMMAND goes to the dialog as the control's notification
//   wParam.
// An action whose target answers that the game is not ready for it (a screenshot while the world
// around the view loads, give, drop and use before the player character stands in the world, use while
// the use before it plays its use animation or before an item of the type is shown, an effect at the player character before it stands in the world,
// wait before its line) holds the script: it is tried again on the
// next pass, and the actions after it wait. Blank lines and lines starting with '#' are skipped. A
// malformed line is reported with its line number and the whole script is ignored.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/CrashBox.h"
#include "platform/win/WinTypes.h"

class ScriptedInput {
public:
    enum class Kind { Message, View, Screenshot, Quit, Dialog, Flag, Give, Use, Wait, Effect, Cast, Choose, Seen, Drop, Where };
    struct Action {
        std::uint32_t time = 0;
        Kind kind = Kind::Message;
        win::UINT message = 0;
        win::WPARAM wParam = 0;
        win::LPARAM lParam = 0;
        float x = 0, y = 0, yaw = 0, pitch = 0; // a view's target, heading and pitch (radians); a drop's point
        float z = 0;                            // with x and y an effect's point
        bool atPoint = false;                   // an effect at x, y, z instead of the player character
        int control = 0;                        // a dialog action's control (0 the dialog)
        int number = 0;                         // a flag's number, the type given, dropped or used, an effect's number,
                                                // the option chosen
        int value = 0;                          // a flag's value, the count given, an effect's variant
        int tag = 0;                            // the tag of the item given
        std::string text;                       // the start of the log line a wait or seen holds for
        int line = 0;                           // the script's line
    };

    // Where actions go when they are due. Targets that answer false are not ready: the action holds
    // and is tried again on the next pass. A missing target takes the action and does nothing.
    struct Targets {
        std::function<void(win::UINT, win::WPARAM, win::LPARAM)> post;
        std::function<bool()> screenshot;
        std::function<void()> quit;
        // False while the view cannot be set yet (a movie plays, the game it ends has not started).
        std::function<bool(float x, float y, float yaw, float pitch)> view;
        std::function<void(int flag, int value)> flag;
        std::function<bool(const Action& action)> give;
        std::function<bool(const Action& action)> drop;
        std::function<bool(const Action& action)> use;
        std::function<bool(const Action& action)> effect;
        std::function<bool(const Action& action)> cast;
        // False while no choice list is shown.
        std::function<bool(const Action& action)> choose;
        // False while the player character does not stand in the world.
        std::function<bool()> where;
        // True while a movie plays: posted keys and clicks go to it, not to the game.
        std::function<bool()> moviePlaying;
    };

    ScriptedInput() = default;
    ~ScriptedInput();
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    // Reads the script Q7_SCRIPT names; nothing when it is unset. False (reported) when it names a
    // file that cannot be read or holds a malformed line. A script that waits for log lines reads
    // the log from then until it is destroyed (the sink attached before still gets every line).
    bool loadFromEnvironment();
    // Parses a script's text; false with error set (and no actions) on the first malformed line.
    bool parse(std::string_view text, std::string& error);

    // The script time at tick count now (milliseconds): 0 at the first call, then advanced by the
    // ticks since the previous call (or the fixed frame), at most MaxStepMs; not advanced while an
    // action holds.
    std::uint32_t clock(std::uint32_t now);
    static constexpr std::uint32_t MaxStepMs = 100;
    // How long a choose waits for its choice list, in paced milliseconds.
    static constexpr std::uint32_t MaxChooseHoldMs = 60000;
    static constexpr int MaxChoice = 32;
    // The animation time of a scripted run (milliseconds): advanced once a frame by paceFrame with
    // the ticks since the previous frame, at most MaxStepMs, and never held, so that a slow machine
    // plays an animation over as many frames as a quick one instead of passing its markers in one.
    static void paceFrame(std::uint32_t now);
    static std::uint32_t pacedTime();
    // Sets the animation time (a test seam starts it just before its wrap).
    static void setPacedTime(std::uint32_t ms);
    // A fixed frame for tests (milliseconds, 1 to MaxFixedFrameMs; 0 paces by the ticks): every
    // frame advances the animation time by it, however long the frame took, and the script's clock
    // by it up to MaxStepMs, as a machine whose every frame takes that long would.
    static void setFixedFrame(std::uint32_t ms);
    static constexpr std::uint32_t MaxFixedFrameMs = 1000;
    // Reads the fixed frame Q7_FRAME_MS gives; none when it is unset. False (reported, no fixed
    // frame) for a value that is not a whole number of milliseconds from 1 to MaxFixedFrameMs.
    static bool loadFixedFrameFromEnvironment();
    // A whole unsigned number (decimal, or hexadecimal after 0x) up to limit, as the script and the
    // test seams' variables write them.
    static bool parseWholeNumber(const std::string& text, unsigned long long limit, unsigned long long& value);

    // Sends every action due at elapsed milliseconds that has not gone yet, in time order, until
    // one holds. A view, screenshot, flag, give, drop, use or effect due after a message or view sent in the same
    // call waits for the next call, so that the game has taken the message and drawn a frame first.
    void runDue(std::uint32_t elapsed, const Targets& targets);
    // A line of the log, from any thread: it releases the wait of the next action when it starts
    // with the wait's text.
    void logLine(const char* text);
    // True while an action holds the script.
    bool holding() const { return held_; }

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
    // Performs the action; false when its target is not ready.
    bool perform(const Action& action, const Targets& targets);
    // Before action index is tried the first time: a wait right after it starts looking at the log.
    void armWaitAfter(std::size_t index);

    std::vector<Action> actions_;
    std::size_t next_ = 0;
    std::uint32_t scriptTime_ = 0;
    std::uint32_t lastTick_ = 0;
    bool clockStarted_ = false;
    bool held_ = false;
    bool chooseHeld_ = false;          // a choose waits for its list since chooseSince_ (paced time)
    bool movieNoted_ = false;          // the messages going to a playing movie have been reported
    std::uint32_t chooseSince_ = 0;
    std::size_t armedFor_ = static_cast<std::size_t>(-1); // the action whose wait is armed
    std::mutex waitMutex_;                     // guards the three below: logLine runs on any thread
    std::string waitText_;
    bool waitArmed_ = false;
    bool waitSeen_ = false;
    std::vector<char> seenLines_;              // by action: a seen action's line has been logged
    bool listening_ = false;
    LogSink previousSink_;
    std::vector<Action> dialogActions_;
    std::size_t nextDialog_ = 0;
    std::uint32_t firstDialogWait_ = 0;
    bool dialogWaited_ = false;
    static inline ScriptedInput* current_ = nullptr;
};
