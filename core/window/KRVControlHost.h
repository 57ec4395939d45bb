#pragma once
// The part of every framework window, dialog and bar that hosts controls.

#include <cstdint>
#include <forward_list>
#include <vector>

#include "platform/win/WinTypes.h"

class KRVControlHost {
public:
    KRVControlHost();
    ~KRVControlHost();
    KRVControlHost(const KRVControlHost&) = delete;
    KRVControlHost& operator=(const KRVControlHost&) = delete;

    // Zeroes every entry of the control table (the controls themselves are not destroyed).
    void clearControls();
    // Puts a child window at the head of childWindows.
    void addChildWindow(win::HWND child);
    void removeChildWindow(win::HWND child);

    win::HWND window = nullptr;          // none until the window exists
    win::HWND controlParent = nullptr;   // where control builders create controls; none: window
    std::int32_t bindings = -1;          // first row of this host's control bindings, -1 none
    std::vector<win::HWND> controls;     // controls made by the builders; 10 zeroed entries first
    std::int32_t layoutY = 0;
    std::int32_t layoutX = 5;
    std::int32_t gapX = 4;
    std::int32_t gapY = -1;              // -1: no line advance
    std::int32_t rowHeight = 32;
    // What the window procedure answers for a message a handler has handled; cleared to 0 before
    // each message.
    std::int32_t messageResult = 0;
    win::HFONT font = nullptr;           // owned; set on the dialog-unit builders' controls
    win::HWND focusControl = nullptr;
    std::forward_list<win::HWND> childWindows;   // newest first
};
