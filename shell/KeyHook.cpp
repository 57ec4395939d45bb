/*
 * Sets, removes and answers for a low-level keyboard hook, whose handle and installed flag the
 * functions here share.
 */
#include "shell/KeyHook.h"

#include "platform/win/Input.h"
#include "platform/win/KeyboardHook.h"

namespace {

win::HHOOK keyHook = nullptr;
bool keyHookInstalled = false;

} // namespace

void installKeyHook()
{
    if (keyHookInstalled)
        return;
    keyHook = win::setLowLevelKeyboardHook(keyHookProc);
    keyHookInstalled = true;
}

void removeKeyHook()
{
    if (keyHook)
        win::unhookLowLevelKeyboardHook(keyHook);
    keyHook = nullptr;
    keyHookInstalled = false;
}

win::LRESULT keyHookProc(int code, win::WPARAM wParam, win::LPARAM lParam)
{
    // Only HC_ACTION brings a key record in lParam; other codes go straight to the next hook.
    if (code == win::HC_ACTION) {
        const auto* key = reinterpret_cast<const win::KBDLLHOOKSTRUCT*>(lParam);
        // The key record has a flag for Alt but none for Control, so Control is read from the key
        // state, where 0x8000 means held.
        const bool controlDown = (win::getKeyState(win::VK_CONTROL) & 0x8000) != 0;
        const bool altDown = (key->flags & win::LLKHF_ALTDOWN) != 0;
        const int vk = static_cast<int>(key->vkCode);
        if ((vk == win::VK_ESCAPE && controlDown) || ((vk == win::VK_TAB || vk == win::VK_ESCAPE) && altDown) ||
            vk == win::VK_LWIN || vk == win::VK_RWIN)
            return 1;
    }
    return win::callNextHookEx(keyHook, code, wParam, lParam);
}
