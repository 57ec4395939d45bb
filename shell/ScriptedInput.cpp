/*
 * Reads a timed text script named by an environment variable and plays it into the game, for
 * automatic test runs. parse turns the lines into two lists: dialog actions, which stay in file
 * order and run one per dialogWaiting call, and the other actions, sorted by time. Per frame,
 * clock advances the script time and runDue carries out what is due through the Targets callbacks;
 * an action that reports false is held, stops the clock and is tried again. A log sink feeds
 * logLine, which sets the flags that wait and seen actions look at. A separate paced time, shared
 * by the process, measures how long holds last.
 */
#include "shell/ScriptedInput.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/CrashBox.h"
#include "platform/win/ControlTypes.h"
#include "platform/win/Controls.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Time.h"
#include "platform/win/Window.h"

namespace {

// Scripts are short; a larger file is not one.
constexpr std::uintmax_t maxScriptBytes = 1 << 20;

struct MessageName {
    const char* name;
    win::UINT message;
};

// Window messages a script line may name directly as its action word. parse looks here last, after
// its own action words, so a name missing from this table makes the line malformed.
constexpr MessageName messageNames[] = {
    {"WM_KEYDOWN", win::WM_KEYDOWN},         {"WM_KEYUP", win::WM_KEYUP},
    {"WM_CHAR", win::WM_CHAR},               {"WM_MOUSEMOVE", win::WM_MOUSEMOVE},
    {"WM_LBUTTONDOWN", win::WM_LBUTTONDOWN}, {"WM_LBUTTONUP", win::WM_LBUTTONUP},
    {"WM_RBUTTONDOWN", win::WM_RBUTTONDOWN}, {"WM_RBUTTONUP", win::WM_RBUTTONUP},
    {"WM_SETFOCUS", win::WM_SETFOCUS},       {"WM_KILLFOCUS", win::WM_KILLFOCUS},
};

// Messages a dialog action may send.
constexpr MessageName dialogMessageNames[] = {
    {"WM_COMMAND", win::WM_COMMAND}, {"WM_CLOSE", win::WM_CLOSE},     {"LB_SETCURSEL", win::LB_SETCURSEL},
    {"WM_KEYDOWN", win::WM_KEYDOWN}, {"WM_KEYUP", win::WM_KEYUP},     {"WM_CHAR", win::WM_CHAR},
};

// A whole unsigned number (decimal, or hexadecimal after 0x) up to limit.
bool parseNumber(const std::string& text, unsigned long long limit, unsigned long long& value)
{
    // strtoull accepts a sign and turns "-1" into a huge positive number, so signed text is
    // refused before the call.
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return false;
    // strtoull reports overflow just through errno and does not clear it on success, so an old
    // error would otherwise fail a good number.
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the prefix choose the base: "0x10" gives 16, and a leading zero means octal, so
    // "010" gives 8.
    value = std::strtoull(text.c_str(), &end, 0);
    // The end check refuses trailing characters: "12ab" stops at 'a' and fails.
    return errno == 0 && end && *end == '\0' && value <= limit;
}

// A finite decimal number.
bool parseCoordinate(const std::string& text, float& value)
{
    errno = 0;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    // Empty text needs its own test, since strtof leaves end at the terminator there and the end
    // check alone would pass it as 0. The isfinite test refuses "inf" and "nan", which strtof
    // reads without an error.
    return !text.empty() && errno == 0 && end && *end == '\0' && std::isfinite(value);
}

// Whether the line starts with one of the texts of a wait or seen (" | " between them).
bool startsWithOneOf(std::string_view line, std::string_view texts)
{
    // Takes the alternatives from left to right. With the texts "Map ready | New game" and the
    // line "New game started", "Map ready" fails, it and its separator are cut off, and "New game"
    // then matches. An empty alternative would match any line; parse lets none through.
    for (;;) {
        // For the last alternative bar is npos, and substr then takes all that is left.
        const std::size_t bar = texts.find(" | ");
        if (line.starts_with(texts.substr(0, bar)))
            return true;
        if (bar == std::string_view::npos)
            return false;
        texts.remove_prefix(bar + 3);
    }
}

} // namespace

