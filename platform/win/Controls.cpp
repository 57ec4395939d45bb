/*
 * Implements the standard controls as window procedures over one map of per-window state, with the
 * focus, text and dialog helpers around them. A procedure fetches its state with stateOf, acts on
 * the message, and passes what it does not handle to defWindowProc. User actions are reported to
 * the parent as WM_COMMAND. A control's text is not in the map but in the window's title, reached
 * through windowTextMessage. controlView hands out a copy of the state, while clickButton and
 * pickListEntry act on a control as a user would. registerControlClasses must run before such a
 * control is created.
 */
#include "platform/win/Controls.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "platform/win/Drawing.h"
#include "platform/win/TreeView.h"
#include "platform/win/Window.h"
#include "platform/win/detail/WindowSystem.h"

namespace win {
namespace {

// One record serves all kinds of control, each using the fields it needs. Only view is handed out
// by controlView; the rest stays in here.
struct ControlState {
    ControlView view;
    int limit = 0;              // edit text limit, 0 none
    // In a combo box selStart is also the caret at which typing goes on.
    int selStart = 0, selEnd = 0;
    bool ownsImage = false;     // a bitmap static's image loaded from its text
};

// Built on the first call. Entries appear through stateOf and are erased at WM_DESTROY.
std::map<HWND, ControlState>& states()
{
    static std::map<HWND, ControlState> map;
    return map;
}

// Can still hold a window that has been destroyed; getFocus clears it then.
HWND focusWindow = nullptr;

// Makes the entry on a control's first message. A map entry keeps its address while others come
// and go, so the reference holds until this window's own entry is erased.
ControlState& stateOf(HWND window, ControlView::Kind kind)
{
    ControlState& s = states()[window];
    s.view.kind = kind;
    return s;
}

void notifyParent(HWND control, WORD code)
{
    detail::WindowData* w = detail::findWindow(control);
    if (!w || !w->parent)
        return;
    // For a child window the menu field holds its id. Id 1001 with EN_CHANGE gives the wParam
    // 0x030003E9.
    sendMessage(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<int>(reinterpret_cast<std::uintptr_t>(w->menu)), code),
                reinterpret_cast<LPARAM>(control));
}

// Compares only the first length characters; a text shorter than that does not match.
bool equalNoCase(const std::string& a, const std::string& b, std::size_t length)
{
    if (a.size() < length || b.size() < length)
        return false;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (std::size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Search from after start, wrapping; prefix or exact match ignoring case.
LRESULT findString(const std::vector<std::string>& items, WPARAM start, const char* text, bool exact)
{
    if (!text || items.empty())
        return -1;
    const std::string key = text;
    const int count = static_cast<int>(items.size());
    // A start out of range, such as -1, searches from the top. Otherwise the search begins one
    // past it, and the modulo below wraps: with 3 items and start 1 the order is 2, 0, 1, so the
    // start item itself is tried last.
    const int first = (static_cast<int>(start) < 0 || static_cast<int>(start) >= count) ? 0 : static_cast<int>(start) + 1;
    for (int n = 0; n < count; ++n) {
        const int i = (first + n) % count;
        const std::string& item = items[static_cast<std::size_t>(i)];
        // An exact match also needs equal lengths. An empty key as a prefix matches the first item
        // tried.
        if (exact ? (item.size() == key.size() && equalNoCase(item, key, key.size())) : equalNoCase(item, key, key.size()))
            return i;
    }
    return -1;
}

// The message carries no buffer size, so the caller must provide the text's length plus one for
// the zero. The answer leaves the zero out.
LRESULT copyOut(const std::string& text, LPARAM buffer)
{
    if (!buffer)
        return -1;
    std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
    return static_cast<LRESULT>(text.size());
}

// List boxes and combo boxes use different message numbers for the same work; this is the common
// set that listMessage acts on.
enum class ListOp { None, Add, Reset, Count, GetSel, SetSel, GetText, GetTextLen, FindPrefix, FindExact };

// The two families stay apart: a list box sent CB_ADDSTRING gets None, and the message goes on to
// its other handling.
ListOp listOp(UINT message, bool combo)
{
    if (combo) {
        switch (message) {
        case CB_ADDSTRING: return ListOp::Add;
        case CB_RESETCONTENT: return ListOp::Reset;
        case CB_GETCOUNT: return ListOp::Count;
        case CB_GETCURSEL: return ListOp::GetSel;
        case CB_SETCURSEL: return ListOp::SetSel;
        case CB_GETLBTEXT: return ListOp::GetText;
        case CB_GETLBTEXTLEN: return ListOp::GetTextLen;
        case CB_FINDSTRING: return ListOp::FindPrefix;
        case CB_FINDSTRINGEXACT: return ListOp::FindExact;
        default: return ListOp::None;
        }
    }
    switch (message) {
    case LB_ADDSTRING: return ListOp::Add;
    case LB_RESETCONTENT: return ListOp::Reset;
    case LB_GETCOUNT: return ListOp::Count;
    case LB_GETCURSEL: return ListOp::GetSel;
    case LB_SETCURSEL: return ListOp::SetSel;
    case LB_GETTEXT: return ListOp::GetText;
    case LB_GETTEXTLEN: return ListOp::GetTextLen;
    case LB_FINDSTRINGEXACT: return ListOp::FindExact;
    default: return ListOp::None;
    }
}

// List messages shared by list boxes and combo boxes; false when the message is none of them.
bool listMessage(ControlState& s, HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool combo, LRESULT& result)
{
    auto& items = s.view.items;
    const int index = static_cast<int>(wParam);
    // Messages that take an index pass it in wParam, so -1 arrives here as an invalid index.
    const bool valid = index >= 0 && index < static_cast<int>(items.size());
    switch (listOp(message, combo)) {
    case ListOp::Add:
        // Items go to the end in the order they are added, so the answer is the new item's index.
        // A null text adds an empty item.
        items.emplace_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
        result = static_cast<LRESULT>(items.size()) - 1;
        return true;
    case ListOp::Reset:
        // The selection goes with the items, since its index would no longer name one of them. The
        // text of a combo box stays.
        items.clear();
        s.view.selection = -1;
        result = 0;
        return true;
    case ListOp::Count:
        result = static_cast<LRESULT>(items.size());
        return true;
    case ListOp::GetSel:
        result = s.view.selection;
        return true;
    case ListOp::SetSel:
        // An invalid index clears the selection, and the answer is then -1 too.
        s.view.selection = valid ? index : -1;
        // A combo box shows the chosen entry as its own text, or nothing when the selection is
        // cleared. The parent is not notified; pickListEntry does that for a user's choice.
        if (combo)
            detail::windowTextMessage(window, WM_SETTEXT, 0,
                                      reinterpret_cast<LPARAM>(valid ? items[static_cast<std::size_t>(index)].c_str() : ""));
        result = valid ? index : -1;
        return true;
    case ListOp::GetText:
        result = valid ? copyOut(items[static_cast<std::size_t>(index)], lParam) : -1;
        return true;
    case ListOp::GetTextLen:
        result = valid ? static_cast<LRESULT>(items[static_cast<std::size_t>(index)].size()) : -1;
        return true;
    case ListOp::FindPrefix:
        result = findString(items, wParam, reinterpret_cast<const char*>(lParam), false);
        return true;
    case ListOp::FindExact:
        result = findString(items, wParam, reinterpret_cast<const char*>(lParam), true);
        return true;
    default:
        return false;
    }
}

// A click by message and one by mouse both end in clickButton, so they have the same effect.
// BM_SETCHECK sets the mark without telling the parent.
LRESULT buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ControlState& s = stateOf(window, ControlView::Button);
    switch (message) {
    case BM_GETCHECK:
        return s.view.check;
    case BM_SETCHECK:
        s.view.check = static_cast<int>(wParam);
        return 0;
    case BM_CLICK:
        clickButton(window);
        return 0;
    case WM_LBUTTONUP:
        clickButton(window);
        return 0;
    case WM_DESTROY:
        states().erase(window);
        return 0;
    default:
        return defWindowProc(window, message, wParam, lParam);
    }
}

LRESULT editProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ControlState& s = stateOf(window, ControlView::Edit);
    switch (message) {
    case EM_LIMITTEXT:
        // Bounds typing only: a text set by WM_SETTEXT may be longer.
        s.limit = static_cast<int>(wParam);
        return 0;
    case EM_SETSEL:
        s.selStart = static_cast<int>(wParam);
        s.selEnd = static_cast<int>(lParam);
        return 0;
    case EM_GETSEL:
        return MAKELPARAM(s.selStart, s.selEnd);
    case WM_SETFOCUS:
        notifyParent(window, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        notifyParent(window, EN_KILLFOCUS);
        return 0;
    case WM_CHAR: {
        std::string text = windowText(window);
        // Character 8 is backspace and takes off the last character. Other control characters, and
        // typing at the limit, leave the text alone and send no notification.
        if (wParam == 8) {
            if (!text.empty())
                text.pop_back();
        } else if (wParam >= 32 && (s.limit == 0 || static_cast<int>(text.size()) < s.limit)) {
            text.push_back(static_cast<char>(wParam));
        } else {
            return 0;
        }
        // Writes the title directly instead of sending WM_SETTEXT, so a procedure put in front by
        // subclassWindow does not see it as a message.
        detail::windowTextMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        s.selStart = s.selEnd = static_cast<int>(text.size());
        // Comes last, so the parent finds the new text already in place. The state is not touched
        // afterwards, as the parent may destroy the control in its handler.
        notifyParent(window, EN_CHANGE);
        return 0;
    }
    case WM_DESTROY:
        states().erase(window);
        return 0;
    default:
        return defWindowProc(window, message, wParam, lParam);
    }
}

LRESULT staticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ControlState& s = stateOf(window, ControlView::Static);
    switch (message) {
    case WM_CREATE: {
        // A bitmap static shows the bitmap resource its text names.
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (create && (static_cast<DWORD>(create->style) & SS_TYPEMASK) == SS_BITMAP && create->lpszName && create->lpszName[0]) {
            s.view.image = loadBitmap(create->hInstance, create->lpszName);
            // Marks the bitmap as the static's own, to be freed when it is replaced or the window
            // goes.
            s.ownsImage = s.view.image != nullptr;
        }
        return 0;
    }
    case STM_SETIMAGE: {
        if (wParam != IMAGE_BITMAP)
            return 0;
        // An image the static loaded itself is freed; one given by the caller goes back to it.
        const HBITMAP old = s.view.image;
        // Read before the flag is reset below, because it decides both the deletion and the
        // answer.
        const bool owned = s.ownsImage;
        if (owned && old)
            deleteObject(old);
        s.view.image = reinterpret_cast<HBITMAP>(lParam);
        s.ownsImage = false;
        // An owned bitmap has just been deleted, so its handle must not be handed back.
        return owned ? 0 : reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
        return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(s.view.image) : 0;
    case WM_DESTROY:
        // A bitmap set by the caller remains the caller's to delete.
        if (s.ownsImage && s.view.image)
            deleteObject(s.view.image);
        states().erase(window);
        return 0;
    default:
        return defWindowProc(window, message, wParam, lParam);
    }
}

LRESULT listBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ControlState& s = stateOf(window, ControlView::ListBox);
    LRESULT result = 0;
    // List messages come first; what is left is either the end of the window or default handling.
    if (listMessage(s, window, message, wParam, lParam, false, result))
        return result;
    if (message == WM_DESTROY) {
        states().erase(window);
        return 0;
    }
    return defWindowProc(window, message, wParam, lParam);
}

LRESULT comboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ControlState& s = stateOf(window, ControlView::ComboBox);
    LRESULT result = 0;
    if (listMessage(s, window, message, wParam, lParam, true, result))
        return result;
    switch (message) {
    case CB_GETEDITSEL:
        // Either pointer may be null; the same pair is also packed into the answer.
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(s.selStart);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(s.selEnd);
        return MAKELPARAM(s.selStart, s.selEnd);
    case CB_SETEDITSEL:
        // The start is in the low half and the end in the high half. The signed 16-bit cast keeps
        // -1 as -1 instead of 65535.
        s.selStart = static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        s.selEnd = static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam)));
        return 1;
    // Text behind the caret is dropped: with "Anna" and the caret at 2, typing x gives "Anx" and
    // caret 3, while backspace gives "A" and caret 1. A negative caret counts as 0.
    case WM_CHAR: {
        // Typing into the edit part: the text up to the caret, then the character.
        std::string text = windowText(window).substr(0, static_cast<std::size_t>(std::max(0, s.selStart)));
        if (wParam == 8) {
            if (!text.empty())
                text.pop_back();
        } else if (wParam >= 32) {
            text.push_back(static_cast<char>(wParam));
        } else {
            return 0;
        }
        detail::windowTextMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        s.selStart = s.selEnd = static_cast<int>(text.size());
        notifyParent(window, CBN_EDITCHANGE);
        return 0;
    }
    case WM_DESTROY:
        states().erase(window);
        return 0;
    default:
        return defWindowProc(window, message, wParam, lParam);
    }
}

