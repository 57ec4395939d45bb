/*
 * Runs dialog templates and routes their messages to an object. run stores the options, makes the
 * object current with creationPending set and calls the dialog manager; the first message to reach
 * dialogProc ties the new window to that object, and later ones find it by handle. route offers
 * each message to dispatchMessage first and does its own work only when that returns 0. endDialog
 * closes the dialog, undoes the registration and releases the bindings. The pending creation and
 * the handle cache are shared by all dialogs, so only one creation can be pending at a time.
 */
#include "core/window/KRVDialog.h"

#include <algorithm>

#include "core/window/ControlBindings.h"
#include "core/window/Framework.h"
#include "core/window/KRVWindow.h"
#include "core/window/WindowTables.h"
#include "platform/win/Controls.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Window.h"

namespace {

KRVDialog* current = nullptr;
bool creationPending = false;
// The last dialog served, so a run of messages to one window skips the table lookup. Both must be
// cleared when that dialog ends or its object dies.
win::HWND cachedHandle = nullptr;
KRVDialog* cachedObject = nullptr;

void removeModeless(win::HWND window)
{
    auto& list = modelessDialogs;
    auto* end = list.dialogs + list.count;
    // std::remove closes the gap and keeps the order. Removing the second of three leaves the
    // first and third, then a null, with count 2.
    auto* it = std::remove(list.dialogs, end, window);
    for (auto* p = it; p < end; ++p)
        *p = nullptr;
    list.count = static_cast<std::int32_t>(it - list.dialogs);
}

} // namespace

KRVDialog::KRVDialog() = default;

KRVDialog::~KRVDialog()
{
    // close only asks: a command handler may answer IDCANCEL with nonzero and keep the dialog
    // open. endDialog then ends it regardless, before the object is gone.
    close();
    if (open && host.window)
        endDialog(host.window, win::IDCANCEL, 1);
    if (current == this) {
        current = nullptr;
        creationPending = false;
    }
    if (cachedObject == this) {
        cachedObject = nullptr;
        cachedHandle = nullptr;
    }
    releaseBindings(host);
}

// 0: not handled, so the dialog manager does its default processing, all a plain dialog needs.
int KRVDialog::handleMessage(win::HWND, win::UINT, win::WPARAM, win::LPARAM) { return 0; }

// 0: not handled, as handleMessage; a dialog that answers commands overrides it.
int KRVDialog::handleCommand(win::HWND, int, int, win::LPARAM) { return 0; }

KRVDialog* KRVDialog::currentDialog() { return current; }

std::intptr_t KRVDialog::run(KRVWindow* parentWindow, const char* templateName, MessageHandler onMessage,
                             CommandHandler onCommand, int runFlags)
{
    if (open)
        return 0;
    parent = parentWindow;
    // Without a parent, an ownerWindow set earlier stays in use.
    if (parentWindow)
        ownerWindow = parentWindow->getWindow();
    flags = runFlags < 0 ? KRVDialogCentred : static_cast<std::uint32_t>(runFlags);
    messageHandler = onMessage;
    commandHandler = onCommand;
    // Giving just one of the two functions already turns the virtual operations off; messages of
    // the other kind then count as not handled.
    useVirtualHandlers = !onMessage && !onCommand ? 1 : 0;
    current = this;
    creationPending = true;
    // Set before the window is made, because a modal call returns only after the dialog has ended
    // and endDialog ignores a dialog that is not open.
    open = 1;
    std::intptr_t result;
    if (flags & KRVDialogModeless)
        result = reinterpret_cast<std::intptr_t>(
            win::createDialogParam(frameworkInstance, templateName, ownerWindow, dialogProc, 0));
    else
        result = win::dialogBoxParam(frameworkInstance, templateName, ownerWindow, dialogProc, 0);
    // A dialog that never came up is not left open.
    if (creationPending && current == this) {
        // dialogProc clears creationPending on its first message, so finding it still set means no
        // window was ever tied to this object.
        creationPending = false;
        open = 0;
    }
    return result;
}

void KRVDialog::setPosition(int atX, int atY)
{
    x = atX;
    y = atY;
}

void KRVDialog::close()
{
    if (!open)
        return;
    win::sendMessage(host.window, win::WM_COMMAND, win::MAKEWPARAM(win::IDCANCEL, 0), 0);
    host.clearControls();
}

void KRVDialog::focusItem(int id)
{
    if (win::HWND item = win::getDlgItem(host.window, id))
        win::setFocus(item);
}

void KRVDialog::setItemText(int id, const char* text)
{
    if (win::HWND item = win::getDlgItem(host.window, id))
        win::setWindowText(item, text);
}