// The sink set by loadFromEnvironment captures this object, so it has to be replaced by the
// earlier sink before the object goes. current_ is cleared only if it still points here, which
// leaves another script's registration alone.
ScriptedInput::~ScriptedInput()
{
    if (current_ == this)
        current_ = nullptr;
    if (listening_)
        setLogSink(std::move(previousSink_));
}

// Returns true when no script is named or the script was taken, and false when it cannot be read,
// is too large or is malformed. The failure is reported and the game goes on without a script.
bool ScriptedInput::loadFromEnvironment()
{
    const char* path = std::getenv("Q7_SCRIPT");
    if (!path || !*path)
        return true;
    std::string error;
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (text.size() > maxScriptBytes)
            error = "is larger than a script can be";
    } else {
        error = "cannot be read";
    }
    if (error.empty() && parse(text, error)) {
        // Only wait and seen look at log lines, so the log is left as it is for a script with
        // neither.
        const bool waits = std::any_of(actions_.begin(), actions_.end(),
                                       [](const Action& a) { return a.kind == Kind::Wait || a.kind == Kind::Seen; });
        // Hooking in twice would store this object's own sink as previousSink_, and the sink would
        // then call itself without end.
        if (waits && !listening_) {
            listening_ = true;
            // The new sink notes the line first and then hands it on, so the log's earlier
            // receiver still gets it.
            previousSink_ = setLogSink([this](const char* line) {
                logLine(line);
                if (previousSink_)
                    previousSink_(line);
            });
        }
        return true;
    }
    std::fprintf(stderr, "Q7_SCRIPT %s: %s; the script is ignored\n", path, error.c_str());
    logMessage("Q7_SCRIPT %s: %s; the script is ignored", path, error.c_str());
    // parse empties the lists when it fails, but it does not run when the file could not be read
    // or was too large; actions from an earlier load are dropped here.
    actions_.clear();
    dialogActions_.clear();
    return false;
}

