#pragma once
// Window timers: WM_TIMER (wParam the timer id) is posted to the window by the message pump once a
// timer's interval has passed, and again after each further interval. Main thread only.

#include <cstdint>

#include "platform/win/ControlTypes.h"

namespace win {

// Starts or restarts the window's timer id; answers id, or 0 for an invalid window.
std::uintptr_t setTimer(HWND window, std::uintptr_t id, UINT milliseconds);
BOOL killTimer(HWND window, std::uintptr_t id);

// Size in pixels of a text line in the layer's control font (fixed 7 x 13 cells, the look the
// periphery painter draws with).
SIZE getTextExtent(const char* text);

BOOL clientToScreen(HWND window, POINT* point);
BOOL screenToClient(HWND window, POINT* point);

namespace detail {
// Posts WM_TIMER for every due timer; called by the message pump.
void postDueTimers();
}

} // namespace win
