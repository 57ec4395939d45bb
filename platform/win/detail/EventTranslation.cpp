/*
 * Translates SDL input into window-message values by tables and arithmetic. For a key,
 * keyForScancode() yields a KeyInfo; its vk is what keyMessage() and characterForKey() take, and
 * keyLParam() packs the rest into the message's LPARAM. For the mouse, mouseButtonMessage() picks
 * the message and mouseKeyBits() the flags that go with it. Modifiers, Num Lock and button state
 * are passed in on each call.
 */
#include "platform/win/detail/EventTranslation.h"

#include <SDL_keycode.h>
#include <SDL_mouse.h>
#include <SDL_scancode.h>

namespace win::detail {
namespace {

// Several keys can share a vk: both Enter keys give VK_RETURN with 0x1C and differ only in
// extended, while the two Shift keys differ only in scanCode, 0x2A and 0x36.
struct ScancodeKey {
    SDL_Scancode scancode;
    int vk;
    int scanCode;
    bool extended;
};

// Keys whose code does not depend on Num Lock. The extended bit is the one the game's key names
// give the key: the second key of a pair (right Ctrl and Alt, the navigation block, the arrows,
// Num Lock, the keypad's Enter), not Print Screen or the keypad's slash.
constexpr ScancodeKey fixedKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, false},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
    {SDL_SCANCODE_END, VK_END, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, false},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38, false},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false},
    {SDL_SCANCODE_RALT, VK_MENU, 0x38, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true},
};

// The keypad's digits and period: {scancode, Num Lock on, Num Lock off, scan code}.
struct KeypadKey {
    SDL_Scancode scancode;
    int numberVk;
    int navigationVk;
    int scanCode;
};
// These scan codes are those of the separate navigation keys. Keypad 7 with Num Lock off and the
// Home key both give VK_HOME with 0x47, and only the extended bit tells them apart.
constexpr KeypadKey keypadKeys[] = {
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_INSERT, 0x52}, {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, VK_END, 0x4F},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, VK_DOWN, 0x50}, {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, VK_NEXT, 0x51},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, VK_LEFT, 0x4B}, {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, VK_CLEAR, 0x4C},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, VK_RIGHT, 0x4D}, {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, VK_HOME, 0x47},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, VK_UP, 0x48},   {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, VK_PRIOR, 0x49},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE, 0x53},
};

// Set-1 scan codes of A..Z, of 1..9 and 0, of F1..F24.
constexpr int letterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                     0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// The codes have gaps, so an offset from F1 would not do: F10 is 0x44 but F11 is 0x57, and F24
// jumps from 0x6E to 0x76.
constexpr int functionScanCodes[24] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58,
                                       0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x76};

} // namespace

// Handles the runs of consecutive scancodes by arithmetic, then searches the two tables; a
// scancode found nowhere gives a KeyInfo of zeros.
KeyInfo keyForScancode(int sdlScancode, bool numLock)
{
    const int sc = sdlScancode;
    // SDL numbers A to Z in sequence, as ASCII does: C is offset 2 and gives 'C' with the third
    // table entry, 0x2E.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return {'A' + (sc - SDL_SCANCODE_A), letterScanCodes[sc - SDL_SCANCODE_A], false};
    // 5 gives 0x02 + 4 = 0x06. SDL places 0 after 9, so it needs its own case below.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return {'1' + (sc - SDL_SCANCODE_1), 0x02 + (sc - SDL_SCANCODE_1), false};
    if (sc == SDL_SCANCODE_0)
        return {'0', 0x0B, false};
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return {VK_F1 + (sc - SDL_SCANCODE_F1), functionScanCodes[sc - SDL_SCANCODE_F1], false};
    // SDL numbers F13 to F24 apart from F1 to F12, while the virtual keys and the table run
    // straight on: F13 is VK_F1 + 12 with entry 12, 0x64.
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24)
        return {VK_F1 + 12 + (sc - SDL_SCANCODE_F13), functionScanCodes[12 + (sc - SDL_SCANCODE_F13)], false};
    for (const KeypadKey& k : keypadKeys) {
        if (k.scancode == sc)
            return {numLock ? k.numberVk : k.navigationVk, k.scanCode, false};
    }
    for (const ScancodeKey& k : fixedKeys) {
        if (k.scancode == sc)
            return {k.vk, k.scanCode, k.extended};
    }
    return {};
}

UINT keyMessage(int vk, bool pressed, int sdlMods)
{
    const bool alt = (sdlMods & KMOD_ALT) != 0;
    const bool ctrl = (sdlMods & KMOD_CTRL) != 0;
    // Ctrl cancels the Alt rule, so Ctrl+Alt combinations give ordinary key messages, while F10
    // (VK_F1 + 9) is a system key whatever is held. Alt is also tested by vk, so its release
    // counts even if the modifier is already clear.
    const bool system = ((alt || vk == VK_MENU) && !ctrl) || vk == VK_F1 + 9;
    if (system)
        return pressed ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    return pressed ? WM_KEYDOWN : WM_KEYUP;
}

