/*
 * Keeps a registry of window classes and a tree of windows addressed by handle, and runs window
 * procedures for whatever happens to them. createWindowEx ties a window to its class, and the
 * class counts its windows so that it outlives them. Place and size changes, whether asked for by
 * the program or reported by the desktop, meet in applyPlacement, which sends WM_WINDOWPOSCHANGED;
 * defWindowProc splits that into WM_MOVE and WM_SIZE. Destruction marks the tree, sends the
 * messages, then frees the data. A procedure may destroy windows, so code that goes on after a
 * message works from handles and looks the data up again.
 */
#include "platform/win/Window.h"

#include <algorithm>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include <SDL.h>

#include "platform/win/ControlTypes.h"
#include "platform/win/detail/EventTranslation.h"
#include "platform/win/detail/WindowSystem.h"

namespace win {
namespace {

using detail::WindowClass;
using detail::WindowData;

// Holds the classes by pointer, so a WindowClass keeps its address when the vector grows; windows
// and the class record's own name pointers rely on that.
std::vector<std::unique_ptr<WindowClass>>& classes()
{
    static std::vector<std::unique_ptr<WindowClass>> list;
    return list;
}

// Moves on with each successful registration and is not set back by unregisterClass, so a class
// registered again under its old name gets a new atom.
ATOM nextAtom = 0xC000;

// The result stays valid until unregisterClass erases that class. A null name matches nothing.
WindowClass* findClass(const char* name)
{
    if (!name)
        return nullptr;
    for (const auto& c : classes()) {
        if (strcasecmp(c->name.c_str(), name) == 0)
            return c.get();
    }
    return nullptr;
}

// The list a child is ordered in, topmost first. Null for a window without a parent, and also when
// the parent's handle no longer resolves.
std::vector<HWND>* siblingList(WindowData& window)
{
    if (!window.parent)
        return nullptr;
    WindowData* parent = detail::findWindow(window.parent);
    return parent ? &parent->children : nullptr;
}

// Moves a window within its siblings. With siblings A, B, C, placing A after C first gives B, C,
// then finds C and inserts behind it: B, C, A.
void reorder(WindowData& window, HWND insertAfter)
{
    const bool toBottom = insertAfter == HWND_BOTTOM;
    std::vector<HWND>* siblings = siblingList(window);
    if (!siblings) {
        // A top-level window goes to the bottom for HWND_BOTTOM and to the top for anything else;
        // a particular insertAfter window is not looked for here.
        detail::raiseTopLevel(window.handle, toBottom);
        return;
    }
    // Taken out before the position is searched, because erasing afterwards would invalidate the
    // iterator and could leave the handle in the list twice.
    std::erase(*siblings, window.handle);
    auto place = siblings->begin();
    if (toBottom)
        place = siblings->end();
    else if (insertAfter) {
        place = std::find(siblings->begin(), siblings->end(), insertAfter);
        // An insertAfter that is not a sibling puts the window on top; stepping past end() would
        // be undefined.
        place = place == siblings->end() ? siblings->begin() : place + 1;
    }
    siblings->insert(place, window.handle);
}

// Stores a new place and size and tells the window what changed.
void applyPlacement(WindowData& window, int x, int y, int width, int height, HWND insertAfter, UINT flags,
                    bool fromDesktop)
{
    // A place equal to the stored one does not count as a move. When the desktop reports back a
    // position that setWindowPos has just stored, no second message follows.
    const bool moved = !(flags & SWP_NOMOVE) && (x != window.x || y != window.y);
    const bool sized = !(flags & SWP_NOSIZE) && (width != window.width || height != window.height);
    if (moved) {
        window.x = x;
        window.y = y;
    }
    if (sized) {
        // Negative sizes are stored as 0, so the rectangles built from them never turn inside out.
        window.width = std::max(0, width);
        window.height = std::max(0, height);
        window.needsPaint = true;
    }
    if (!moved && !sized)
        return;
    // A change that came from the desktop is already in effect there, so it is not sent back.
    if (!fromDesktop)
        detail::syncDesktopWindow(window);
    WINDOWPOS pos;
    pos.hwnd = window.handle;
    pos.hwndInsertAfter = insertAfter;
    // Uses the stored values, not the arguments: desktopWindowMoved passes 0 for the size and
    // desktopWindowResized 0 for the place.
    pos.x = window.x;
    pos.y = window.y;
    pos.cx = window.width;
    pos.cy = window.height;
    // Adds the "no" flag for whatever stayed the same. Asking for 300 x 200 at an unchanged
    // position gives SWP_NOMOVE, so defWindowProc sends WM_SIZE alone.
    pos.flags = flags | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
    // Must stay the last step: the procedure may destroy the window, and the reference would then
    // no longer be usable.
    sendMessage(window.handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

// Sends WM_DESTROY down the tree, parents first, without freeing anything. A window that is
// already gone is skipped.
void sendDestroy(HWND window)
{
    WindowData* w = detail::findWindow(window);
    if (!w)
        return;
    // Copied because a handler may change the child list or remove this window; w is not touched
    // after the message.
    const std::vector<HWND> children = w->children;
    sendMessage(window, WM_DESTROY, 0, 0);
    for (HWND child : children)
        sendDestroy(child);
}

// Frees a tree from the leaves up, after sendDestroy has told every window. A child thus still
// finds its parent when it takes itself out of the parent's list.
void release(HWND window)
{
    WindowData* w = detail::findWindow(window);
    if (!w)
        return;
    // Each child's release erases its handle from w->children, so looping over the list itself
    // would break the iteration.
    const std::vector<HWND> children = w->children;
    for (HWND child : children)
        release(child);
    // Looked up again because the children's release has erased windows in the meantime.
    w = detail::findWindow(window);
    if (!w)
        return;
    detail::forgetInputWindow(window);
    detail::dropMessagesFor(window);
    detail::destroyDesktopWindow(*w);
    if (std::vector<HWND>* siblings = siblingList(*w))
        std::erase(*siblings, window);
    // Done while w still exists; eraseWindow ends its data. At a count of 0 unregisterClass may
    // remove the class.
    w->windowClass->windowCount--;
    detail::eraseWindow(window);
}

} // namespace

// Copies the caller's record into a class of its own, so the caller's strings need not outlive the
// call.
ATOM registerClass(const WNDCLASSA& windowClass)
{
    if (!windowClass.lpszClassName || !*windowClass.lpszClassName || !windowClass.lpfnWndProc)
        return 0;
    if (findClass(windowClass.lpszClassName))
        return 0;
    auto c = std::make_unique<WindowClass>();
    c->record = windowClass;
    c->name = windowClass.lpszClassName;
    c->menuName = windowClass.lpszMenuName ? windowClass.lpszMenuName : "";
    // The copied record still points at the caller's strings, so both pointers are turned to the
    // class's own copies. Those strings must not be changed later, or the pointers would go stale.
    // A null menu name stays null instead of becoming an empty string.
    c->record.lpszClassName = c->name.c_str();
    c->record.lpszMenuName = windowClass.lpszMenuName ? c->menuName.c_str() : nullptr;
    c->atom = nextAtom++;
    // Another running copy may hold the name; then this process simply does not hold it.
    c->lock.acquire("class-" + c->name);
    classes().push_back(std::move(c));
    // The move has left c empty, so the atom is read from the stored class.
    return classes().back()->atom;
}

BOOL unregisterClass(const char* className, HINSTANCE)
{
    WindowClass* c = findClass(className);
    // Each window keeps a plain pointer to its class, so the class must stay while one of them
    // exists.
    if (!c || c->windowCount > 0)
        return FALSE;
    std::erase_if(classes(), [c](const auto& p) { return p.get() == c; });
    return TRUE;
}

// Checks this process first, so a class registered here counts even if its lock could not be
// taken. The early test also keeps a null name out of std::string.
bool findWindowClassRunning(const char* className)
{
    if (!className || !*className)
        return false;
    return findClass(className) || InstanceLock::isHeld(std::string("class-") + className);
}

HWND createWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
    WindowClass* c = findClass(className);
    if (!c)
        return nullptr;
    WindowData* parentData = detail::findWindow(parent);
    // destroyWindow marks the whole tree before any WM_DESTROY goes out, so a handler of that
    // message cannot add windows to a tree that is going away.
    if (parent && (!parentData || parentData->destroying))
        return nullptr;
    const bool child = (style & WS_CHILD) != 0;
    if (child && !parentData)
        return nullptr;

    auto w = std::make_unique<WindowData>();
    w->windowClass = c;
    w->title = title ? title : "";
    // WS_VISIBLE is held back until showWindow sets it at the end. WM_CREATE therefore runs on a
    // hidden window, and showWindow sees a change from hidden to shown and marks it for painting.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->menu = menu;
    w->instance = instance;
    (child ? w->parent : w->owner) = parent;
    const bool overlapped = !child && !(style & WS_POPUP);
    // One CW_USEDEFAULT of a pair replaces both values. An overlapped window on a 640 x 480
    // display gets position 80, 60 and size 480 x 360; for other windows the display size counts
    // as 0, and so do the results.
    if (x == CW_USEDEFAULT || y == CW_USEDEFAULT || width == CW_USEDEFAULT || height == CW_USEDEFAULT) {
        const SIZE display = overlapped ? getDisplaySize() : SIZE{};
        if (x == CW_USEDEFAULT || y == CW_USEDEFAULT) {
            x = display.cx / 8;
            y = display.cy / 8;
        }
        if (width == CW_USEDEFAULT || height == CW_USEDEFAULT) {
            width = display.cx * 3 / 4;
            height = display.cy * 3 / 4;
        }
    }
    w->x = x;
    w->y = y;
    w->width = std::max(0, width);
    w->height = std::max(0, height);
    const HWND handle = detail::addWindow(std::move(w));
    // The front of the list is the top, so a new child starts above its siblings.
    if (child)
        parentData->children.insert(parentData->children.begin(), handle);
    // Counted before WM_CREATE, so the procedure cannot unregister its own class, and a failed
    // creation is balanced by the decrement in release.
    c->windowCount++;

    // Lives on the stack, so a procedure may use the pointer only while it handles WM_CREATE. The
    // style in it still has WS_VISIBLE as the caller passed it.
    CREATESTRUCTA create;
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cy = height;
    create.cx = width;
    create.y = y;
    create.x = x;
    create.style = static_cast<LONG>(style);
    create.lpszName = title;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    if (sendMessage(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        destroyWindow(handle);
        return nullptr;
    }
    // The procedure may have destroyed the window itself and still answered something other than
    // -1.
    if (!isWindow(handle))
        return nullptr;
    if (style & WS_VISIBLE)
        showWindow(handle, SW_SHOW);
    return handle;
}

BOOL destroyWindow(HWND window)
{
    WindowData* w = detail::findWindow(window);
    // The mark stops re-entry: a WM_DESTROY handler that calls destroyWindow on the same window or
    // on one below it gets FALSE.
    if (!w || w->destroying)
        return FALSE;
    w->destroying = true;
    // Collected first, because destroying a window changes the top-level list being walked.
    std::vector<HWND> owned;
    for (HWND h : detail::topLevelWindows()) {
        const WindowData* other = detail::findWindow(h);
        if (other && other->owner == window)
            owned.push_back(h);
    }
    for (HWND h : owned)
        destroyWindow(h);
    // Every window of the tree is being destroyed before any of them gets WM_DESTROY.
    std::vector<HWND> pending{window};
    // Walks the tree with a stack. The handle is popped before the children are added, since
    // inserting may move the vector's contents.
    while (!pending.empty()) {
        WindowData* d = detail::findWindow(pending.back());
        pending.pop_back();
        if (!d)
            continue;
        d->destroying = true;
        pending.insert(pending.end(), d->children.begin(), d->children.end());
    }
    // All messages go out before anything is freed, so a parent's handler can still use its
    // children's handles.
    sendDestroy(window);
    release(window);
    return TRUE;
}

BOOL isWindow(HWND window) { return detail::findWindow(window) ? TRUE : FALSE; }

BOOL isWindowVisible(HWND window)
{
    const WindowData* w = detail::findWindow(window);
    return w && detail::isEffectivelyVisible(*w) ? TRUE : FALSE;
}

LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WindowData* w = detail::findWindow(window);
    if (!w)
        return 0;
    // A procedure set on the window itself goes before that of its class. It runs inside this
    // call, and w may be gone when it returns.
    return (w->procedure ? w->procedure : w->windowClass->record.lpfnWndProc)(window, message, wParam, lParam);
}

LRESULT defWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        return detail::windowTextMessage(window, message, wParam, lParam);
    case WM_CLOSE:
        destroyWindow(window);
        return 0;
    // Both messages answer the font now stored, so WM_SETFONT returns the handle it was given.
    case WM_SETFONT:
    case WM_GETFONT: {
        WindowData* w = detail::findWindow(window);
        if (!w)
            return 0;
        if (message == WM_SETFONT)
            w->font = reinterpret_cast<HFONT>(wParam);
        return reinterpret_cast<LRESULT>(w->font);
    }
    // A procedure that handles WM_PAINT without passing it on has to call validateWindow itself;
    // otherwise needsPaint stays set and updateWindow sends the message again.
    case WM_PAINT:
        validateWindow(window);
        return 0;
    // A procedure that keeps this message to itself gets no WM_MOVE or WM_SIZE. pos lives in the
    // sender's frame, so it stays readable even if the WM_MOVE handler destroys the window;
    // WM_SIZE then reaches nobody.
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!pos)
            return 0;
        if (!(pos->flags & SWP_NOMOVE))
            sendMessage(window, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
        if (!(pos->flags & SWP_NOSIZE))
            sendMessage(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(pos->cx, pos->cy));
        return 0;
    }
    default:
        return 0;
    }
}

