/*
 * Creates the bars and scroll bars of a framework window, places them in its client area and
 * answers the bars' messages. create and createScrollBar first ask refused, then make a 1 by 1
 * window and call enter, which marks the bar open, puts it in its owner's slot, registers the
 * handle and lets layout give it its real place. barProc finds the object again through that
 * handle, applies control bindings and passes commands and notifications on to the owner. destroy
 * undoes the registration before the window goes; the destructor also empties the owner's slot.
 */
#include "core/window/KRVBar.h"

#include "core/window/ControlBindings.h"
#include "core/window/Framework.h"
#include "core/window/KRVTooltip.h"
#include "core/window/KRVWindow.h"
#include "core/window/WindowTables.h"
#include "platform/win/Controls.h"
#include "platform/win/Drawing.h"
#include "platform/win/Gdi.h"
#include "platform/win/Timer.h"
#include "platform/win/Window.h"

KRVBar::KRVBar() = default;

KRVBar::~KRVBar()
{
    destroy();
    // The slot is compared with this because a failed create leaves owner and barType set without
    // filling the slot, and another bar may have taken it since.
    if (owner)
        if (KRVBar** slot = ownerSlot(barType); slot && *slot == this)
            *slot = nullptr;
    releaseBindings(host);
}

// Reads owner, so that must be set first. A combined type such as 1 | 8 matches no case and gets
// no slot.
KRVBar** KRVBar::ownerSlot(int type) const
{
    if (!owner)
        return nullptr;
    switch (type) {
    case KRVBarBottom: return &owner->bottomBar;
    case KRVBarTop: return &owner->topBar;
    case KRVBarVerticalScroll: return &owner->verticalScrollBar;
    case KRVBarHorizontalScroll: return &owner->horizontalScrollBar;
    case KRVBarRight: return &owner->rightBar;
    case KRVBarPane: return &owner->paneBar;
    default: return nullptr;
    }
}

bool KRVBar::refused(KRVWindow* newOwner, int type) const
{
    if (open || !newOwner || !newOwner->open)
        return true;
    // Looks at newOwner's slots directly because owner is not set yet at this point. The pointer
    // alone counts: destroy does not empty the slot, so a closed bar still occupies it.
    switch (type) {
    case KRVBarBottom: return newOwner->bottomBar != nullptr;
    case KRVBarTop: return newOwner->topBar != nullptr;
    case KRVBarRight: return newOwner->rightBar != nullptr;
    case KRVBarPane: return newOwner->paneBar != nullptr;
    case KRVBarVerticalScroll: return newOwner->verticalScrollBar != nullptr;
    case KRVBarHorizontalScroll: return newOwner->horizontalScrollBar != nullptr;
    default: return false;
    }
}

void KRVBar::enter(KRVWindow* newOwner, int type)
{
    (void)newOwner;
    // open must be set before layout, which returns at once for a closed bar. Registration has to
    // wait for the window handle, so messages sent during creation reach barProc before the bar is
    // in the table.
    open = 1;
    if (KRVBar** slot = ownerSlot(type))
        *slot = this;
    registerBar(host.window, this);
    layout();
}

// Adds up bit by bit: 1 | 2 without ctl3d gives 23 + 32 = 55. The vertical scroll, right and pane
// types add nothing, so a right bar needs its thickness set before create to be visible.
int KRVBar::defaultBarThickness(int type)
{
    int thickness = 0;
    if (type & KRVBarBottom)
        thickness += ctl3dLoaded ? 32 : 23;
    if (type & KRVBarTop)
        thickness += ctl3dLoaded ? 42 : 32;
    if (type & KRVBarHorizontalScroll)
        thickness += win::getSystemMetrics(win::SM_CYHSCROLL);
    return thickness;
}

