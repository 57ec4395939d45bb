/*
 * Builds windows from stored templates and routes their messages to a caller's procedure, either
 * modelessly or inside a message loop of its own. Creation looks up the template, makes the window
 * hidden, records its state, adds the controls and sends WM_INITDIALOG before anything is shown.
 * The window procedure, the modal loop and endDialog share one map from window to state: endDialog
 * only marks an entry there, and the loop acts on the mark. For modeless dialogs the caller's own
 * loop passes each message to isDialogMessage, which adds the keyboard handling.
 */
#include "platform/win/Dialogs.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/win/Controls.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace win {
namespace {

constexpr const char* dialogClassName = "#32770";

// One entry per live dialog. ended and result are how endDialog talks to the loop in
// dialogBoxParam; modal decides who removes the entry, that loop or forget.
struct DialogState {
    DLGPROC proc = nullptr;
    bool modal = false;
    bool ended = false;
    std::intptr_t result = 0;
};

std::map<std::string, DialogTemplate>& templates()
{
    static std::map<std::string, DialogTemplate> map;
    return map;
}

std::map<HWND, DialogState>& dialogs()
{
    static std::map<HWND, DialogState> map;
    return map;
}

std::string templateKey(const char* name)
{
    // An integer identifier becomes text, so 101 is stored as "#101" and the string name "#101"
    // finds the same template.
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
    return name ? name : "";
}

// A destroyed modeless dialog is forgotten; a modal one ends its loop (which forgets it).
void forget(HWND window)
{
    auto d = dialogs().find(window);
    if (d == dialogs().end())
        return;
    if (d->second.modal)
        d->second.ended = true;
    else
        dialogs().erase(d);
}

// The dialog procedure is asked first and a nonzero answer is final; on 0 the message falls
// through to the defaults below.
LRESULT dialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto it = dialogs().find(window);
    if (it != dialogs().end() && it->second.proc) {
        const std::intptr_t answer = it->second.proc(window, message, wParam, lParam);
        // The state goes only after the procedure has seen WM_DESTROY, and before the early
        // return, which would otherwise skip it. When the answer is 0, the second forget below has
        // nothing new to do.
        if (message == WM_DESTROY)
            forget(window);
        if (answer)
            return answer;
    }
    if (message == WM_CLOSE) {
        sendMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        return 0;
    }
    if (message == WM_DESTROY)
        forget(window);
    return defWindowProc(window, message, wParam, lParam);
}

void registerDialogClass()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    registerControlClasses();
    WNDCLASSA c{};
    c.lpfnWndProc = dialogWindowProc;
    c.lpszClassName = dialogClassName;
    registerClass(c);
}

} // namespace

void registerDialogTemplate(HINSTANCE, const char* name, DialogTemplate dialogTemplate)
{
    templates()[templateKey(name)] = std::move(dialogTemplate);
}

void unregisterDialogTemplate(HINSTANCE, const char* name) { templates().erase(templateKey(name)); }

bool isDialog(HWND window) { return isWindow(window) && className(window) == dialogClassName; }

HWND createDialogParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc, LPARAM param)
{
    auto t = templates().find(templateKey(templateName));
    if (t == templates().end())
        return nullptr;
    registerDialogClass();
    const DialogTemplate& d = t->second;
    // WS_VISIBLE is held back so that the window appears only after WM_INITDIALOG has run.
    // Template units are doubled: a cx of 100 gives 200 pixels.
    const HWND dialog = createWindowEx(0, dialogClassName, d.title.c_str(), d.style & ~WS_VISIBLE, d.x * 2, d.y * 2,
                                       d.cx * 2, d.cy * 2, owner, nullptr, instance, nullptr);
    if (!dialog)
        return nullptr;
    // Messages sent while the window was being created found no entry and took the default path;
    // from here on they reach proc, including what the new controls send.
    dialogs()[dialog].proc = proc;
    HWND first = nullptr;
    for (const DialogItemTemplate& item : d.items) {
        // The identifier travels in the menu argument cut to 16 bits, so -1 becomes 65535.
        const HWND control = createWindowEx(0, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD,
                                            item.x * 2, item.y * 2, item.cx * 2, item.cy * 2, dialog,
                                            reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(item.id & 0xFFFF)),
                                            instance, nullptr);
        if (control && !first && className(control) != "static")
            first = control;
    }
    const LRESULT focus = sendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    // The procedure may have destroyed the dialog while handling WM_INITDIALOG.
    if (!isWindow(dialog))
        return nullptr;
    if (focus && first)
        setFocus(first);
    if (d.style & WS_VISIBLE)
        showWindow(dialog, SW_SHOW);
    return dialog;
}