LPARAM keyLParam(const KeyInfo& key, bool pressed, bool repeat, bool altDown)
{
    // The Up arrow (0x48, extended) pressed for the first time gives 0x01480001; its release adds
    // bits 30 and 31, giving 0xC1480001 before the sign extension.
    std::uint32_t bits = 1u | (static_cast<std::uint32_t>(key.scanCode & 0xFF) << 16);
    if (key.extended)
        bits |= 1u << 24;
    if (altDown)
        bits |= 1u << 29;
    if (!pressed || repeat)
        bits |= 1u << 30;
    if (!pressed)
        bits |= 1u << 31;
    // The 32-bit value the callers read, sign-extended as their LPARAM is.
    return static_cast<LPARAM>(static_cast<std::int32_t>(bits));
}

// Each flag is tested on its own, so they add up: the left button held with Shift gives MK_LBUTTON
// | MK_SHIFT. The KMOD_ masks cover the left and the right key alike.
WPARAM mouseKeyBits(std::uint32_t sdlButtonMask, int sdlMods)
{
    WPARAM bits = 0;
    if (sdlButtonMask & SDL_BUTTON_LMASK)
        bits |= MK_LBUTTON;
    if (sdlButtonMask & SDL_BUTTON_RMASK)
        bits |= MK_RBUTTON;
    if (sdlButtonMask & SDL_BUTTON_MMASK)
        bits |= MK_MBUTTON;
    if (sdlButtonMask & SDL_BUTTON_X1MASK)
        bits |= MK_XBUTTON1;
    if (sdlButtonMask & SDL_BUTTON_X2MASK)
        bits |= MK_XBUTTON2;
    if (sdlMods & KMOD_SHIFT)
        bits |= MK_SHIFT;
    if (sdlMods & KMOD_CTRL)
        bits |= MK_CONTROL;
    return bits;
}

UINT mouseButtonMessage(int sdlButton, bool pressed, bool doubleClick)
{
    UINT down = 0;
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: down = WM_LBUTTONDOWN; break;
    case SDL_BUTTON_RIGHT: down = WM_RBUTTONDOWN; break;
    case SDL_BUTTON_MIDDLE: down = WM_MBUTTONDOWN; break;
    default: return 0;
    }
    // Each button's messages are numbered down, up, double click in a row: WM_RBUTTONDOWN is
    // 0x0204, so its release is 0x0205 and its double click 0x0206. doubleClick has no effect on a
    // release.
    if (!pressed)
        return down + 1;
    return doubleClick ? down + 2 : down;
}

// The order of the tests matters: letters come first, then Ctrl settles every other key, and only
// then do digits, the keypad and punctuation get their turn.
int characterForKey(int vk, bool shift, bool capsLock, bool ctrl)
{
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl wins over Shift and Caps Lock: Ctrl+C gives 'C' - 'A' + 1 = 3.
        if (ctrl)
            return vk - 'A' + 1;
        // Shift and Caps Lock cancel each other out. A letter's virtual key equals its capital in
        // ASCII, so only the small letter needs computing.
        return (shift != capsLock) ? vk : vk - 'A' + 'a';
    }
    // No key gets past this block with Ctrl held, so Ctrl with a digit types nothing.
    if (ctrl) {
        switch (vk) {
        case VK_OEM_4: return 0x1B;
        case VK_OEM_5: return 0x1C;
        case VK_OEM_6: return 0x1D;
        case VK_RETURN: return '\n';
        case VK_BACK: return 0x7F;
        case VK_SPACE: return ' ';
        case VK_ESCAPE: return 0x1B;
        default: return 0;
        }
    }
    if (vk >= '0' && vk <= '9') {
        // Indexed by the digit itself, hence the start with the shifted 0: '2' picks index 2, '@'.
        static constexpr char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : vk;
    }
    // Shift plays no part here. With Num Lock off keyForScancode() gives navigation codes instead,
    // which match nothing below and end in 0.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return '0' + (vk - VK_NUMPAD0);
    struct Punctuation {
        int vk;
        char plain;
        char shifted;
    };
    // Keys that ignore Shift repeat their character in both columns. Enter types '\r' here but
    // '\n' with Ctrl, above.
    static constexpr Punctuation punctuation[] = {
        {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
        {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},
        {VK_OEM_5, '\\', '|'},    {VK_OEM_6, ']', '}'},      {VK_OEM_7, '\'', '"'},    {VK_OEM_102, '\\', '|'},
        {VK_SPACE, ' ', ' '},     {VK_RETURN, '\r', '\r'},   {VK_BACK, 0x08, 0x08},    {VK_TAB, '\t', '\t'},
        {VK_ESCAPE, 0x1B, 0x1B},  {VK_MULTIPLY, '*', '*'},   {VK_ADD, '+', '+'},       {VK_SUBTRACT, '-', '-'},
        {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'},
    };
    for (const Punctuation& p : punctuation) {
        if (p.vk == vk)
            return shift ? p.shifted : p.plain;
    }
    return 0;
}

} // namespace win::detail
