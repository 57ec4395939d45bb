#pragma once
// The one hidden-desktop window a benchmark's device draws into: a 640 x 480 popup of a class of
// the benchmark's own, made on first use.

#include "platform/win/Window.h"

inline win::HWND benchWindow(const char* className)
{
    static const win::HWND handle = [className] {
        win::WNDCLASSA c;
        c.lpszClassName = className;
        c.lpfnWndProc = win::defWindowProc;
        win::registerClass(c);
        return win::createWindowEx(0, className, "bench", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                   nullptr, nullptr, nullptr);
    }();
    return handle;
}
