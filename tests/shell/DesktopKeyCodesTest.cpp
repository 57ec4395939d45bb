// The player's keys as the key map sees them: a key event from the desktop, the platform's window
// message, the gump event and its key code.

#include <gtest/gtest.h>

#include <string>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpEvent.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "shell/KeyNames.h"
#include "shell/KeymapManager.h"
#include "tests/platform/window/DesktopKeys.h"

namespace {

const char* keyWindowClass()
{
    static const bool registered = [] {
        win::WNDCLASSA c;
        c.lpfnWndProc = win::defWindowProc;
        c.lpszClassName = "DesktopKeyCodes";
        return win::registerClass(c) != 0;
    }();
    (void)registered;
    return "DesktopKeyCodes";
}

// Handles every queued message; answers the first key press for the window (message 0 when none).
win::MSG takeKeyPress(win::HWND window)
{
    win::MSG press{};
    win::MSG m;
    while (win::peekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        if (press.message == 0 && m.hwnd == window && (m.message == win::WM_KEYDOWN || m.message == win::WM_SYSKEYDOWN))
            press = m;
        else
            win::dispatchMessage(&m);
    }
    return press;
}

struct NamedKey {
    const char* name;      // in the key-name table
    const char* desktop;   // the desktop key that gives it
    bool numLock = false;  // with Num Lock on
    bool second = false;   // the second (extended) key of a pair of one name
};

// Every entry of the key-name table, in its order, reaches the key map with the code its name
// gives; the second keys of the Ctrl and Alt pairs with the extended bit as well.
TEST(DesktopKeyCodes, EveryNamedKeyArrivesWithTheCodeOfItsName)
{
    const NamedKey keys[] = {
        {"Backspace", "Backspace"}, {"Tab", "Tab"}, {"Clear", "Keypad 5"}, {"Enter", "Return"},
        {"KeypadEnter", "Keypad Enter"}, {"Shift", "Left Shift"}, {"Ctrl", "Left Ctrl"},
        {"Ctrl", "Right Ctrl", false, true}, {"Alt", "Left Alt"}, {"Alt", "Right Alt", false, true},
        {"Pause", "Pause"}, {"CapsLock", "CapsLock"}, {"ESC", "Escape"}, {"ESCAPE", "Escape"}, {"Space", "Space"},
        {"PageUp", "PageUp"}, {"KeyPadPageUp", "Keypad 9"}, {"PageDown", "PageDown"},
        {"KeyPadPageDown", "Keypad 3"}, {"End", "End"}, {"KeyPadEnd", "Keypad 1"}, {"Home", "Home"},
        {"KeyPadHome", "Keypad 7"}, {"Left", "Left"}, {"KeyPadLeft", "Keypad 4"}, {"Up", "Up"},
        {"KeyPadUp", "Keypad 8"}, {"Right", "Right"}, {"KeyPadRight", "Keypad 6"}, {"Down", "Down"},
        {"KeyPadDown", "Keypad 2"}, {"PrintScrn", "PrintScreen"}, {"Insert", "Insert"},
        {"KeyPadInsert", "Keypad 0"}, {"Delete", "Delete"}, {"KeyPadDelete", "Keypad ."},
        {"0", "0"}, {"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}, {"5", "5"}, {"6", "6"}, {"7", "7"},
        {"8", "8"}, {"9", "9"}, {"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}, {"e", "E"}, {"f", "F"},
        {"g", "G"}, {"h", "H"}, {"i", "I"}, {"j", "J"}, {"k", "K"}, {"l", "L"}, {"m", "M"}, {"n", "N"},
        {"o", "O"}, {"p", "P"}, {"q", "Q"}, {"r", "R"}, {"s", "S"}, {"t", "T"}, {"u", "U"}, {"v", "V"},
        {"w", "W"}, {"x", "X"}, {"y", "Y"}, {"z", "Z"}, {"Keypad0", "Keypad 0", true},
        {"Keypad1", "Keypad 1", true}, {"Keypad2", "Keypad 2", true}, {"Keypad3", "Keypad 3", true},
        {"Keypad4", "Keypad 4", true}, {"Keypad5", "Keypad 5", true}, {"Keypad6", "Keypad 6", true},
        {"Keypad7", "Keypad 7", true}, {"Keypad8", "Keypad 8", true}, {"Keypad9", "Keypad 9", true},
        {"Keypad*", "Keypad *"}, {"Keypad+", "Keypad +"}, {"Keypad-", "Keypad -"},
        {"Keypad.", "Keypad .", true}, {"Keypad/", "Keypad /"}, {"F1", "F1"}, {"F2", "F2"}, {"F3", "F3"},
        {"F4", "F4"}, {"F5", "F5"}, {"F6", "F6"}, {"F7", "F7"}, {"F8", "F8"}, {"F9", "F9"}, {"F10", "F10"},
        {"F11", "F11"}, {"F12", "F12"}, {"NumLock", "Numlock"}, {"ScrollLock", "ScrollLock"}, {";", ";"},
        {"=", "="}, {",", ","}, {"-", "-"}, {".", "."}, {"/", "/"}, {"`", "`"}, {"LeftBracket", "["},
        {"\\", "\\"}, {"RightBracket", "]"}, {"'", "'"},
    };
    const win::HWND window = win::createWindowEx(0, keyWindowClass(), "keys", win::WS_POPUP | win::WS_VISIBLE, 0, 0,
                                                 320, 240, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    takeKeyPress(window);
    GumpDispatcher dispatcher;
    for (const NamedKey& key : keys) {
        ASSERT_TRUE(testsupport::pushDesktopKey(window, key.desktop, true, key.numLock)) << key.desktop;
        const win::MSG press = takeKeyPress(window);
        ASSERT_NE(press.message, 0u) << key.desktop;
        dispatcher.translateMessage(window, press.message, press.wParam, press.lParam);
        ASSERT_GT(dispatcher.pendingCount(), 0) << key.desktop;
        // A modifier key holds its own modifier while it is down.
        const int code = KeymapManager::keyCodeFromEvent(dispatcher.pending(dispatcher.pendingCount() - 1)) &
                         ~(keycode::Shift | keycode::Ctrl | keycode::Alt);
        while (dispatcher.removePending()) {
        }
        std::string text = key.name;
        const int named = parseKeyCombination(text) | (key.second ? keycode::Extended : 0);
        EXPECT_EQ(code, named) << key.name << " from " << key.desktop << std::hex << ": code 0x" << code
                               << ", named 0x" << named;

        ASSERT_TRUE(testsupport::pushDesktopKey(window, key.desktop, false, key.numLock)) << key.desktop;
        takeKeyPress(window);
    }
    win::destroyWindow(window);
    takeKeyPress(nullptr);
}

} // namespace