win::HWND KRVBar::create(KRVWindow* newOwner, int id, int style, int type)
{
    if (refused(newOwner, type))
        return nullptr;
    barId = id < 0 ? nextControlId() : id;
    barType = type;
    owner = newOwner;
    // A thickness set beforehand is kept, and rowHeight then keeps its own value too.
    if (thickness < 0) {
        thickness = defaultBarThickness(type);
        host.rowHeight = thickness;
    }
    const char* className = "KRVBarClass";
    win::DWORD edge = 0;
    if (type == KRVBarPane) {
        className = "KRVNoRedrawBarClass";
        greyChildren = 0;
    } else if (type == KRVBarRight) {
        className = "KRVWhiteBarClass";
        edge = win::WS_EX_CLIENTEDGE;
        greyChildren = 0;
    } else if (type == KRVBarTop || sunken) {
        edge = win::WS_EX_CLIENTEDGE;
    }
    const win::DWORD windowStyle =
        style < 0 ? (win::WS_CHILD | win::WS_VISIBLE) : (static_cast<win::DWORD>(style) & ~win::WS_CLIPCHILDREN);
    // A child window takes its control id through the menu argument; the mask keeps the 16 bits
    // that WM_COMMAND can carry.
    host.window = win::createWindowEx(edge, className, nullptr, windowStyle, 0, 0, 1, 1, owner->getWindow(),
                                      reinterpret_cast<win::HMENU>(static_cast<std::uintptr_t>(barId & 0xFFFF)),
                                      frameworkInstance, nullptr);
    if (!host.window)
        return nullptr;
    enter(newOwner, type);
    return host.window;
}

win::HWND KRVBar::createScrollBar(KRVWindow* newOwner, int id, int style, int type)
{
    if (type < 0)
        type = KRVBarVerticalScroll;
    if (refused(newOwner, type))
        return nullptr;
    win::registerControlClasses();
    barType = type;
    owner = newOwner;
    const bool vertical = type == KRVBarVerticalScroll;
    // Unlike create, this replaces a thickness set beforehand.
    thickness = win::getSystemMetrics(vertical ? win::SM_CYVSCROLL : win::SM_CYHSCROLL);
    host.rowHeight = thickness;
    barId = id < 0 ? nextControlId() : id;
    // A caller's own style is used as it stands, so it must itself contain WS_CHILD, and SBS_VERT
    // for a vertical bar.
    const win::DWORD windowStyle = style < 0 ? (win::WS_CHILD | win::WS_VISIBLE | (vertical ? win::SBS_VERT : 0))
                                             : static_cast<win::DWORD>(style);
    host.window = win::createWindowEx(0, "scrollbar", nullptr, windowStyle, 0, 0, 1, 1, owner->getWindow(),
                                      reinterpret_cast<win::HMENU>(static_cast<std::uintptr_t>(barId & 0xFFFF)),
                                      frameworkInstance, nullptr);
    if (!host.window)
        return nullptr;
    enter(newOwner, type);
    loadControls(1);
    return host.window;
}

// Moves only this bar, fitting it around the open bars in the owner's slots. In a 640 by 480
// client area with a right bar of 100, a top bar of 32, a bottom bar of 23 and both scroll bars
// 17, the vertical one gets x = 640 - 17 - 100 = 523, y = 32 and height 480 - 32 - 23 - 17 = 408.
// It ends at 440, where the horizontal one begins.
void KRVBar::layout()
{
    if (!open || !owner)
        return;
    win::RECT r;
    if (!win::getClientRect(owner->getWindow(), &r))
        return;
    // A slot can hold a closed bar, which must take no room.
    auto size = [](const KRVBar* b) { return b && b->open ? b->thickness : 0; };
    const int right = size(owner->rightBar);
    const int top = size(owner->topBar);
    const int bottom = size(owner->bottomBar);
    const int vertical = size(owner->verticalScrollBar);
    const int horizontal = size(owner->horizontalScrollBar);
    switch (barType) {
    case KRVBarBottom:
        win::moveWindow(host.window, r.left, r.bottom - thickness, r.right - r.left - right, thickness, 1);
        break;
    case KRVBarTop:
        win::moveWindow(host.window, r.left, r.top, r.right - r.left - right, thickness, 1);
        break;
    case KRVBarVerticalScroll:
        win::moveWindow(host.window, r.right - thickness - right, r.top + top, thickness,
                        r.bottom - r.top - top - bottom - horizontal, 1);
        break;
    case KRVBarHorizontalScroll:
        win::moveWindow(host.window, r.left, r.bottom - thickness - bottom, r.right - r.left - vertical - right,
                        thickness, 1);
        break;
    case KRVBarRight:
        win::moveWindow(host.window, r.right - thickness, r.top, thickness, r.bottom - r.top, 1);
        break;
    default:
        break;
    }
}

void KRVBar::destroy()
{
    if (!open)
        return;
    const win::HWND window = host.window;
    // Clearing open first makes a nested call return at once. The handle is unregistered before
    // destroyWindow so that a pane's WM_DESTROY is not passed to the owner's windowProc as if the
    // owner were going away.
    open = 0;
    unregisterBar(window);
    KRVTooltip::barDestroyed(window);
    win::destroyWindow(window);
    host.clearControls();
}

