/*
 * Checks the translation functions and the double-click tracker directly, with plain values and
 * with no window or event queue. Most tests walk a table of inputs and expected results, and a
 * failure prints the inputs so that the row can be found. The key tests follow the stages of a key
 * press: scancode to virtual key, then the lParam bits, the message and the character. The
 * translation functions are called with everything they need, while the tracker remembers earlier
 * presses, so each of its cases gets a new one and the order of its presses matters.
 */
#include "platform/win/detail/EventTranslation.h"
#include "platform/win/detail/DoubleClickTracker.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using namespace win;
using win::detail::KeyInfo;

struct KeyCase {
    SDL_Scancode scancode;
    // Makes a difference for the keypad digits and the keypad period: KP_1 is a digit with Num
    // Lock on and End with it off.
    bool numLock;
    int vk;
    int scanCode;
    // Tells apart keys that share a scan code. Num Lock and Pause both have 0x45, and Return and
    // keypad Enter both have 0x1C; only this flag differs.
    bool extended;
};

TEST(EventTranslation, ScancodesBecomeVirtualKeysWithScanCodesAndExtendedBits)
{
    const KeyCase cases[] = {
        {SDL_SCANCODE_A, false, 'A', 0x1E, false},
        {SDL_SCANCODE_Z, false, 'Z', 0x2C, false},
        {SDL_SCANCODE_1, false, '1', 0x02, false},
        {SDL_SCANCODE_0, false, '0', 0x0B, false},
        {SDL_SCANCODE_F1, false, VK_F1, 0x3B, false},
        {SDL_SCANCODE_F12, false, VK_F1 + 11, 0x58, false},
        {SDL_SCANCODE_F13, false, VK_F1 + 12, 0x64, false},
        {SDL_SCANCODE_F24, false, VK_F1 + 23, 0x76, false},
        {SDL_SCANCODE_ESCAPE, false, VK_ESCAPE, 0x01, false},
        {SDL_SCANCODE_RETURN, false, VK_RETURN, 0x1C, false},
        {SDL_SCANCODE_KP_ENTER, false, VK_RETURN, 0x1C, true},
        {SDL_SCANCODE_KP_DIVIDE, true, VK_DIVIDE, 0x35, false},
        {SDL_SCANCODE_KP_MULTIPLY, true, VK_MULTIPLY, 0x37, false},
        {SDL_SCANCODE_NUMLOCKCLEAR, false, VK_NUMLOCK, 0x45, true},
        {SDL_SCANCODE_PAUSE, false, VK_PAUSE, 0x45, false},
        {SDL_SCANCODE_PRINTSCREEN, false, VK_SNAPSHOT, 0x37, false},
        {SDL_SCANCODE_LEFT, false, VK_LEFT, 0x4B, true},
        {SDL_SCANCODE_UP, false, VK_UP, 0x48, true},
        {SDL_SCANCODE_PAGEDOWN, false, VK_NEXT, 0x51, true},
        {SDL_SCANCODE_DELETE, false, VK_DELETE, 0x53, true},
        {SDL_SCANCODE_KP_1, true, VK_NUMPAD0 + 1, 0x4F, false},
        {SDL_SCANCODE_KP_1, false, VK_END, 0x4F, false},
        {SDL_SCANCODE_KP_5, false, VK_CLEAR, 0x4C, false},
        {SDL_SCANCODE_KP_PERIOD, true, VK_DECIMAL, 0x53, false},
        {SDL_SCANCODE_KP_PERIOD, false, VK_DELETE, 0x53, false},
        {SDL_SCANCODE_LSHIFT, false, VK_SHIFT, 0x2A, false},
        {SDL_SCANCODE_RSHIFT, false, VK_SHIFT, 0x36, false},
        {SDL_SCANCODE_LCTRL, false, VK_CONTROL, 0x1D, false},
        {SDL_SCANCODE_RCTRL, false, VK_CONTROL, 0x1D, true},
        {SDL_SCANCODE_LALT, false, VK_MENU, 0x38, false},
        {SDL_SCANCODE_RALT, false, VK_MENU, 0x38, true},
        {SDL_SCANCODE_LGUI, false, VK_LWIN, 0x5B, true},
        {SDL_SCANCODE_CAPSLOCK, false, VK_CAPITAL, 0x3A, false},
        {SDL_SCANCODE_SCROLLLOCK, false, VK_SCROLL, 0x46, false},
        {SDL_SCANCODE_SEMICOLON, false, VK_OEM_1, 0x27, false},
        {SDL_SCANCODE_GRAVE, false, VK_OEM_3, 0x29, false},
        {SDL_SCANCODE_APOSTROPHE, false, VK_OEM_7, 0x28, false},
        {SDL_SCANCODE_SPACE, false, VK_SPACE, 0x39, false},
    };
    for (const KeyCase& c : cases) {
        const KeyInfo k = win::detail::keyForScancode(c.scancode, c.numLock);
        EXPECT_EQ(k.vk, c.vk) << SDL_GetScancodeName(c.scancode) << " numLock " << c.numLock;
        EXPECT_EQ(k.scanCode, c.scanCode) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(k.extended, c.extended) << SDL_GetScancodeName(c.scancode);
    }
    // A scancode without a key gives virtual key 0, which callers can test for.
    EXPECT_EQ(win::detail::keyForScancode(SDL_SCANCODE_UNKNOWN, false).vk, 0);
}