std::intptr_t dialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc, LPARAM param)
{
    const HWND dialog = createDialogParam(instance, templateName, owner, proc, param);
    if (!dialog)
        return -1;
    auto it = dialogs().find(dialog);
    if (it == dialogs().end())
        return -1;
    // Set only after creation, so an endDialog during WM_INITDIALOG has already marked the entry
    // and the loop ends on its first pass.
    it->second.modal = true;
    showWindow(dialog, SW_SHOW);
    std::intptr_t result = 0;
    for (;;) {
        // Looked up afresh each pass, since a dispatched message can run code that changes the
        // map. If the window is destroyed without endDialog, forget sets ended and the result
        // stays 0.
        it = dialogs().find(dialog);
        if (it == dialogs().end())
            break;
        if (it->second.ended) {
            result = it->second.result;
            break;
        }
        MSG message{};
        // The peek leaves the message in the queue for getMessage; it only tells whether the owner
        // should hear of the idle moment.
        if (owner && !peekMessage(&message, nullptr, 0, 0, PM_NOREMOVE))
            sendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dialog));
        if (!getMessage(&message, nullptr, 0, 0)) {
            postQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        translateMessage(&message);
        dispatchMessage(&message);
    }
    if (isWindow(dialog))
        destroyWindow(dialog);
    // Erased after destroyWindow, so that the procedure still gets its WM_DESTROY; for a modal
    // dialog forget leaves the entry in place.
    dialogs().erase(dialog);
    return result;
}

// Does not destroy the window or stop the loop at once: the modal loop sees the mark when the
// current message has been dispatched. FALSE for a window without dialog state.
BOOL endDialog(HWND dialog, std::intptr_t result)
{
    auto it = dialogs().find(dialog);
    if (it == dialogs().end())
        return FALSE;
    it->second.ended = true;
    it->second.result = result;
    if (!it->second.modal)
        showWindow(dialog, SW_HIDE);
    return TRUE;
}

namespace {

bool belongsTo(HWND dialog, HWND window)
{
    for (HWND w = window; w; w = getParent(w))
        if (w == dialog)
            return true;
    return false;
}

void moveFocus(HWND dialog, bool back)
{
    std::vector<HWND> stops;
    for (HWND child : childWindows(dialog))
        if ((windowStyle(child) & WS_VISIBLE) && className(child) != "static")
            stops.push_back(child);
    if (stops.empty())
        return;
    // Children come top of the z-order first: the first made is last.
    std::reverse(stops.begin(), stops.end());
    const auto at = std::find(stops.begin(), stops.end(), getFocus());
    std::size_t next = 0;
    // The order wraps at both ends. With three stops and the focus on the first, going back gives
    // (0 + 3 - 1) % 3 = 2, the last. If the focus is on none of them, Tab starts at the first and
    // Shift+Tab at the last.
    if (at != stops.end()) {
        const std::size_t i = static_cast<std::size_t>(at - stops.begin());
        next = back ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size();
    } else if (back) {
        next = stops.size() - 1;
    }
    setFocus(stops[next]);
}

} // namespace

BOOL isDialogMessage(HWND dialog, MSG* message)
{
    if (!message || !isDialog(dialog) || !belongsTo(dialog, message->hwnd))
        return FALSE;
    const auto key = static_cast<int>(message->wParam);
    if (message->message == WM_KEYDOWN && (key == VK_RETURN || key == VK_ESCAPE)) {
        const int id = key == VK_RETURN ? IDOK : IDCANCEL;
        // The command goes out even if the dialog has no control with that identifier; lParam is
        // then null.
        sendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(getDlgItem(dialog, id)));
        return TRUE;
    }
    if (message->message == WM_KEYDOWN && key == VK_TAB) {
        moveFocus(dialog, (getKeyState(VK_SHIFT) & 0x8000) != 0);
        return TRUE;
    }
    // The characters belonging to the keys handled above are swallowed, so that they do not reach
    // the focused control as text.
    if (message->message == WM_CHAR && (key == '\r' || key == 27 || key == '\t'))
        return TRUE;
    translateMessage(message);
    dispatchMessage(message);
    return TRUE;
}

} // namespace win