void KRVBar::loadControls(int initial)
{
    // A scroll bar is itself the control and a child of the owner, so the owner's window is the
    // one to load from; other bars contain their controls.
    const bool scroll = barType == KRVBarVerticalScroll || barType == KRVBarHorizontalScroll;
    loadAllControls(scroll && owner ? owner->getWindow() : host.window, initial, host.bindings);
}

win::LRESULT KRVBar::barProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    KRVTooltip::trackInput(hwnd, message, wParam, lParam, true);
    KRVBar* bar = findBarObject(hwnd);
    // A pane hands its messages to the owner's procedure under the owner's handle, so the cases
    // below serve the other bars.
    if (bar && bar->barType == KRVBarPane && bar->owner)
        return KRVWindow::windowProc(bar->owner->getWindow(), message, wParam, lParam);
    switch (message) {
    case win::WM_CREATE:
        return 1;
    case win::WM_DESTROY:
        KRVTooltip::barDestroyed(hwnd);
        return win::defWindowProc(hwnd, message, wParam, lParam);
    case win::WM_SYSCOLORCHANGE:
        return 1;
    case win::WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const win::DRAWITEMSTRUCT*>(lParam);
        return bar && item ? drawBoundButton(bar->host.bindings, static_cast<int>(item->CtlID), item) : 0;
    }
    case win::WM_NOTIFY:
    case KRVMsgTooltip:
        if (bar && bar->owner)
            win::sendMessage(bar->owner->getWindow(), message, wParam, lParam);
        return message == KRVMsgTooltip ? 0 : 1;
    case win::WM_NCMOUSEMOVE:
    case win::WM_MOUSEMOVE: {
        win::POINT p{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
        win::clientToScreen(hwnd, &p);
        KRVTooltip::update(message, p.x, p.y, bar);
        return 1;
    }
    // The position is already in screen coordinates here, see KRVTooltip::trackInput, so it is not
    // converted again.
    case KRVMsgControlMouseMove:
        KRVTooltip::update(message, win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam), bar);
        return 1;
    case win::WM_KEYDOWN:
        return win::sendMessage(win::getParent(hwnd), message, wParam, lParam);
    case win::WM_COMMAND: {
        if (!bar)
            return 0;
        const int id = win::LOWORD(wParam);
        const int code = win::HIWORD(wParam);
        // The bindings are applied before the owner hears of the command. The owner then gets it
        // through handleCommand or commandHandler, not both.
        applyChainEvent(bar->host.bindings, id, reinterpret_cast<win::HWND>(lParam), code, hwnd, 0);
        if (KRVWindow* o = bar->owner) {
            if (o->useVirtualHandlers)
                o->handleCommand(hwnd, id, code, lParam);
            else if (o->commandHandler)
                o->commandHandler(o, hwnd, id, code, lParam);
        }
        return 0;
    }
    case win::WM_TIMER:
        if (wParam == 1)
            KRVTooltip::onTimer();
        return 0;
    case win::WM_VSCROLL:
        if (bar) {
            const auto control = reinterpret_cast<win::HWND>(lParam);
            // wParam is passed whole as the event code, so the scroll position in its high word
            // stays with the request in its low word.
            applyChainEvent(bar->host.bindings, win::getDlgCtrlID(control), control, static_cast<int>(wParam), hwnd, 0);
            if (bar->owner)
                win::sendMessage(bar->owner->getWindow(), message, wParam, lParam);
        }
        return 0;
    case win::WM_CTLCOLOREDIT:
    case win::WM_CTLCOLORLISTBOX:
    case win::WM_CTLCOLORBTN:
    case win::WM_CTLCOLORSTATIC:
        if (!bar || !bar->greyChildren)
            return win::defWindowProc(hwnd, message, wParam, lParam);
        // The returned brush fills the control's background, and transparent text lets it show
        // behind the letters. A stock brush needs no deleting.
        win::setBkMode(reinterpret_cast<win::HDC>(wParam), win::TRANSPARENT);
        return reinterpret_cast<win::LRESULT>(win::getStockBrush(win::LTGRAY_BRUSH));
    default:
        return win::defWindowProc(hwnd, message, wParam, lParam);
    }
}
