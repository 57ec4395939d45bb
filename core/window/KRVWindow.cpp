/*
 * Creates framework windows and routes their messages to the object bound to each handle. create
 * stores its arguments and createWindow marks the object as pending; the first message for the new
 * handle then binds the two in windowProc. After that, windowProc finds the object through a
 * one-entry cache or the window table and hands the message to route, which runs the handler, the
 * control bindings and, for what stays unhandled, the default processing. The pending pair, the
 * cache and the current object are shared by all windows, so only one creation can wait for its
 * handle at a time.
 */
#include "core/window/KRVWindow.h"

#include "core/detail/LittleEndian.h"

#include <algorithm>
#include <cstdint>
#include <strings.h>
#include <vector>

#include "core/window/ControlBindings.h"
#include "core/window/Framework.h"
#include "core/window/KRVBar.h"
#include "core/window/KRVTooltip.h"
#include "core/window/WindowTables.h"
#include "platform/win/Controls.h"
#include "platform/win/Drawing.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace {

// The window procedure's state: the object whose message is being handled, a one-entry cache of
// the last handle looked up, and the object whose window is being created.
KRVWindow* currentObject = nullptr;
win::HWND cachedHandle = nullptr;
KRVWindow* cachedObject = nullptr;
KRVWindow* pendingObject = nullptr;
bool creationPending = false;

// Puts the previous current object back when a message ends, because handling one message can send
// another and so re-enter windowProc.
struct CurrentObjectScope {
    KRVWindow* saved = currentObject;
    ~CurrentObjectScope() { currentObject = saved; }
};

// Must follow the removal of a cached handle from the table: windowProc asks the cache first and
// would go on routing to the old object.
void resetCache()
{
    cachedHandle = nullptr;
    cachedObject = nullptr;
}

// Moves (x, y) so that a width x height rectangle stays on the display: first back from the right
// and bottom edges, then off negative coordinates, so a window larger than the display starts at 0.
void keepOnDisplay(int* x, int* y, int width, int height)
{
    // On a display 800 wide, x 700 with width 200 moves back to 600; a width of 900 gives -100,
    // which then becomes 0.
    const win::SIZE display = win::getDisplaySize();
    if (*x + width > display.cx)
        *x = display.cx - width;
    if (*y + height > display.cy)
        *y = display.cy - height;
    *x = std::max(*x, 0);
    *y = std::max(*y, 0);
}

// Eleven 32-bit fields of 4 bytes each. The record also carries this number as its first field,
// which readPlacement checks.
constexpr std::size_t PlacementSize = 44;

} // namespace

KRVWindow::KRVWindow() : cursorStack(std::make_unique<KRVCursorStack>()) {}

KRVWindow::~KRVWindow()
{
    // Messages sent from here run while the derived part is already gone, so a virtual call such
    // as onDestroy reaches the version of this class. A derived class that needs its own version
    // to run has to call destroy in its own destructor.
    destroy();
    cursorStack->popAll();
    // Nothing may route to this object any more.
    unregisterWindowObject(this);
    if (cachedObject == this)
        resetCache();
    if (pendingObject == this) {
        pendingObject = nullptr;
        creationPending = false;
    }
}

KRVTypeKey* KRVWindow::getTypeKey(KRVTypeKey* out)
{
    // A null out is allowed and comes back as null.
    if (out)
        *out = KRVTypeKey{};
    return out;
}

int KRVWindow::readPlacement(std::FILE* file)
{
    unsigned char record[PlacementSize];
    // A null file, an object without a window or a short read fails before the window is touched.
    if (!file || !host.window || std::fread(record, 1, PlacementSize, file) != PlacementSize)
        return 0;
    if (detail::loadU32(record) != PlacementSize)
        return 0;
    // Field i starts at byte 4 * i, so the left edge, field 7, is read from byte 28. The signed
    // cast keeps negative coordinates.
    const auto field = [&](int i) { return static_cast<std::int32_t>(detail::loadU32(record + 4 * i)); };
    // length, flags, show command, minimised position, maximised position, normal rectangle.
    const int left = field(7);
    const int top = field(8);
    const int right = field(9);
    const int bottom = field(10);
    // The record holds edges while moveWindow takes a size: left 100 and right 740 give a width of
    // 640, and reversed edges give 0 rather than a negative size.
    win::moveWindow(host.window, left, top, std::max(0, right - left), std::max(0, bottom - top), 1);
    win::showWindow(host.window, field(2));
    return 1;
}