// Replaces whatever script was loaded and resets the playing state. On failure it returns false
// with error set to the line number and the reason, and both action lists are empty.
bool ScriptedInput::parse(std::string_view text, std::string& error)
{
    actions_.clear();
    next_ = 0;
    held_ = false;
    // No index can equal this value, so the first armWaitAfter call, even for action 0, is not
    // taken for a repeat.
    armedFor_ = static_cast<std::size_t>(-1);
    dialogActions_.clear();
    nextDialog_ = 0;
    dialogWaited_ = false;
    std::istringstream lines{std::string(text)};
    std::string line;
    // Blank and comment lines count too, so the number matches what an editor shows.
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream fields(line);
        std::vector<std::string> words{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
        if (words.empty() || words[0][0] == '#')
            continue;
        const std::string at = "line " + std::to_string(number) + ": ";
        // The first malformed line drops the whole script.
        const auto fail = [&](const std::string& why) {
            error = at + why;
            actions_.clear();
            dialogActions_.clear();
            return false;
        };
        Action action;
        action.line = number;
        unsigned long long value = 0;
        if (!parseNumber(words[0], 0xFFFFFFFFull, value))
            return fail("\"" + words[0] + "\" is not a time in milliseconds");
        action.time = static_cast<std::uint32_t>(value);
        if (words.size() < 2)
            return fail("a time without an action");
        const std::string& word = words[1];
        // Number of words expected after the time and the action word, compared once at the end of
        // the loop body. Actions without arguments rely on that check alone; branches that take a
        // varying number set it from words.size() after or before testing the count themselves.
        std::size_t arguments = 0;
        if (word == "screenshot") {
            action.kind = Kind::Screenshot;
        } else if (word == "quit") {
            action.kind = Kind::Quit;
        } else if (word == "where") {
            action.kind = Kind::Where;
        } else if (word == "view") {
            action.kind = Kind::View;
            arguments = 4;
            float* fields[] = {&action.x, &action.y, &action.yaw, &action.pitch};
            // The count is tested before words is indexed, so a short line fails here and is not
            // read past its end.
            for (std::size_t i = 0; i < 4; ++i)
                if (words.size() != 6 || !parseCoordinate(words[2 + i], *fields[i]))
                    return fail("view takes x, y, a yaw and a pitch in degrees (finite numbers)");
            // The script gives degrees, the view takes radians: 90 becomes about 1.5708.
            action.yaw *= 3.14159265f / 180.0f;
            action.pitch *= 3.14159265f / 180.0f;
        } else if (word == "dialog") {
            action.kind = Kind::Dialog;
            arguments = 4;
            unsigned long long control = 0, wParam = 0, lParam = 0;
            // With a wrong word count the search is skipped and found is the table's end, which
            // stops the condition below before it reads the missing words.
            const MessageName* found = words.size() == 6
                                           ? std::find_if(std::begin(dialogMessageNames), std::end(dialogMessageNames),
                                                          [&](const MessageName& m) { return words[3] == m.name; })
                                           : std::end(dialogMessageNames);
            if (found == std::end(dialogMessageNames) || !parseNumber(words[2], 0xFFFF, control) ||
                !parseNumber(words[4], 0xFFFFFFFFull, wParam) || !parseNumber(words[5], 0xFFFFFFFFull, lParam))
                return fail("dialog takes a control number, a message (WM_COMMAND, WM_CLOSE, LB_SETCURSEL, "
                            "WM_KEYDOWN, WM_KEYUP or WM_CHAR), a wParam and an lParam");
            action.control = static_cast<int>(control);
            action.message = found->message;
            action.wParam = static_cast<win::WPARAM>(wParam);
            // Going through 32 unsigned bits keeps the value from being sign-extended where LPARAM
            // is wider: 0xFFFFFFFF stays 4294967295.
            action.lParam = static_cast<win::LPARAM>(static_cast<std::uint32_t>(lParam));
        } else if (word == "flag") {
            action.kind = Kind::Flag;
            arguments = 2;
            unsigned long long flag = 0, flagValue = 0;
            if (words.size() != 4 || !parseNumber(words[2], 1023, flag) || !parseNumber(words[3], 255, flagValue))
                return fail("flag takes a flag number (0 to 1023) and a value (0 to 255)");
            action.number = static_cast<int>(flag);
            action.value = static_cast<int>(flagValue);
        } else if (word == "give") {
            action.kind = Kind::Give;
            unsigned long long type = 0, count = 1, tag = 0;
            arguments = words.size() - 2;
            // The count and the tag words come after the type: "give <type> [count] [tag <tag>]".
            std::size_t counted = words.size();
            const bool tagged = words.size() >= 5 && words[words.size() - 2] == "tag";
            if (tagged) {
                counted -= 2;
                if (!parseNumber(words.back(), 0xFFFF, tag))
                    counted = 0;
            }
            if ((counted != 3 && counted != 4) || !parseNumber(words[2], 0xFFFF, type) ||
                (counted == 4 && (!parseNumber(words[3], 0xFFFF, count) || count == 0)))
                return fail("give takes a type number and a count (1 to 65535), which may be left out, and then "
                            "\"tag\" and a tag (0 to 65535)");
            action.number = static_cast<int>(type);
            action.value = static_cast<int>(count);
            action.tag = static_cast<int>(tag);
        } else if (word == "drop") {
            action.kind = Kind::Drop;
            arguments = 3;
            unsigned long long type = 0;
            if (words.size() != 5 || !parseNumber(words[2], 0xFFFF, type) || !parseCoordinate(words[3], action.x) ||
                !parseCoordinate(words[4], action.y))
                return fail("drop takes a type number and a point x y (finite numbers)");
            action.number = static_cast<int>(type);
        } else if (word == "use") {
            action.kind = Kind::Use;
            arguments = 1;
            unsigned long long type = 0;
            if (words.size() != 3 || !parseNumber(words[2], 0xFFFF, type))
                return fail("use takes a type number");
            action.number = static_cast<int>(type);
        } else if (word == "effect") {
            action.kind = Kind::Effect;
            arguments = words.size() - 2;
            // Unlike parseNumber this takes negative numbers. The explicit range is needed where
            // long is wider than int, as the cast would otherwise change the value; it runs from
            // -2147483647 to 2147483647.
            const auto integer = [](const std::string& text, int& out) {
                errno = 0;
                char* end = nullptr;
                const long v = std::strtol(text.c_str(), &end, 0);
                if (text.empty() || errno != 0 || !end || *end != '\0' || v < -0x7FFFFFFFL || v > 0x7FFFFFFFL)
                    return false;
                out = static_cast<int>(v);
                return true;
            };
            // good is worked out left to right and guards each later step, so words is indexed
            // only once the count is known to fit.
            bool good = (words.size() == 4 || words.size() == 7) && integer(words[2], action.number) &&
                        integer(words[3], action.value);
            action.atPoint = words.size() == 7;
            float* point[] = {&action.x, &action.y, &action.z};
            for (std::size_t i = 0; good && action.atPoint && i < 3; ++i)
                good = parseCoordinate(words[4 + i], *point[i]);
            if (!good)
                return fail("effect takes an effect number, a variant and, which may be left out, a point x y z "
                            "(finite numbers)");
        } else if (word == "cast") {
            action.kind = Kind::Cast;
            arguments = words.size() - 2;
            unsigned long long spell = 0, castFlags = 0;
            bool good = (words.size() == 4 || words.size() == 6) && parseNumber(words[2], 47, spell) && spell >= 1 &&
                        parseNumber(words[3], 0xFFFFFFFFull, castFlags);
            action.atPoint = words.size() == 6;
            // Just x and y are read: the cast target finds the height from the ground at that
            // point.
            for (std::size_t i = 0; good && action.atPoint && i < 2; ++i)
                good = parseCoordinate(words[4 + i], i == 0 ? action.x : action.y);
            if (!good)
                return fail("cast takes a spell number (1 to 47), cast flags and, which may be left out, a point x y "
                            "(finite numbers)");
            action.number = static_cast<int>(spell);
            // All 32 flag bits are kept in the int, and the cast target turns them back into an
            // unsigned number, so a set top bit survives.
            action.value = static_cast<int>(static_cast<std::uint32_t>(castFlags));
        } else if (word == "choose") {
            action.kind = Kind::Choose;
            arguments = 1;
            // Options count from 1 in the script; the choose target subtracts 1 before it picks.
            unsigned long long option = 0;
            if (words.size() != 3 || !parseNumber(words[2], MaxChoice, option) || option == 0)
                return fail("choose takes an option number (1 to " + std::to_string(MaxChoice) + ")");
            action.number = static_cast<int>(option);
        } else if (word == "wait" || word == "seen") {
            action.kind = word == "wait" ? Kind::Wait : Kind::Seen;
            if (words.size() < 3)
                return fail(word + " takes the start of a log line");
            arguments = words.size() - 2;
            // Joins the words with single spaces, so a log line with two spaces in a row cannot be
            // matched across them. A lone | separates alternatives and must have text on both
            // sides; a | inside a word is plain text.
            for (std::size_t i = 2; i < words.size(); ++i) {
                const bool bar = words[i] == "|";
                if (bar && (i == 2 || i + 1 == words.size() || words[i - 1] == "|"))
                    return fail(word + " takes the start of a log line on each side of |");
                action.text += (i > 2 ? " " : "") + words[i];
            }
        } else {
            const auto found = std::find_if(std::begin(messageNames), std::end(messageNames),
                                            [&](const MessageName& m) { return word == m.name; });
            if (found == std::end(messageNames))
                return fail("\"" + word + "\" is no action");
            // kind is not set here, so these lines depend on Action's default being Message, the
            // case in which perform posts them.
            action.message = found->message;
            arguments = 2;
            unsigned long long wParam = 0, lParam = 0;
            if (words.size() != 4 || !parseNumber(words[2], 0xFFFFFFFFull, wParam) ||
                !parseNumber(words[3], 0xFFFFFFFFull, lParam))
                return fail(word + " takes a wParam and an lParam (unsigned 32-bit numbers)");
            action.wParam = static_cast<win::WPARAM>(wParam);
            action.lParam = static_cast<win::LPARAM>(static_cast<std::uint32_t>(lParam));
        }
        if (words.size() != 2 + arguments)
            return fail(word + " takes no arguments");
        (action.kind == Kind::Dialog ? dialogActions_ : actions_).push_back(action);
    }
    // Stable, so actions with the same time keep their order in the file. It has to come before
    // the lines below, as next_, armedFor_ and seenLines_ all index the sorted list.
    std::stable_sort(actions_.begin(), actions_.end(),
                     [](const Action& a, const Action& b) { return a.time < b.time; });
    // A wait first in the script looks at the log from the start.
    std::lock_guard lock(waitMutex_);
    waitArmed_ = !actions_.empty() && actions_[0].kind == Kind::Wait;
    waitText_ = waitArmed_ ? actions_[0].text : std::string();
    waitSeen_ = false;
    // One flag for each action at the same index; only those of seen actions are ever set.
    seenLines_.assign(actions_.size(), 0);
    return true;
}

