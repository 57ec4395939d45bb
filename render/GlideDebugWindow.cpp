/*
 * Registers a window class, opens a pop-up of it at the screen's origin and handles its messages.
 * Closing leads to destruction, which posts the quit message that ends the caller's message loop.
 */
#include "render/GlideDebugWindow.h"

#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace glidedebugwindow {

win::LRESULT debugWindowProc(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    switch (message) {
    case win::WM_DESTROY:
        win::postQuitMessage(0);
        return 0;
    case win::WM_PAINT:
        // Nothing is painted, but the window must be marked valid, or Windows would keep sending
        // WM_PAINT.
        win::validateWindow(window);
        return 0;
    case win::WM_CLOSE: {
        // The rectangle is read while the window handle still exists, before the destroy below.
        win::RECT rect{};
        win::getWindowRect(window, &rect);
        win::clipCursor(&rect);
        win::destroyWindow(window);
        return 0;
    }
    // These are swallowed; answering WM_CREATE with 0 lets the creation go on.
    case win::WM_CREATE:
    case win::WM_MOVE:
    case win::WM_SIZE:
    case win::WM_DISPLAYCHANGE:
    case win::WM_COMMAND:
    case win::WM_ENTERMENULOOP:
    case win::WM_EXITMENULOOP:
        return 0;
    default:
        return win::defWindowProc(window, message, wParam, lParam);
    }
}

} // namespace glidedebugwindow

win::HWND openGlideDebugWindow(const char* name, int width, int height, bool maximised)
{
    // A null or empty name is refused, since it serves as both class name and title.
    if (!name || !*name)
        return nullptr;
    win::WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = glidedebugwindow::debugWindowProc;
    windowClass.hCursor = win::loadCursor(nullptr, win::IDC_ARROW);
    windowClass.hbrBackground = win::getStockBrush(win::BLACK_BRUSH);
    windowClass.lpszClassName = name;
    // A class registered by an earlier call is used again.
    if (!win::registerClass(windowClass) && !win::findWindowClassRunning(name))
        return nullptr;
    win::HWND window = win::createWindowEx(0, name, name, win::WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                           nullptr, nullptr);
    if (!window)
        return nullptr;
    win::showCursor(win::FALSE);
    win::showWindow(window, maximised ? win::SW_SHOWMAXIMIZED : win::SW_SHOWNORMAL);
    win::updateWindow(window);
    return window;
}
