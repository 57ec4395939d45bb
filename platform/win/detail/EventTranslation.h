#pragma once
// Pure conversions from desktop input (SDL scancodes, key modifiers and button masks, passed as
// plain integers) to the key codes and message parameters of window messages. No state.

#include <cstdint>

#include "platform/win/WinTypes.h"

namespace win::detail {

struct KeyInfo {
    int vk = 0;            // virtual-key code; 0 for a key that has none
    int scanCode = 0;      // PC set-1 scan code
    bool extended = false; // the extended-key bit of the message
};

// The key at a scancode. The keypad's digit and period keys follow Num Lock as on the desktop
// the callers were written for (off: the navigation keys, not extended).
KeyInfo keyForScancode(int sdlScancode, bool numLock);

// WM_KEYDOWN, WM_KEYUP, or with Alt held and Ctrl not (and for Alt itself and F10) the WM_SYS
// variants.
UINT keyMessage(int vk, bool pressed, int sdlMods);

// Repeat count 1, the scan code, the extended bit, the context bit (Alt held), the previous-state
// bit (auto-repeat and release) and the transition bit (release).
LPARAM keyLParam(const KeyInfo& key, bool pressed, bool repeat, bool altDown);

// The MK_ bits of mouse messages: buttons held (SDL button mask) and Shift and Ctrl.
WPARAM mouseKeyBits(std::uint32_t sdlButtonMask, int sdlMods);

// WM_?BUTTONDOWN, WM_?BUTTONUP or WM_?BUTTONDBLCLK for SDL buttons 1 (left), 2 (middle) and
// 3 (right); 0 for other buttons.
UINT mouseButtonMessage(int sdlButton, bool pressed, bool doubleClick);

// The character a key types on a US keyboard, or 0: letters follow Shift and Caps Lock, digits
// and punctuation follow Shift, Ctrl with a letter gives its control code.
int characterForKey(int vk, bool shift, bool capsLock, bool ctrl);

// Two presses count as a double click within this time and box.
constexpr DWORD DoubleClickMs = 500;
constexpr int DoubleClickWidth = 4;
constexpr int DoubleClickHeight = 4;

} // namespace win::detail