BOOL showWindow(HWND window, int command)
{
    WindowData* w = detail::findWindow(window);
    if (!w)
        return FALSE;
    // Looks at the window's own style bit, whatever the state of its parent.
    const BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    if (command == SW_HIDE) {
        w->style &= ~WS_VISIBLE;
        if (w->sdl)
            SDL_HideWindow(w->sdl);
        return wasVisible;
    }
    w->style |= WS_VISIBLE;
    if (!wasVisible)
        w->needsPaint = true;
    if (!w->parent) {
        detail::createDesktopWindow(*w);
        // May still be null after the call; the window then counts as shown through its style bit
        // alone.
        if (w->sdl) {
            SDL_ShowWindow(w->sdl);
            switch (command) {
            case SW_SHOWMINIMIZED:
            case SW_MINIMIZE:
            case SW_SHOWMINNOACTIVE:
                SDL_MinimizeWindow(w->sdl);
                break;
            case SW_SHOWMAXIMIZED:
                SDL_MaximizeWindow(w->sdl);
                SDL_RaiseWindow(w->sdl);
                break;
            // Shown without being raised. setWindowPos uses SW_SHOWNA, so SWP_SHOWWINDOW does not
            // bring the window forward.
            case SW_SHOWNOACTIVATE:
            case SW_SHOWNA:
                break;
            case SW_RESTORE:
                SDL_RestoreWindow(w->sdl);
                SDL_RaiseWindow(w->sdl);
                break;
            default:
                SDL_RaiseWindow(w->sdl);
                break;
            }
        }
    }
    return wasVisible;
}