// Carries out the next dialog action, one per call. Times count from the first dialog that waited,
// not from the script clock. If that was at 5000, an action with time 500 reached at 5320 sleeps
// 180 ms; one whose time has passed goes at once. The sleep blocks the calling thread.
void ScriptedInput::runDialogAction(win::HWND dialog, std::uint32_t now)
{
    if (nextDialog_ >= dialogActions_.size() || !win::isWindow(dialog))
        return;
    if (!dialogWaited_) {
        dialogWaited_ = true;
        firstDialogWait_ = now;
    }
    // The action is used up here, even if its control turns out not to exist.
    const Action& action = dialogActions_[nextDialog_++];
    const std::uint32_t elapsed = now - firstDialogWait_;
    if (action.time > elapsed)
        win::sleepMs(action.time - elapsed);
    // Control number 0 stands for the dialog itself.
    const win::HWND control = action.control ? win::getDlgItem(dialog, action.control) : dialog;
    // A command is posted to the dialog as if the control had sent it: the control number in the
    // low word, the script's wParam as the notification code in the high word, and the control's
    // handle as lParam. Control 1 with wParam 0 is thus a click on button 1. The script's own
    // lParam is not used.
    if (action.message == win::WM_COMMAND)
        win::postMessage(dialog, win::WM_COMMAND,
                         win::MAKEWPARAM(action.control, static_cast<int>(action.wParam & 0xFFFF)),
                         reinterpret_cast<win::LPARAM>(control));
    else if (control)
        win::postMessage(control, action.message, action.wParam, action.lParam);
}

