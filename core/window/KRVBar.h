#pragma once
// Bars of a framework window: strips along its bottom, top or right edge that hold controls, its own
// scroll bars, and a pane standing in for its client area. Bars are found by window handle through
// the bar table (WindowTables.h).

#include <cstdint>

#include "core/window/KRVControlHost.h"
#include "platform/win/ControlTypes.h"

class KRVWindow;

constexpr std::int32_t KRVBarBottom = 1;
constexpr std::int32_t KRVBarTop = 2;
constexpr std::int32_t KRVBarVerticalScroll = 4;
constexpr std::int32_t KRVBarHorizontalScroll = 8;
constexpr std::int32_t KRVBarRight = 16;
constexpr std::int32_t KRVBarPane = 32;

// Framework messages between controls, bars and windows.
constexpr win::UINT KRVMsgControlMouseMove = 0x7E8;
constexpr win::UINT KRVMsgTooltip = 0x7E9;
constexpr win::UINT KRVMsgControlKeyDown = 0x7EA;
constexpr win::UINT KRVMsgControlKeyUp = 0x7EB;
constexpr win::UINT KRVMsgControlChar = 0x7EC;

class KRVBar {
public:
    KRVBar();
    ~KRVBar();
    KRVBar(const KRVBar&) = delete;
    KRVBar& operator=(const KRVBar&) = delete;

    // The bar window, or null when refused (open already, owner missing or closed, owner already
    // has a bar of this type) or when the window cannot be made. A negative id takes the next
    // control id; a negative style means WS_CHILD | WS_VISIBLE.
    win::HWND create(KRVWindow* owner, int id, int style, int barType);
    // A vertical (type 4, or negative) or horizontal (8) scroll bar control of the owner.
    win::HWND createScrollBar(KRVWindow* owner, int id, int style, int barType);
    void layout();
    void destroy();
    void loadControls(int initial);

    static int defaultBarThickness(int barType);
    static win::LRESULT barProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

    KRVControlHost host;
    KRVWindow* owner = nullptr;
    std::int32_t barType = 0;
    std::int32_t use3d = 0;
    std::int32_t open = 0;
    std::int32_t barId = 0;
    std::int32_t thickness = -1;
    std::int32_t greyChildren = 1;
    std::int32_t sunken = 0;

private:
    bool refused(KRVWindow* newOwner, int type) const;
    KRVBar** ownerSlot(int type) const;
    void enter(KRVWindow* newOwner, int type);
};