TEST(EventTranslation, KeyLParamBits)
{
    const KeyInfo a{'A', 0x1E, false};
    const KeyInfo up{VK_UP, 0x48, true};
    struct Case {
        KeyInfo key;
        bool pressed, repeat, alt;
        // The repeat count 1 in the low word, the scan code from bit 16, then the flags. For the
        // Up arrow's release, 0x48 becomes 0x00480000, the extended flag adds 0x01000000 and the
        // release adds 0xC0000000, which with the count makes 0xC1480001.
        std::uint32_t bits;
    } cases[] = {
        {a, true, false, false, 0x001E0001u},
        {a, true, true, false, 0x401E0001u},
        {a, false, false, false, 0xC01E0001u},
        {a, true, false, true, 0x201E0001u},
        {up, true, false, false, 0x01480001u},
        {up, false, false, false, 0xC1480001u},
    };
    for (const Case& c : cases) {
        const LPARAM l = win::detail::keyLParam(c.key, c.pressed, c.repeat, c.alt);
        // Compared as 32 bits, so that a sign extension in a wider LPARAM does not matter here.
        EXPECT_EQ(static_cast<std::uint32_t>(l), c.bits) << std::hex << c.bits;
    }
    // Release sets bit 31, which reads negative as a 32-bit value.
    EXPECT_LT(static_cast<std::int32_t>(win::detail::keyLParam(a, false, false, false)), 0);
}