void ScriptedInput::dialogWaiting(win::HWND dialog)
{
    if (current_)
        current_->runDialogAction(dialog, win::timeGetTime());
}

namespace {

// Paced time belongs to the process, not to one script object, and parse does not reset it.
std::uint32_t pacedTicks = 0;
std::uint32_t pacedLast = 0;
bool pacedStarted = false;
// Zero means that frames take their real time.
std::uint32_t fixedFrameMs = 0;

} // namespace

// Advances paced time by one frame. The first call only sets the starting point, since there is no
// earlier frame to measure from. Without a fixed frame, a long stall adds at most MaxStepMs; the
// unsigned subtraction stays right when the millisecond counter wraps.
void ScriptedInput::paceFrame(std::uint32_t now)
{
    if (pacedStarted)
        pacedTicks += fixedFrameMs ? fixedFrameMs : std::min(now - pacedLast, MaxStepMs);
    pacedStarted = true;
    pacedLast = now;
}

void ScriptedInput::setFixedFrame(std::uint32_t ms)
{
    fixedFrameMs = std::min(ms, MaxFixedFrameMs);
}

bool ScriptedInput::loadFixedFrameFromEnvironment()
{
    // Cleared first, so an unset or refused variable leaves frames at their real time and not at
    // an earlier setting.
    setFixedFrame(0);
    const char* text = std::getenv("Q7_FRAME_MS");
    if (!text || !*text)
        return true;
    unsigned long long ms = 0;
    // Zero is refused because setFixedFrame would take it as no fixed frame at all.
    if (!parseNumber(text, MaxFixedFrameMs, ms) || ms == 0) {
        std::fprintf(stderr, "Q7_FRAME_MS %s: not a frame of 1 to %u ms; frames take their own time\n", text,
                     static_cast<unsigned>(MaxFixedFrameMs));
        logMessage("Q7_FRAME_MS %s: not a frame of 1 to %u ms; frames take their own time", text,
                   static_cast<unsigned>(MaxFixedFrameMs));
        return false;
    }
    setFixedFrame(static_cast<std::uint32_t>(ms));
    logMessage("Q7_FRAME_MS: every frame takes %u ms", static_cast<unsigned>(ms));
    return true;
}