void KRVDialog::endDialog(win::HWND dialog, std::intptr_t result, int destroyWindow)
{
    KRVDialog* d = findDialogObject(dialog);
    if (!d)
        d = current;
    if (!d || !d->open)
        return;
    d->open = 0;
    // The table entry and the cache go before the window is destroyed, so that the WM_DESTROY this
    // causes is not routed to the object again.
    unregisterDialog(dialog);
    if (cachedHandle == dialog) {
        cachedHandle = nullptr;
        cachedObject = nullptr;
    }
    releaseBindings(d->host);
    if (d->flags & KRVDialogModeless) {
        removeModeless(dialog);
        if (destroyWindow)
            win::destroyWindow(dialog);
    } else {
        win::endDialog(dialog, result);
    }
    if (d->host.window == dialog)
        d->host.window = nullptr;
}

std::intptr_t KRVDialog::dialogProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    KRVDialog* object = nullptr;
    if (creationPending && current) {
        // The first message is used, not WM_INITDIALOG, since others such as WM_SETFONT can come
        // earlier. The dialog manager has not returned the handle yet, so host.window is filled
        // here.
        object = current;
        creationPending = false;
        object->host.window = hwnd;
        registerDialog(hwnd, object);
        // With the list full the dialog still runs but is not entered in modelessDialogs.
        if ((object->flags & KRVDialogModeless) && modelessDialogs.count < ModelessDialogList::Capacity)
            modelessDialogs.dialogs[modelessDialogs.count++] = hwnd;
    } else if (hwnd && hwnd == cachedHandle) {
        object = cachedObject;
    } else {
        object = findDialogObject(hwnd);
    }
    if (!object)
        return 1;
    cachedHandle = hwnd;
    cachedObject = object;
    return object->route(hwnd, message, wParam, lParam);
}

int KRVDialog::dispatchMessage(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    if (useVirtualHandlers)
        return handleMessage(hwnd, message, wParam, lParam);
    return messageHandler ? messageHandler(this, hwnd, message, wParam, lParam) : 0;
}

int KRVDialog::dispatchCommand(win::HWND hwnd, int commandId, int notifyCode, win::LPARAM lParam)
{
    if (useVirtualHandlers)
        return handleCommand(hwnd, commandId, notifyCode, lParam);
    return commandHandler ? commandHandler(this, hwnd, commandId, notifyCode, lParam) : 0;
}

std::intptr_t KRVDialog::route(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    host.messageResult = 0;
    // A handler that claims WM_INITDIALOG also skips the placing and loading below. One that
    // leaves messageResult at 0 still gets the dialog manager's default processing.
    if (dispatchMessage(hwnd, message, wParam, lParam))
        return host.messageResult;
    switch (message) {
    case win::WM_INITDIALOG:
        // x alone decides whether a position is set, so setPosition must be called before run.
        if (x != KRVDialogNoPosition)
            KRVWindow::placeWindowAt(hwnd, ownerWindow, x, y);
        else if (flags & KRVDialogCentred)
            KRVWindow::centreWindowOver(hwnd, ownerWindow);
        loadAllControls(hwnd, 1, host.bindings);
        return 1;
    case win::WM_ACTIVATE:
        if (win::LOWORD(wParam) == win::WA_ACTIVE || win::LOWORD(wParam) == win::WA_CLICKACTIVE)
            loadAllControls(hwnd, 0, host.bindings);
        break;
    case win::WM_DESTROY:
        // Reached when the window is destroyed from outside while still open; the 0 keeps
        // endDialog from destroying it again.
        endDialog(hwnd, win::LOWORD(wParam), 0);
        return 1;
    case win::WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const win::DRAWITEMSTRUCT*>(lParam);
        return item ? drawBoundButton(host.bindings, static_cast<int>(item->CtlID), item) : 0;
    }
    case win::WM_COMMAND: {
        const int id = win::LOWORD(wParam);
        const int code = win::HIWORD(wParam);
        if (id == win::IDOK || id == win::IDCANCEL) {
            // Enter can press OK while an edit field has the focus. Moving the focus makes that
            // field send its focus-loss command, which passes through applyChainEvent before the
            // dialog ends.
            if (id == win::IDOK)
                if (win::HWND ok = win::getDlgItem(hwnd, win::IDOK))
                    win::setFocus(ok);
            // A nonzero answer keeps the dialog open. Otherwise the button id becomes the modal
            // result, so OK makes run return 1 and Cancel 2.
            if (!dispatchCommand(hwnd, id, code, lParam))
                endDialog(hwnd, id, 1);
            return 1;
        }
        applyChainEvent(host.bindings, id, reinterpret_cast<win::HWND>(lParam), code, hwnd, 1);
        dispatchCommand(hwnd, id, code, lParam);
        break;
    }
    default:
        break;
    }
    return host.messageResult;
}
