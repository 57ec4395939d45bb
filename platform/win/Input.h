#pragma once
// The mouse cursor, mouse capture and the keyboard state, in screen coordinates. Main thread only.

#include "platform/win/WinTypes.h"

namespace win {

// Adds 1 (show) or -1 (hide) to the display counter; the cursor is shown while the counter is 0
// or more. Answers the new counter. It starts at 0.
int showCursor(BOOL show);
// Keeps the cursor inside the rectangle (screen coordinates); null releases it.
BOOL clipCursor(const RECT* rect);
BOOL getClipCursor(RECT* rect);
BOOL getCursorPos(POINT* point);
// Moves the cursor (kept inside the clip rectangle).
BOOL setCursorPos(int x, int y);

// Mouse messages go to the capturing window wherever the cursor is. The window losing capture
// gets WM_CAPTURECHANGED with the new capturing window (or null) in lParam. setCapture answers the
// previous capturing window.
HWND setCapture(HWND window);
BOOL releaseCapture();
HWND getCapture();

// State of a virtual key as of the last retrieved message: bit 15 set while the key is down,
// bit 0 set while a toggle key (Caps Lock, Num Lock, Scroll Lock) is on.
SHORT getKeyState(int virtualKey);

// The system cursors IDC_ARROW, IDC_IBEAM, IDC_WAIT and IDC_CROSS (instance null); null
// otherwise.
HCURSOR loadCursor(HINSTANCE instance, int id);
// Shows the cursor shape; null shows none. Answers the previous one.
HCURSOR setCursor(HCURSOR cursor);
HCURSOR getCursor();

} // namespace win