BOOL updateWindow(HWND window)
{
    const WindowData* w = detail::findWindow(window);
    if (!w)
        return FALSE;
    // A hidden window keeps needsPaint, so the paint is put off, not lost.
    if (w->needsPaint && detail::isEffectivelyVisible(*w))
        sendMessage(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL validateWindow(HWND window)
{
    WindowData* w = detail::findWindow(window);
    if (!w)
        return FALSE;
    w->needsPaint = false;
    return TRUE;
}

BOOL invalidateWindow(HWND window)
{
    WindowData* w = detail::findWindow(window);
    if (!w)
        return FALSE;
    w->needsPaint = true;
    return TRUE;
}

BOOL getWindowRect(HWND window, RECT* rect)
{
    const WindowData* w = detail::findWindow(window);
    if (!w || !rect)
        return FALSE;
    // Right and bottom lie just outside the window: origin 100, 50 with size 300 x 200 gives 100,
    // 50, 400, 250.
    const POINT origin = detail::clientOrigin(*w);
    *rect = RECT{origin.x, origin.y, origin.x + w->width, origin.y + w->height};
    return TRUE;
}

BOOL getClientRect(HWND window, RECT* rect)
{
    const WindowData* w = detail::findWindow(window);
    if (!w || !rect)
        return FALSE;
    *rect = RECT{0, 0, w->width, w->height};
    return TRUE;
}

BOOL moveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    // Without SWP_NOZORDER the null insertAfter would bring the window to the top.
    return setWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL setWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    WindowData* w = detail::findWindow(window);
    if (!w)
        return FALSE;
    if (!(flags & SWP_NOZORDER))
        reorder(*w, insertAfter);
    if (flags & SWP_SHOWWINDOW)
        showWindow(window, SW_SHOWNA);
    else if (flags & SWP_HIDEWINDOW)
        showWindow(window, SW_HIDE);
    // Looked up again after the calls above. Placing comes after showing, so a desktop window made
    // by showWindow is there to be brought in line.
    if ((w = detail::findWindow(window)))
        applyPlacement(*w, x, y, width, height, insertAfter, flags, false);
    return TRUE;
}

HWND getParent(HWND window)
{
    const WindowData* w = detail::findWindow(window);
    if (!w)
        return nullptr;
    // createWindowEx fills one of the two at most, so the order of the test hides nothing.
    return w->parent ? w->parent : w->owner;
}

HWND getTopWindow(HWND parent)
{
    if (!parent) {
        const auto& list = detail::topLevelWindows();
        return list.empty() ? nullptr : list.front();
    }
    const WindowData* w = detail::findWindow(parent);
    return w && !w->children.empty() ? w->children.front() : nullptr;
}

HWND getActiveWindow() { return detail::inputState().active; }

SIZE getDisplaySize()
{
    // A headless size goes before anything SDL reports. After that the first display counts,
    // provided its mode has a usable size.
    if (int w = 0, h = 0; detail::headlessDisplaySize(w, h))
        return SIZE{w, h};
    SDL_DisplayMode mode;
    if (detail::sdlVideoReady() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0)
        return SIZE{mode.w, mode.h};
    return SIZE{640, 480};
}

int getSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return getDisplaySize().cx;
    case SM_CYSCREEN:
        return getDisplaySize().cy;
    case SM_CYFULLSCREEN:
        // The screen height less one caption: 480 - 19 = 461 on a 640 x 480 display.
        return getDisplaySize().cy - getSystemMetrics(SM_CYCAPTION);
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXCURSOR:
    case SM_CYCURSOR:
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXDOUBLECLK:
        return detail::DoubleClickWidth;
    case SM_CYDOUBLECLK:
        return detail::DoubleClickHeight;
    case SM_CXHSCROLL:
    case SM_CYHSCROLL:
    case SM_CXVSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHTHUMB:
    case SM_CYVTHUMB:
        return 16;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 75;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CYCAPTION:
    case SM_CYMENU:
        return 19;
    case SM_MOUSEPRESENT:
        return 1;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_CYKANJIWINDOW:
    case SM_DBCSENABLED:
    case SM_MENUDROPALIGNMENT:
    case SM_PENWINDOWS:
    case SM_SHOWSOUNDS:
    case SM_SWAPBUTTON:
    // An index not listed here answers 0, just like the features named above.
    default:
        return 0;
    }
}

namespace detail {

void desktopWindowMoved(WindowData& window, int x, int y)
{
    // The zero size is ignored because of SWP_NOSIZE, and the last argument keeps the move from
    // going back to the desktop.
    applyPlacement(window, x, y, 0, 0, nullptr, SWP_NOSIZE | SWP_NOZORDER, true);
}

void desktopWindowResized(WindowData& window, int width, int height)
{
    applyPlacement(window, 0, 0, width, height, nullptr, SWP_NOMOVE | SWP_NOZORDER, true);
}

} // namespace detail
} // namespace win