TEST(EventTranslation, SystemKeysAreThoseWithAltAndNotCtrl)
{
    // Ctrl together with Alt gives ordinary messages. Two keys do not depend on the modifiers in
    // this way: Alt's own release is a system message although Alt is no longer reported down, and
    // F10 (VK_F1 + 9) is one with no modifier at all.
    struct Case {
        int vk;
        bool pressed;
        int mods;
        UINT message;
    } cases[] = {
        {'A', true, KMOD_NONE, WM_KEYDOWN},
        {'A', false, KMOD_LSHIFT, WM_KEYUP},
        {'A', true, KMOD_LALT, WM_SYSKEYDOWN},
        {'A', false, KMOD_RALT, WM_SYSKEYUP},
        {'A', true, KMOD_LALT | KMOD_LCTRL, WM_KEYDOWN},
        {VK_MENU, true, KMOD_LALT, WM_SYSKEYDOWN},
        {VK_MENU, false, KMOD_NONE, WM_SYSKEYUP},
        {VK_F1 + 9, true, KMOD_NONE, WM_SYSKEYDOWN},
        {VK_F1 + 3, true, KMOD_LALT, WM_SYSKEYDOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::detail::keyMessage(c.vk, c.pressed, c.mods), c.message) << "vk " << c.vk << " mods " << c.mods;
}

TEST(EventTranslation, MouseBitsAndButtonMessages)
{
    EXPECT_EQ(win::detail::mouseKeyBits(0, KMOD_NONE), 0u);
    EXPECT_EQ(win::detail::mouseKeyBits(SDL_BUTTON_LMASK | SDL_BUTTON_RMASK, KMOD_NONE), MK_LBUTTON | MK_RBUTTON);
    EXPECT_EQ(win::detail::mouseKeyBits(SDL_BUTTON_MMASK, KMOD_RSHIFT | KMOD_LCTRL), MK_MBUTTON | MK_SHIFT | MK_CONTROL);
    // The mouse key bits have no place for Alt, so it leaves no trace.
    EXPECT_EQ(win::detail::mouseKeyBits(0, KMOD_LALT), 0u);

    EXPECT_EQ(win::detail::mouseButtonMessage(SDL_BUTTON_LEFT, true, false), WM_LBUTTONDOWN);
    EXPECT_EQ(win::detail::mouseButtonMessage(SDL_BUTTON_LEFT, false, false), WM_LBUTTONUP);
    // The last argument marks the second press of a double click and picks the double-click
    // message in place of the ordinary press.
    EXPECT_EQ(win::detail::mouseButtonMessage(SDL_BUTTON_LEFT, true, true), WM_LBUTTONDBLCLK);
    EXPECT_EQ(win::detail::mouseButtonMessage(SDL_BUTTON_RIGHT, true, true), WM_RBUTTONDBLCLK);
    EXPECT_EQ(win::detail::mouseButtonMessage(SDL_BUTTON_MIDDLE, false, false), WM_MBUTTONUP);
    // The extra button has no message here and gives 0.
    EXPECT_EQ(win::detail::mouseButtonMessage(SDL_BUTTON_X1, true, false), 0u);
}

TEST(EventTranslation, CharactersFollowShiftCapsLockAndCtrl)
{
    struct Case {
        int vk;
        bool shift, caps, ctrl;
        // The code of the character, or 0 for a key that types none. Ctrl with a letter gives its
        // control code: C is 67, less 64 makes 3. Ctrl with a digit gives 0.
        int character;
    } cases[] = {
        {'A', false, false, false, 'a'},
        {'A', true, false, false, 'A'},
        {'A', false, true, false, 'A'},
        {'A', true, true, false, 'a'},
        {'C', false, false, true, 3},
        {'1', false, false, false, '1'},
        {'1', true, false, false, '!'},
        {'1', false, true, false, '1'},
        {'0', true, false, false, ')'},
        {VK_OEM_1, true, false, false, ':'},
        {VK_OEM_2, false, false, false, '/'},
        {VK_OEM_7, true, false, false, '"'},
        {VK_OEM_MINUS, true, false, false, '_'},
        {VK_OEM_PLUS, false, false, false, '='},
        {VK_SPACE, false, false, false, ' '},
        {VK_RETURN, false, false, false, '\r'},
        {VK_BACK, false, false, false, 8},
        {VK_ESCAPE, false, false, false, 27},
        {VK_NUMPAD0 + 7, false, false, false, '7'},
        {VK_ADD, true, false, false, '+'},
        {VK_F1, false, false, false, 0},
        {VK_LEFT, false, false, false, 0},
        {VK_SHIFT, true, false, false, 0},
        {'1', false, false, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::detail::characterForKey(c.vk, c.shift, c.caps, c.ctrl), c.character)
            << "vk " << c.vk << " shift " << c.shift << " caps " << c.caps << " ctrl " << c.ctrl;
}

TEST(DoubleClickTracker, SecondPressWithinTimeAndBoxOfTheSameButtonAndWindow)
{
    // Made-up handles that belong to no real window; the cases need only two that differ.
    const auto one = reinterpret_cast<HWND>(std::uintptr_t{0x100});
    const auto two = reinterpret_cast<HWND>(std::uintptr_t{0x200});
    struct Press {
        HWND window;
        int button, x, y;
        DWORD time;
        // Whether the window's class wants double clicks. Without it, even a quick second press in
        // the same place counts as a single one.
        bool takes;
        bool doubleClick;
    };
    // The limits are 500 ms and 2 pixels either way, both inclusive: 1000 to 1500 still counts and
    // 1501 does not, and x may go from 10 to 12 but not to 13. A double click uses up the press
    // before it, so a third press is single and a fourth double. In the clock wrap, 0x10 minus
    // 0xFFFFFF00 is 0x110 in unsigned 32-bit arithmetic, or 272 ms, well within the limit.
    struct Case {
        const char* name;
        std::vector<Press> presses;
    } cases[] = {
        {"quick second press", {{one, 1, 10, 10, 1000, true, false}, {one, 1, 11, 9, 1400, true, true}}},
        {"exactly at the limit", {{one, 1, 10, 10, 1000, true, false}, {one, 1, 12, 12, 1500, true, true}}},
        {"too slow", {{one, 1, 10, 10, 1000, true, false}, {one, 1, 10, 10, 1501, true, false}}},
        {"too far", {{one, 1, 10, 10, 1000, true, false}, {one, 1, 13, 10, 1100, true, false}}},
        {"other button", {{one, 1, 10, 10, 1000, true, false}, {one, 3, 10, 10, 1100, true, false}}},
        {"other window", {{one, 1, 10, 10, 1000, true, false}, {two, 1, 10, 10, 1100, true, false}}},
        {"class without double clicks", {{one, 1, 10, 10, 1000, false, false}, {one, 1, 10, 10, 1100, false, false}}},
        {"third press starts over",
         {{one, 1, 10, 10, 1000, true, false}, {one, 1, 10, 10, 1100, true, true}, {one, 1, 10, 10, 1200, true, false},
          {one, 1, 10, 10, 1300, true, true}}},
        {"clock wrap", {{one, 1, 10, 10, 0xFFFFFF00u, true, false}, {one, 1, 10, 10, 0x00000010u, true, true}}},
    };
    for (const Case& c : cases) {
        // A new tracker for each case, or the last press of one case could pair with the first of
        // the next.
        win::detail::DoubleClickTracker tracker;
        for (std::size_t i = 0; i < c.presses.size(); ++i) {
            const Press& p = c.presses[i];
            EXPECT_EQ(tracker.press(p.window, p.button, p.x, p.y, p.time, p.takes), p.doubleClick)
                << c.name << ", press " << i;
        }
    }
}

} // namespace
