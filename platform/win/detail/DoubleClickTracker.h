#pragma once
// Turns the second of two presses of the same button, in the same window, within the double-click
// time and box, into a double click. The press after a double click starts over.

#include "platform/win/WinTypes.h"

namespace win::detail {

class DoubleClickTracker {
public:
    // A press at client coordinates (x, y) at time ms. True when it completes a double click;
    // only windows whose class asks for double clicks get them.
    bool press(HWND window, int button, int x, int y, DWORD time, bool windowTakesDoubleClicks);
    void reset() { armed_ = false; }

private:
    HWND window_ = nullptr;
    int button_ = 0;
    int x_ = 0;
    int y_ = 0;
    DWORD time_ = 0;
    bool armed_ = false;
};

} // namespace win::detail
