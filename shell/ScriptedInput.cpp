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

constexpr MessageName messageNames[] = {
    {"WM_KEYDOWN", win::WM_KEYDOWN},         {"WM_KEYUP", win::WM_KEYUP},
    {"WM_CHAR", win::WM_CHAR},               {"WM_MOUSEMOVE", win::WM_MOUSEMOVE},
    {"WM_LBUTTONDOWN", win::WM_LBUTTONDOWN}, {"WM_LBUTTONUP", win::WM_LBUTTONUP},
    {"WM_RBUTTONDOWN", win::WM_RBUTTONDOWN}, {"WM_RBUTTONUP", win::WM_RBUTTONUP},
};

// Messages a dialog action may send.
constexpr MessageName dialogMessageNames[] = {
    {"WM_COMMAND", win::WM_COMMAND}, {"WM_CLOSE", win::WM_CLOSE},     {"LB_SETCURSEL", win::LB_SETCURSEL},
    {"WM_KEYDOWN", win::WM_KEYDOWN}, {"WM_KEYUP", win::WM_KEYUP},     {"WM_CHAR", win::WM_CHAR},
};

// A whole unsigned number (decimal, or hexadecimal after 0x) up to limit.
bool parseNumber(const std::string& text, unsigned long long limit, unsigned long long& value)
{
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text.c_str(), &end, 0);
    return errno == 0 && end && *end == '\0' && value <= limit;
}

// A finite decimal number.
bool parseCoordinate(const std::string& text, float& value)
{
    errno = 0;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return !text.empty() && errno == 0 && end && *end == '\0' && std::isfinite(value);
}

} // namespace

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
    if (error.empty() && parse(text, error))
        return true;
    std::fprintf(stderr, "Q7_SCRIPT %s: %s; the script is ignored\n", path, error.c_str());
    logMessage("Q7_SCRIPT %s: %s; the script is ignored", path, error.c_str());
    actions_.clear();
    dialogActions_.clear();
    return false;
}

