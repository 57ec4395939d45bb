#pragma once
// Key events as the desktop sends them, for tests above the platform layer: they enter the
// platform where a real key press does and come out of its message queue.

#include "platform/win/WinTypes.h"

namespace testsupport {

// Queues a press or release of the key the desktop library names keyName ("PrintScreen",
// "Keypad 8", "Right Ctrl") for the window, with Num Lock on or off. False for an unknown name or
// a window without a desktop window.
bool pushDesktopKey(win::HWND window, const char* keyName, bool pressed, bool numLock);

} // namespace testsupport