LRESULT scrollBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ControlState& s = stateOf(window, ControlView::ScrollBar);
    ControlView& v = s.view;
    switch (message) {
    case SBM_SETRANGE:
        v.minimum = static_cast<int>(wParam);
        v.maximum = static_cast<int>(lParam);
        // A new range pulls the position inside it. std::clamp needs its low bound not above the
        // high one, so a reversed range such as 10 to 5 pins the position to 10.
        v.position = std::clamp(v.position, v.minimum, std::max(v.minimum, v.maximum));
        return 0;
    case SBM_GETRANGE:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = v.minimum;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = v.maximum;
        return 0;
    case SBM_SETPOS: {
        const int old = v.position;
        // With the range 0 to 100, a request for 150 stores 100; the answer is the position before
        // the change.
        v.position = std::clamp(static_cast<int>(wParam), v.minimum, std::max(v.minimum, v.maximum));
        return old;
    }
    case SBM_GETPOS:
        return v.position;
    case WM_DESTROY:
        states().erase(window);
        return 0;
    default:
        return defWindowProc(window, message, wParam, lParam);
    }
}

} // namespace

namespace detail {

// Reads and writes the title for the text messages without going through a window procedure. Any
// message other than the set and get ones is answered with the text's length.
LRESULT windowTextMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowData* w = findWindow(window);
    if (!w)
        return 0;
    switch (message) {
    case WM_SETTEXT:
        w->title = lParam ? reinterpret_cast<const char*>(lParam) : "";
        return TRUE;
    case WM_GETTEXT: {
        if (!lParam || wParam == 0)
            return 0;
        // One place is kept for the zero: "Hello" into a buffer of 4 copies "Hel" and answers 3.
        const std::size_t n = std::min<std::size_t>(w->title.size(), wParam - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), w->title.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return static_cast<LRESULT>(n);
    }
    default:
        return static_cast<LRESULT>(w->title.size());
    }
}

} // namespace detail