bool ScriptedInput::parseWholeNumber(const std::string& text, unsigned long long limit, unsigned long long& value)
{
    return parseNumber(text, limit, value);
}

void ScriptedInput::setPacedTime(std::uint32_t ms)
{
    // pacedLast is left alone, so the next frame still adds only its own step to the new value.
    pacedTicks = ms;
}

std::uint32_t ScriptedInput::pacedTime()
{
    return pacedTicks;
}

// Returns the script time for this frame. It starts at 0 on the first call, grows by the capped
// step, and stands still while runDue holds an action.
std::uint32_t ScriptedInput::clock(std::uint32_t now)
{
    if (!clockStarted_) {
        clockStarted_ = true;
        scriptTime_ = 0;
    } else if (!held_) {
        scriptTime_ += std::min(fixedFrameMs ? fixedFrameMs : now - lastTick_, MaxStepMs);
    }
    // Updated while held too, so the time spent holding is not added in one step afterwards.
    lastTick_ = now;
    return scriptTime_;
}

// Makes the wait that directly follows the action at index start listening, forgetting any match
// made before. If another kind of action follows, no wait is armed.
void ScriptedInput::armWaitAfter(std::size_t index)
{
    // A held action comes by again each frame; arming anew would throw away a line already seen
    // since its first try.
    if (armedFor_ == index)
        return;
    armedFor_ = index;
    const std::size_t wait = index + 1;
    std::lock_guard lock(waitMutex_);
    waitArmed_ = wait < actions_.size() && actions_[wait].kind == Kind::Wait;
    waitText_ = waitArmed_ ? actions_[wait].text : std::string();
    waitSeen_ = false;
}

// Runs for log lines through the sink. A wait counts lines only while it is armed, but a seen
// action keeps a match from any time since parse, even long before it is due. Code that holds
// waitMutex_ must not log, as the sink would come back here and ask for the mutex again.
void ScriptedInput::logLine(const char* text)
{
    if (!text)
        return;
    std::lock_guard lock(waitMutex_);
    if (waitArmed_ && startsWithOneOf(text, waitText_))
        waitSeen_ = true;
    for (std::size_t n = 0; n < seenLines_.size(); ++n)
        if (actions_[n].kind == Kind::Seen && startsWithOneOf(text, actions_[n].text))
            seenLines_[n] = 1;
}

