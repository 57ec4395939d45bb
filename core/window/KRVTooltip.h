#pragma once
// The one tooltip of the process: a small window with the tip text of a bar's bound control, shown
// once the pointer has rested 600 ms on the control and refreshed every 200 ms while it rests;
// removed on any click or key, when the pointer leaves the control, or with its bar's window.

#include <string>

#include "platform/win/ControlTypes.h"

class KRVBar;

class KRVTooltip {
public:
    static void trackInput(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                           bool isFrameworkWindow);
    static void update(win::UINT message, int x, int y, KRVBar* bar);
    static void armTimer(win::UINT message, int x, int y);
    static void onTimer();
    static void show();
    static void hide(int x, int y);
    static win::LRESULT tooltipProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    // The bar's window is going away.
    static void barDestroyed(win::HWND barWindow);

    static constexpr win::COLORREF background = 0x80FFFF;

    // State.
    static win::HWND window;
    static KRVBar* bar;
    static win::HWND barWindow;
    static std::string text;
    static win::POINT anchor;
    static int control;
    static win::POINT lastPointer;
    static bool timerArmed;
    static bool shown;
};