void registerControlClasses()
{
    static bool done = false;
    if (done)
        return;
    // Later calls return at the top, so each class is registered once.
    done = true;
    const std::pair<const char*, WNDPROC> classes[] = {
        {"button", buttonProc},     {"edit", editProc},           {"static", staticProc},
        {"listbox", listBoxProc},   {"combobox", comboBoxProc},   {"scrollbar", scrollBarProc},
    };
    for (const auto& [name, proc] : classes) {
        WNDCLASSA c{};
        c.lpfnWndProc = proc;
        c.lpszClassName = name;
        registerClass(c);
    }
    registerTreeViewClass();
}

HWND setFocus(HWND window)
{
    const HWND old = focusWindow;
    if (window == old)
        return old;
    // An unknown window is refused and the focus stays where it was. Null is allowed and takes the
    // focus away from all windows.
    if (window && !isWindow(window))
        return nullptr;
    // Set before any message goes out, so a handler that calls getFocus sees the new window.
    focusWindow = window;
    if (old && isWindow(old))
        sendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // The handler of WM_KILLFOCUS may have moved the focus again; this window is then no longer
    // the one to be told.
    if (window && focusWindow == window)
        sendMessage(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND getFocus()
{
    if (focusWindow && !isWindow(focusWindow))
        focusWindow = nullptr;
    return focusWindow;
}

// Looks at direct children only and answers the first with this id. Children already being
// destroyed are passed over, so a replacement with the same id is found.
HWND getDlgItem(HWND parent, int id)
{
    detail::WindowData* w = detail::findWindow(parent);
    if (!w)
        return nullptr;
    for (HWND child : w->children) {
        detail::WindowData* c = detail::findWindow(child);
        if (c && !c->destroying && static_cast<int>(reinterpret_cast<std::uintptr_t>(c->menu)) == id)
            return child;
    }
    return nullptr;
}

int getDlgCtrlID(HWND window)
{
    detail::WindowData* w = detail::findWindow(window);
    // An unknown window answers 0, the same as a control whose id is 0.
    return w ? static_cast<int>(reinterpret_cast<std::uintptr_t>(w->menu)) : 0;
}

BOOL setWindowText(HWND window, const char* text)
{
    // Goes through the window's procedure, so a subclass sees the change and can act on it.
    return isWindow(window) ? static_cast<BOOL>(sendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text))) : FALSE;
}

