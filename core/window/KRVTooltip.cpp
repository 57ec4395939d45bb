/*
 * Shows one tooltip at a time for the controls on bars, with all state static and so shared by
 * every bar. Mouse moves reach update, which finds the bound control under the pointer and calls
 * armTimer; once the pointer has rested, the timer leads through onTimer and update back to
 * armTimer, which calls show. While the tip is up the timer keeps polling, so it also vanishes
 * when the pointer leaves without a further mouse message. Clicks and keys reach hide through
 * trackInput, and barDestroyed must run before a bar's window is gone.
 */
#include "core/window/KRVTooltip.h"

#include "core/window/ControlBindings.h"
#include "core/window/ControlBuilders.h"
#include "core/window/Framework.h"
#include "core/window/KRVBar.h"
#include "core/window/WindowTables.h"
#include "platform/win/Controls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/PeripheryPainter.h"
#include "platform/win/Timer.h"
#include "platform/win/Window.h"

win::HWND KRVTooltip::window = nullptr;
KRVBar* KRVTooltip::bar = nullptr;
win::HWND KRVTooltip::barWindow = nullptr;
std::string KRVTooltip::text;
win::POINT KRVTooltip::anchor{};
int KRVTooltip::control = -1;
win::POINT KRVTooltip::lastPointer{-1, -1};
bool KRVTooltip::timerArmed = false;
// Set when the delay has run out, just before the window is made, so it can be true while window
// is still null.
bool KRVTooltip::shown = false;

namespace {

constexpr std::uintptr_t TooltipTimer = 1;

bool contains(const win::RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y <= r.bottom; }

} // namespace

void KRVTooltip::trackInput(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM, bool isFrameworkWindow)
{
    const bool click = message == win::WM_NCLBUTTONDOWN || message == win::WM_NCLBUTTONUP ||
                       message == win::WM_LBUTTONDOWN || message == win::WM_LBUTTONUP;
    if (click || (message >= win::WM_KEYFIRST && message <= win::WM_KEYLAST)) {
        win::POINT p{};
        win::getCursorPos(&p);
        hide(p.x, p.y);
        return;
    }
    // Mouse moves over a control go to the control and not to its bar, so they are passed to the
    // parent, with the pointer in screen coordinates.
    if (message == win::WM_MOUSEMOVE && !isFrameworkWindow) {
        win::POINT p{};
        win::getCursorPos(&p);
        win::sendMessage(win::getParent(hwnd), KRVMsgControlMouseMove, wParam, win::MAKELPARAM(p.x, p.y));
    }
}

void KRVTooltip::update(win::UINT message, int x, int y, KRVBar* onBar)
{
    if (!onBar)
        return;
    win::HWND found = nullptr;
    for (win::HWND child : win::childWindows(onBar->host.window)) {
        win::RECT r;
        if (win::isWindowVisible(child) && win::getWindowRect(child, &r) && contains(r, x, y) &&
            isBuiltControl(onBar->host, child)) {
            found = child;
            break;
        }
    }
    const int row = found ? findBinding(onBar->host, win::getDlgCtrlID(found)) : -1;
    if (row < 0) {
        hide(x, y);
        control = -1;
        return;
    }
    const int id = win::getDlgCtrlID(found);
    // After a click hides the tip, control keeps its id, so the same control stays quiet until the
    // pointer has left it.
    if (id == control && !timerArmed && !shown)
        return;
    // Must come before barWindow changes below, because the running timer belongs to the old bar
    // window. The -1 point also makes the new control wait the full 600 ms.
    if (id != control && (timerArmed || shown))
        hide(-1, -1);
    control = id;
    const char* tip = controlBindings[row].tip;
    if (!tip) {
        hide(x, y);
        control = -1;
        return;
    }
    bar = onBar;
    barWindow = onBar->host.window;
    text = tip;
    win::RECT r;
    win::getWindowRect(found, &r);
    // The centre of the control in screen coordinates: edges 100 to 140 and 20 to 44 give (120,
    // 32).
    anchor = win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    armTimer(message, x, y);
}