int KRVWindow::writePlacement(std::FILE* file)
{
    win::RECT rect;
    if (!file || !win::getWindowRect(host.window, &rect))
        return 0;
    // Same field order as readPlacement expects. The minimised and maximised positions are written
    // as -1, and the show command only tells visible from hidden.
    const std::int32_t fields[11] = {
        static_cast<std::int32_t>(PlacementSize), 0, win::isWindowVisible(host.window) ? win::SW_SHOWNORMAL : win::SW_HIDE,
        -1, -1, -1, -1, rect.left, rect.top, rect.right, rect.bottom,
    };
    unsigned char record[PlacementSize];
    for (int i = 0; i < 11; ++i)
        detail::storeU32(record + 4 * i, static_cast<std::uint32_t>(fields[i]));
    return std::fwrite(record, 1, PlacementSize, file) == PlacementSize ? 1 : 0;
}

// 0: not handled, so the message takes the window procedure's default processing.
int KRVWindow::handleMessage(win::HWND, win::UINT, win::WPARAM, win::LPARAM) { return 0; }

// 0: not handled, as handleMessage; a window with a menu of its own overrides it.
int KRVWindow::handleCommand(win::HWND, int, int, win::LPARAM) { return 0; }

// A window owning nothing beyond its handle has nothing to release when it goes.
void KRVWindow::onDestroy() {}

int KRVWindow::create(const char* titleText, win::WORD menu, MessageHandler onMessage, CommandHandler onCommand,
                      int createFlags, int classIndexValue)
{
    // An open window keeps its handlers and title.
    if (open == 1)
        return 0;
    title = titleText;
    menuId = menu;
    messageHandler = onMessage;
    commandHandler = onCommand;
    if (classIndexValue >= 0)
        classIndex = classIndexValue;
    return createWindow(createFlags);
}

int KRVWindow::createWindow(int createFlags)
{
    if (open == 1)
        return 0;
    // mainWindow is set below only after a successful creation, so a failed first attempt leaves
    // the next window to count as the first.
    if (createFlags < 0)
        flags = mainWindow ? 0 : KRVWindowQuitOnDestroy;
    else
        flags = static_cast<std::uint32_t>(createFlags);
    // Menus come from resources, which this program has none of: menuId loads nothing.
    const char* className = classIndex >= 1 && classIndex <= 2 ? frameworkClassNames[classIndex] : frameworkClassNames[0];
    // One handler function is enough to switch both virtual operations off; the kind without a
    // function then counts as not handled.
    useVirtualHandlers = (!messageHandler && !commandHandler) ? 1 : 0;
    // open, the pending pair and the cursor are set before createWindowEx because the first
    // messages reach windowProc before that call returns.
    open = 1;
    pendingObject = this;
    creationPending = true;
    cursorStack->push(win::loadCursor(nullptr, win::IDC_ARROW));
    const win::HWND window = win::createWindowEx(exStyle, className, title, style, x, y, width, height,
                                                 parentWindow, nullptr, frameworkInstance, createParam);
    // A creation that never reached the procedure must not bind some later window to this object.
    if (pendingObject == this) {
        pendingObject = nullptr;
        creationPending = false;
    }
    if (!window) {
        open = 0;
        return 0;
    }
    host.window = window;
    if (!mainWindow)
        mainWindow = window;
    win::showWindow(window, showCommand);
    win::updateWindow(window);
    return 1;
}

void KRVWindow::destroy()
{
    if (open == 0)
        return;
    // Cleared before the window goes, so a destroy call made while WM_DESTROY is being handled
    // returns at once.
    open = 0;
    cursorStack->popAll();
    host.clearControls();
    win::destroyWindow(host.window);
}

void KRVWindow::fitToScreen(win::HWND window)
{
    const win::SIZE display = win::getDisplaySize();
    win::moveWindow(window, 0, 0, display.cx, display.cy, 1);
}

void KRVWindow::cascadeFromTop()
{
    const win::HWND top = win::getTopWindow(parentWindow);
    win::RECT topRect;
    win::RECT own;
    // With no window on top, or with this one already there, the position stays as it is.
    if (!top || top == host.window || !win::getWindowRect(top, &topRect) || !win::getWindowRect(host.window, &own))
        return;
    // The step goes right and up: with a menu height of 20, a top window at 100, 100 puts this one
    // at 120, 80. The top edge stops at 0.
    const int step = win::getSystemMetrics(win::SM_CYMENU);
    win::moveWindow(host.window, topRect.left + step, std::max(0, topRect.top - step), own.right - own.left,
                    own.bottom - own.top, 1);
}

