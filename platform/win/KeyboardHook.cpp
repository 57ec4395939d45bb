/*
 * Holds at most one hook procedure for the whole process and hands it key events as
 * KBDLLHOOKSTRUCT records. Setting, removing and asking all go through the same pointer, which no
 * lock guards.
 */
#include "platform/win/KeyboardHook.h"

namespace win {
namespace {

HOOKPROC hookProcedure = nullptr;
// A token that is compared and never dereferenced; it just has to differ from null.
HHOOK const theHook = reinterpret_cast<HHOOK>(1);

} // namespace

HHOOK setLowLevelKeyboardHook(HOOKPROC procedure)
{
    if (hookProcedure || !procedure)
        return nullptr;
    hookProcedure = procedure;
    return theHook;
}

BOOL unhookLowLevelKeyboardHook(HHOOK hook)
{
    if (hook != theHook || !hookProcedure)
        return 0;
    hookProcedure = nullptr;
    return 1;
}

LRESULT callNextHookEx(HHOOK, int, WPARAM, LPARAM)
{
    return 0;
}

namespace detail {

bool keyboardHookSwallows(UINT message, DWORD vk, DWORD scanCode, DWORD flags, DWORD time)
{
    if (!hookProcedure)
        return false;
    // Lives on this stack frame, so the procedure may use the pointer only until it returns.
    KBDLLHOOKSTRUCT info;
    info.vkCode = vk;
    info.scanCode = scanCode;
    info.flags = flags;
    info.time = time;
    return hookProcedure(HC_ACTION, message, reinterpret_cast<LPARAM>(&info)) != 0;
}

bool keyboardHookSet()
{
    return hookProcedure != nullptr;
}

} // namespace detail
} // namespace win