void KRVTooltip::armTimer(win::UINT message, int x, int y)
{
    int delay;
    if (shown) {
        // The pointer has not moved since the timer was set, so the tip may appear. The 200 ms
        // timer then goes on checking the pointer; show does nothing while the window exists.
        if (message == win::WM_TIMER && x == lastPointer.x && y == lastPointer.y) {
            win::setTimer(barWindow, TooltipTimer, 200);
            timerArmed = true;
            show();
            lastPointer = win::POINT{x, y};
            return;
        }
        // The delay has already run out but the pointer is moving, so a short wait checks whether
        // it has come to rest.
        delay = 50;
    } else {
        // A repeated move message at the same point must not restart the wait; a real move does.
        if (x == lastPointer.x && y == lastPointer.y)
            return;
        delay = 600;
    }
    if (timerArmed)
        win::killTimer(barWindow, TooltipTimer);
    win::setTimer(barWindow, TooltipTimer, static_cast<win::UINT>(delay));
    timerArmed = true;
    lastPointer = win::POINT{x, y};
}

void KRVTooltip::onTimer()
{
    shown = true;
    win::POINT p{};
    // WM_TIMER carries no pointer position, so it is asked for here.
    win::getCursorPos(&p);
    update(win::WM_TIMER, p.x, p.y, bar);
}

void KRVTooltip::show()
{
    if (window || !barWindow)
        return;
    // Tells the bar, which passes it to its owner, that the tip for this control is coming; hide
    // sends the matching 0.
    win::sendMessage(barWindow, KRVMsgTooltip, 1, control);
    const win::HFONT font = win::getStockFont(win::ANSI_VAR_FONT);
    const win::SIZE textSize = win::getTextExtentOf(font, text.c_str());
    const win::SIZE space = win::getTextExtentOf(font, " ");
    const int width = textSize.cx + 2 * space.cx;
    const int height = textSize.cy + 2 * win::getSystemMetrics(win::SM_CYBORDER);
    const int offset = 2 * win::getSystemMetrics(win::SM_CYCURSOR) / 3;
    const int screenWidth = win::getSystemMetrics(win::SM_CXSCREEN);
    const int screenHeight = win::getSystemMetrics(win::SM_CYSCREEN);
    int atX = anchor.x;
    if (atX + width > screenWidth)
        atX = screenWidth - width;
    // With a cursor height of 32 the offset is 64 / 3 = 21, so an anchor at 300 puts the tip at
    // 321. On a 768 line screen a tip 18 high with its anchor at 745 would end at 784, so it moves
    // to 768 - 10 - 18 - 21 = 719.
    int atY = anchor.y + offset;
    if (atY + height > screenHeight)
        atY = screenHeight - offset / 2 - height - offset;
    window = win::createWindowEx(0, "KRVToolTipClass", text.c_str(), win::WS_POPUP | win::WS_BORDER, atX, atY, width,
                                 height, barWindow, nullptr, frameworkInstance, nullptr);
    if (window) {
        win::sendMessage(window, win::WM_SETFONT, reinterpret_cast<win::WPARAM>(font), 0);
        win::setWindowFill(window, background);
        // Shown without activation, so the keyboard focus stays where it is.
        win::showWindow(window, win::SW_SHOWNOACTIVATE);
    }
}

void KRVTooltip::hide(int x, int y)
{
    if (timerArmed && barWindow)
        win::killTimer(barWindow, TooltipTimer);
    timerArmed = false;
    if (window) {
        const win::HWND old = window;
        // Cleared before destroyWindow, so a nested call to hide cannot destroy the same window
        // twice.
        window = nullptr;
        win::destroyWindow(old);
        if (barWindow)
            win::sendMessage(barWindow, KRVMsgTooltip, 0, 0);
    }
    lastPointer = win::POINT{x, y};
    shown = false;
}

void KRVTooltip::barDestroyed(win::HWND destroyed)
{
    // Both the bar's destroy and its WM_DESTROY come here; the second call finds barWindow already
    // null and returns.
    if (!destroyed || destroyed != barWindow)
        return;
    hide(-1, -1);
    bar = nullptr;
    barWindow = nullptr;
    control = -1;
}

win::LRESULT KRVTooltip::tooltipProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    trackInput(hwnd, message, wParam, lParam, true);
    switch (message) {
    case win::WM_PAINT:
        // The periphery painter draws the text on the tooltip colour.
        win::validateWindow(hwnd);
        return 1;
    case win::WM_NCMOUSEMOVE:
    case win::WM_MOUSEMOVE: {
        win::POINT p{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
        // Non-client moves already carry screen coordinates, so only client moves are converted.
        if (message == win::WM_MOUSEMOVE)
            win::clientToScreen(hwnd, &p);
        update(message, p.x, p.y, bar);
        break;
    }
    default:
        break;
    }
    return win::defWindowProc(hwnd, message, wParam, lParam);
}