bool ScriptedInput::parse(std::string_view text, std::string& error)
{
    actions_.clear();
    next_ = 0;
    dialogActions_.clear();
    nextDialog_ = 0;
    dialogWaited_ = false;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream fields(line);
        std::vector<std::string> words{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
        if (words.empty() || words[0][0] == '#')
            continue;
        const std::string at = "line " + std::to_string(number) + ": ";
        Action action;
        unsigned long long value = 0;
        if (!parseNumber(words[0], 0xFFFFFFFFull, value)) {
            error = at + "\"" + words[0] + "\" is not a time in milliseconds";
            actions_.clear();
            return false;
        }
        action.time = static_cast<std::uint32_t>(value);
        if (words.size() < 2) {
            error = at + "a time without an action";
            actions_.clear();
            return false;
        }
        const std::string& word = words[1];
        std::size_t arguments = 0;
        if (word == "screenshot") {
            action.kind = Kind::Screenshot;
        } else if (word == "quit") {
            action.kind = Kind::Quit;
        } else if (word == "view") {
            action.kind = Kind::View;
            arguments = 4;
            float* fields[] = {&action.x, &action.y, &action.yaw, &action.pitch};
            for (std::size_t i = 0; i < 4; ++i)
                if (words.size() != 6 || !parseCoordinate(words[2 + i], *fields[i])) {
                    error = at + "view takes x, y, a yaw and a pitch in degrees (finite numbers)";
                    actions_.clear();
                    return false;
                }
            action.yaw *= 3.14159265f / 180.0f;
            action.pitch *= 3.14159265f / 180.0f;
        } else if (word == "dialog") {
            action.kind = Kind::Dialog;
            arguments = 4;
            unsigned long long control = 0, wParam = 0, lParam = 0;
            const MessageName* found = words.size() == 6
                                           ? std::find_if(std::begin(dialogMessageNames), std::end(dialogMessageNames),
                                                          [&](const MessageName& m) { return words[3] == m.name; })
                                           : std::end(dialogMessageNames);
            if (found == std::end(dialogMessageNames) || !parseNumber(words[2], 0xFFFF, control) ||
                !parseNumber(words[4], 0xFFFFFFFFull, wParam) || !parseNumber(words[5], 0xFFFFFFFFull, lParam)) {
                error = at + "dialog takes a control number, a message (WM_COMMAND, WM_CLOSE, LB_SETCURSEL, "
                             "WM_KEYDOWN, WM_KEYUP or WM_CHAR), a wParam and an lParam";
                actions_.clear();
                dialogActions_.clear();
                return false;
            }
            action.control = static_cast<int>(control);
            action.message = found->message;
            action.wParam = static_cast<win::WPARAM>(wParam);
            action.lParam = static_cast<win::LPARAM>(static_cast<std::uint32_t>(lParam));
        } else {
            const auto found = std::find_if(std::begin(messageNames), std::end(messageNames),
                                            [&](const MessageName& m) { return word == m.name; });
            if (found == std::end(messageNames)) {
                error = at + "\"" + word + "\" is no action";
                actions_.clear();
                return false;
            }
            action.message = found->message;
            arguments = 2;
            unsigned long long wParam = 0, lParam = 0;
            if (words.size() == 4 && parseNumber(words[2], 0xFFFFFFFFull, wParam)
                && parseNumber(words[3], 0xFFFFFFFFull, lParam)) {
                action.wParam = static_cast<win::WPARAM>(wParam);
                action.lParam = static_cast<win::LPARAM>(static_cast<std::uint32_t>(lParam));
            } else {
                error = at + word + " takes a wParam and an lParam (unsigned 32-bit numbers)";
                actions_.clear();
                return false;
            }
        }
        if (words.size() != 2 + arguments) {
            error = at + word + " takes no arguments";
            actions_.clear();
            return false;
        }
        (action.kind == Kind::Dialog ? dialogActions_ : actions_).push_back(action);
    }
    std::stable_sort(actions_.begin(), actions_.end(),
                     [](const Action& a, const Action& b) { return a.time < b.time; });
    return true;
}

void ScriptedInput::runDialogAction(win::HWND dialog, std::uint32_t now)
{
    if (nextDialog_ >= dialogActions_.size() || !win::isWindow(dialog))
        return;
    if (!dialogWaited_) {
        dialogWaited_ = true;
        firstDialogWait_ = now;
    }
    const Action& action = dialogActions_[nextDialog_++];
    const std::uint32_t elapsed = now - firstDialogWait_;
    if (action.time > elapsed)
        win::sleepMs(action.time - elapsed);
    const win::HWND control = action.control ? win::getDlgItem(dialog, action.control) : dialog;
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

std::uint32_t ScriptedInput::clock(std::uint32_t now)
{
    if (!clockStarted_) {
        clockStarted_ = true;
        scriptTime_ = 0;
    } else {
        scriptTime_ += std::min(now - lastTick_, MaxStepMs);
    }
    lastTick_ = now;
    return scriptTime_;
}

void ScriptedInput::runDue(std::uint32_t elapsed, const Targets& targets)
{
    bool posted = false;
    while (next_ < actions_.size() && actions_[next_].time <= elapsed) {
        const Action& action = actions_[next_];
        if (posted && (action.kind == Kind::View || action.kind == Kind::Screenshot))
            return;
        ++next_;
        switch (action.kind) {
        case Kind::Message:
            if (targets.post)
                targets.post(action.message, action.wParam, action.lParam);
            posted = true;
            break;
        case Kind::View:
            if (targets.view)
                targets.view(action.x, action.y, action.yaw, action.pitch);
            break;
        case Kind::Screenshot:
            if (targets.screenshot)
                targets.screenshot();
            break;
        case Kind::Quit:
            if (targets.quit)
                targets.quit();
            break;
        case Kind::Dialog:
            break;
        }
    }
}