int getWindowText(HWND window, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // Leaves an empty string in the buffer should the procedure write nothing.
    buffer[0] = 0;
    return static_cast<int>(sendMessage(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

// Reads the title itself, so unlike getWindowText it has no length limit and sends no message.
std::string windowText(HWND window)
{
    detail::WindowData* w = detail::findWindow(window);
    return w ? w->title : std::string();
}

HFONT windowFont(HWND window)
{
    detail::WindowData* w = detail::findWindow(window);
    return w ? w->font : nullptr;
}

std::string className(HWND window)
{
    detail::WindowData* w = detail::findWindow(window);
    return w ? w->windowClass->name : std::string();
}

DWORD windowStyle(HWND window)
{
    detail::WindowData* w = detail::findWindow(window);
    if (!w)
        return 0;
    // Adds the visible bit when isWindowVisible reports the window visible; the stored style is
    // not changed.
    return w->style | (isWindowVisible(window) ? WS_VISIBLE : 0);
}

// The list is a copy, so the caller can go through it while children are created or destroyed; a
// handle in it may by then be stale.
std::vector<HWND> childWindows(HWND window)
{
    detail::WindowData* w = detail::findWindow(window);
    return w ? w->children : std::vector<HWND>();
}

WNDPROC subclassWindow(HWND window, WNDPROC procedure)
{
    detail::WindowData* w = detail::findWindow(window);
    if (!w)
        return nullptr;
    // Before the first replacement the window has no procedure of its own, and the class's is
    // answered. The caller keeps the result to pass messages on to it.
    const WNDPROC old = w->procedure ? w->procedure : w->windowClass->record.lpfnWndProc;
    w->procedure = procedure;
    return old;
}

ControlView controlView(HWND control)
{
    // Uses find, not stateOf, so asking about a window that is no control leaves no entry behind.
    auto it = states().find(control);
    return it == states().end() ? ControlView() : it->second.view;
}

void clickButton(HWND button)
{
    detail::WindowData* w = detail::findWindow(button);
    if (!w)
        return;
    ControlState& s = stateOf(button, ControlView::Button);
    const DWORD type = w->style & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX) {
        // The check changes before the parent is told, so its handler reads the new state.
        s.view.check = s.view.check ? 0 : 1;
    } else if (type == BS_AUTORADIOBUTTON) {
        s.view.check = 1;
    }
    notifyParent(button, BN_CLICKED);
}

// Does what a user's choice does: first the selection, through the control's procedure, then the
// notification that CB_SETCURSEL and LB_SETCURSEL do not send themselves. A window without control
// state is ignored.
void pickListEntry(HWND control, int index)
{
    auto it = states().find(control);
    if (it == states().end())
        return;
    const bool combo = it->second.view.kind == ControlView::ComboBox;
    sendMessage(control, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    notifyParent(control, combo ? CBN_SELCHANGE : LBN_SELCHANGE);
}

} // namespace win
