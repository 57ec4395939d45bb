#pragma once
// The low-level keyboard hook: one procedure that sees every key event before it becomes a message
// and may swallow it. While a hook is set, the game's windows take the keyboard from the desktop
// (its task-switch keys reach the hook instead of the desktop).

#include "platform/win/WinTypes.h"

namespace win {

struct KBDLLHOOKSTRUCT {
    DWORD vkCode = 0;
    DWORD scanCode = 0;
    DWORD flags = 0;  // LLKHF_*
    DWORD time = 0;
    std::uintptr_t dwExtraInfo = 0;
};

constexpr int HC_ACTION = 0;
constexpr DWORD LLKHF_EXTENDED = 0x01;
constexpr DWORD LLKHF_ALTDOWN = 0x20;
constexpr DWORD LLKHF_UP = 0x80;

struct HookTag;
using HHOOK = HookTag*;
// code HC_ACTION; wParam the key message (WM_KEYDOWN ...); lParam a KBDLLHOOKSTRUCT*. Nonzero
// swallows the key.
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

// Sets the hook; null when one is already set.
HHOOK setLowLevelKeyboardHook(HOOKPROC procedure);
BOOL unhookLowLevelKeyboardHook(HHOOK hook);
// What the next hook would answer: no further hook here, so 0.
LRESULT callNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

namespace detail {
// True when the hook swallows the key event.
bool keyboardHookSwallows(UINT message, DWORD vk, DWORD scanCode, DWORD flags, DWORD time);
bool keyboardHookSet();
} // namespace detail

} // namespace win