void KRVWindow::placeWindowAt(win::HWND window, win::HWND owner, int atX, int atY)
{
    win::RECT rect;
    if (!win::getWindowRect(window, &rect))
        return;
    win::RECT ownerRect;
    // With an owner, atX and atY are offsets from its top left corner; without one, or when its
    // rectangle cannot be read, they are display coordinates.
    if (owner && win::getWindowRect(owner, &ownerRect)) {
        atX += ownerRect.left;
        atY += ownerRect.top;
    }
    keepOnDisplay(&atX, &atY, rect.right - rect.left, rect.bottom - rect.top);
    win::setWindowPos(window, nullptr, atX, atY, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

void KRVWindow::centreWindowOver(win::HWND window, win::HWND owner)
{
    win::RECT rect;
    if (!win::getWindowRect(window, &rect))
        return;
    win::RECT ownerRect;
    if (!owner || !win::getWindowRect(owner, &ownerRect)) {
        const win::SIZE display = win::getDisplaySize();
        ownerRect = win::RECT{0, 0, display.cx, display.cy};
    }
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    // Half the difference in size is added to the owner's corner: an owner at 100 and 400 wide
    // puts a window 200 wide at 200. A window larger than its owner gets a negative offset, which
    // keepOnDisplay corrects where it leaves the display.
    int atX = ownerRect.left + (ownerRect.right - ownerRect.left - w) / 2;
    int atY = ownerRect.top + (ownerRect.bottom - ownerRect.top - h) / 2;
    keepOnDisplay(&atX, &atY, w, h);
    win::setWindowPos(window, nullptr, atX, atY, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

KRVWindow* KRVWindow::currentWindow() { return currentObject; }

win::LRESULT KRVWindow::windowProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    CurrentObjectScope scope;
    KRVWindow* object = nullptr;
    // The null test is needed because an empty cache holds a null handle, which would otherwise
    // match.
    if (hwnd && hwnd == cachedHandle) {
        object = cachedObject;
    } else if ((object = findWindowObject(hwnd))) {
        cachedHandle = hwnd;
        cachedObject = object;
    }
    if (!object) {
        // An unknown handle is taken for the window being created; with no creation pending it
        // gets default processing.
        if (!creationPending)
            return win::defWindowProc(hwnd, message, wParam, lParam);
        object = pendingObject;
        // The pair is cleared before the message is routed, so a handler that creates another
        // window during this first message can make that one pending.
        creationPending = false;
        pendingObject = nullptr;
        object->host.window = hwnd;
        registerWindow(hwnd, object);
        cachedHandle = hwnd;
        cachedObject = object;
    }
    currentObject = object;
    return object->route(hwnd, message, wParam, lParam);
}

int KRVWindow::dispatchToHandler(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    if (useVirtualHandlers)
        return handleMessage(hwnd, message, wParam, lParam);
    return messageHandler ? messageHandler(this, hwnd, message, wParam, lParam) : 0;
}

int KRVWindow::dispatchCommand(win::HWND hwnd, int commandId, int notifyCode, win::LPARAM lParam)
{
    if (useVirtualHandlers)
        return handleCommand(hwnd, commandId, notifyCode, lParam);
    return commandHandler ? commandHandler(this, hwnd, commandId, notifyCode, lParam) : 0;
}

win::LRESULT KRVWindow::route(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    // Reset for each message, so a handler that reports success without setting a result answers
    // 0.
    host.messageResult = 0;
    // Placement comes before the handler, which therefore sees WM_CREATE with the window already
    // moved. If several bits are set, full screen wins over cascade and cascade over centred.
    if (message == win::WM_CREATE) {
        if (flags & KRVWindowFullScreen)
            fitToScreen(hwnd);
        else if (flags & KRVWindowCascade)
            cascadeFromTop();
        else if (flags & KRVWindowCentred)
            centreWindowOver(hwnd, parentWindow);
    }

    int handled = 0;
    // Scroll messages are held back because their case below calls the handler itself, after the
    // bindings; dispatching them here too would run it twice.
    if (message != win::WM_HSCROLL && message != win::WM_VSCROLL)
        handled = dispatchToHandler(hwnd, message, wParam, lParam);
    if (KRVTooltip::window)
        KRVTooltip::trackInput(hwnd, message, wParam, lParam, true);

    switch (message) {
    case win::WM_DESTROY: {
        unregisterWindow(hwnd);
        for (win::HWND child : host.childWindows)
            unregisterWindow(child);
        // Without this the cache would still find the object for the messages that follow
        // WM_DESTROY, although its row is gone.
        resetCache();
        if (!parentWindow && (flags & KRVWindowQuitOnDestroy)) {
            win::postQuitMessage(0);
            onDestroy();
            return 0;
        }
        // Copied before onDestroy, since an override may send messages that set messageResult
        // again.
        const std::int32_t result = host.messageResult;
        onDestroy();
        if (handled)
            return result;
        return win::defWindowProc(hwnd, message, wParam, lParam);
    }
    case win::WM_ACTIVATE:
        if (win::LOWORD(wParam) == win::WA_ACTIVE || win::LOWORD(wParam) == win::WA_CLICKACTIVE)
            loadAllControls(hwnd, 0, host.bindings);
        break;
    case win::WM_KILLFOCUS:
        loadAllControls(hwnd, 0, host.bindings);
        break;
    case win::WM_SIZE: {
        // Children that have no bar object are passed over; the others are laid out from the last
        // in the list to the first.
        const std::vector<win::HWND> children = win::childWindows(hwnd);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (KRVBar* bar = findBarObject(*it))
                bar->layout();
        break;
    }
    case win::WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const win::DRAWITEMSTRUCT*>(lParam);
        return item ? drawBoundButton(host.bindings, static_cast<int>(item->CtlID), item) : 0;
    }
    case win::WM_COMMAND: {
        const int id = win::LOWORD(wParam);
        const auto control = reinterpret_cast<win::HWND>(lParam);
        // Each bar applies its own bindings before the window does, so an id bound in both takes
        // effect in both.
        for (KRVBar* bar : {topBar, bottomBar, rightBar})
            if (bar)
                applyChainEvent(bar->host.bindings, id, control, win::HIWORD(wParam), bar->host.window, 0);
        // The bindings run even if the message handler already handled the command; the command
        // handler, after the switch, runs only if it did not.
        applyChainEvent(host.bindings, id, control, win::HIWORD(wParam), hwnd, 0);
        break;
    }
    case win::WM_HSCROLL:
    case win::WM_VSCROLL: {
        // Scroll bindings see the message before the handler does.
        const auto control = reinterpret_cast<win::HWND>(lParam);
        KRVBar* bar = message == win::WM_HSCROLL ? horizontalScrollBar : verticalScrollBar;
        // A scroll bar object is recognised by its handle, and its binding is looked up under the
        // bar's id instead of a control id.
        if (bar && bar->host.window && bar->host.window == control)
            applyChainEvent(bar->host.bindings, bar->barId, control, static_cast<int>(wParam), hwnd, 0);
        if (control)
            applyChainEvent(host.bindings, win::getDlgCtrlID(control), control, static_cast<int>(wParam), hwnd, 0);
        // The handler's answer is dropped: scroll messages end here with 0 and never reach default
        // processing.
        dispatchToHandler(hwnd, message, wParam, lParam);
        return 0;
    }
    case win::WM_CTLCOLORLISTBOX:
        // The match covers the whole class name in any letter case, so the list of a combo box,
        // which has another class, falls through to the grey brush.
        if (strcasecmp(win::className(reinterpret_cast<win::HWND>(lParam)).c_str(), "LISTBOX") == 0)
            return 0;
        [[fallthrough]];
    case win::WM_CTLCOLORBTN:
    case win::WM_CTLCOLORSTATIC:
        win::setBkMode(reinterpret_cast<win::HDC>(wParam), win::TRANSPARENT);
        return reinterpret_cast<win::LRESULT>(win::getStockBrush(win::LTGRAY_BRUSH));
    case win::WM_MOUSEMOVE:
        // The cursor is set only when it differs, not on each movement of the pointer.
        if (cursorStack->current != win::getCursor())
            win::setCursor(cursorStack->current);
        break;
    default:
        break;
    }

    if (handled)
        return host.messageResult;
    if (message == win::WM_COMMAND) {
        if (dispatchCommand(hwnd, win::LOWORD(wParam), win::HIWORD(wParam), lParam))
            return 0;
    }
    return win::defWindowProc(hwnd, message, wParam, lParam);
}