// Returns true when the action is finished and false when it must be tried again. A target that is
// not set counts as finished, so the script does not get stuck on it.
bool ScriptedInput::perform(const Action& action, const Targets& targets)
{
    switch (action.kind) {
    case Kind::Message:
        // movieNoted_ limits the notice to one per movie. It is cleared by the first message
        // action that finds no movie playing.
        if (targets.moviePlaying && targets.moviePlaying() && !movieNoted_) {
            // Once a movie: its keys (Enter, Escape, Space) end it, and nothing reaches the game.
            movieNoted_ = true;
            std::fprintf(stderr, "Q7_SCRIPT line %d: a movie plays: this message and those after it go to the movie, "
                                 "not to the game, until it ends\n", action.line);
            logMessage("Q7_SCRIPT line %d: a movie plays: this message and those after it go to the movie, not to "
                       "the game, until it ends", action.line);
        } else if (targets.moviePlaying && !targets.moviePlaying()) {
            movieNoted_ = false;
        }
        if (targets.post)
            targets.post(action.message, action.wParam, action.lParam);
        return true;
    case Kind::View:
        return !targets.view || targets.view(action.x, action.y, action.yaw, action.pitch);
    case Kind::Screenshot:
        return !targets.screenshot || targets.screenshot();
    case Kind::Quit:
        if (targets.quit)
            targets.quit();
        return true;
    case Kind::Where:
        return !targets.where || targets.where();
    case Kind::Flag:
        if (targets.flag)
            targets.flag(action.number, action.value);
        return true;
    case Kind::Give:
        return !targets.give || targets.give(action);
    case Kind::Drop:
        return !targets.drop || targets.drop(action);
    case Kind::Use:
        return !targets.use || targets.use(action);
    case Kind::Effect:
        return !targets.effect || targets.effect(action);
    case Kind::Cast:
        return !targets.cast || targets.cast(action);
    case Kind::Choose:
        if (!targets.choose || targets.choose(action)) {
            chooseHeld_ = false;
            return true;
        }
        // The time limit starts at the first refused try and is kept in paced time, because the
        // script clock stands still during the hold. After MaxChooseHoldMs the action is reported
        // and dropped so that the script can go on.
        if (!chooseHeld_) {
            chooseHeld_ = true;
            chooseSince_ = pacedTime();
        }
        if (pacedTime() - chooseSince_ < MaxChooseHoldMs)
            return false;
        chooseHeld_ = false;
        std::fprintf(stderr, "Q7_SCRIPT line %d: choose %d: no choice list was shown\n", action.line, action.number);
        logMessage("Q7_SCRIPT line %d: choose %d: no choice list was shown", action.line, action.number);
        return true;
    case Kind::Wait: {
        std::lock_guard lock(waitMutex_);
        return waitSeen_;
    }
    case Kind::Seen: {
        std::lock_guard lock(waitMutex_);
        // The index comes from the action's address, so perform must be given an element of
        // actions_ itself and not a copy.
        return seenLines_[static_cast<std::size_t>(&action - actions_.data())] != 0;
    }
    // parse puts dialog actions in their own list, so none arrives here through runDue.
    case Kind::Dialog:
        return true;
    }
    return true;
}

// Carries out, in order, the actions whose time has come, and stops at the first one that cannot
// go yet; nothing overtakes it.
void ScriptedInput::runDue(std::uint32_t elapsed, const Targets& targets)
{
    held_ = false;
    bool sent = false;
    while (next_ < actions_.size() && actions_[next_].time <= elapsed) {
        const Action& action = actions_[next_];
        // These act on or show the game's state, so they must not share a call with an earlier
        // message or view whose effect has yet to come. With a click and a screenshot both at 100,
        // the click is posted in this call and the screenshot is tried in the next.
        const bool waitsForAFrame = action.kind == Kind::View || action.kind == Kind::Screenshot ||
                                    action.kind == Kind::Flag || action.kind == Kind::Give || action.kind == Kind::Drop ||
                                    action.kind == Kind::Use || action.kind == Kind::Where ||
                                    action.kind == Kind::Effect || action.kind == Kind::Choose;
        // held_ is still false here, so the clock keeps running over this one-frame delay.
        if (sent && waitsForAFrame)
            return;
        // A wait after this action looks at the log from the moment this action is carried out: a
        // wait's own line may come while the action runs, a wait's once it has let go.
        if (action.kind != Kind::Wait)
            armWaitAfter(next_);
        if (!perform(action, targets)) {
            // The clock stops at the held action's time: the actions after it keep their distance
            // from the moment it goes.
            held_ = true;
            // If an action at 1000 is held when the clock reads 1016, the clock goes back to 1000
            // and stays there. An action at 1500 then follows 500 ms after the release.
            scriptTime_ = std::min(scriptTime_, action.time);
            return;
        }
        // A wait arms its successor only after its own line has come; doing it earlier would
        // overwrite the text it is still waiting for.
        if (action.kind == Kind::Wait)
            armWaitAfter(next_);
        sent = sent || action.kind == Kind::Message || action.kind == Kind::View;
        ++next_;
    }
}
