#pragma once
// A framework dialog: runs a dialog template modally or modelessly, routes its messages to handler
// functions or virtual operations, and loads and stores its bound controls (ControlBindings.h).

#include <cstdint>

#include "core/window/KRVControlHost.h"
#include "platform/win/ControlTypes.h"

class KRVWindow;

// Option bits of KRVDialog::flags.
constexpr std::uint32_t KRVDialogCentred = 0x01;   // centred over the owner unless a position is set
constexpr std::uint32_t KRVDialogModeless = 0x02;

constexpr std::int32_t KRVDialogNoPosition = 0x7FFF;

class KRVDialog {
public:
    // Nonzero when handled (then host.messageResult is the answer).
    using MessageHandler = int (*)(KRVDialog* dialog, win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                                   win::LPARAM lParam);
    using CommandHandler = int (*)(KRVDialog* dialog, win::HWND hwnd, int commandId, int notifyCode, win::LPARAM lParam);

    KRVDialog();
    KRVDialog(const KRVDialog&) = delete;
    KRVDialog& operator=(const KRVDialog&) = delete;

    virtual int handleMessage(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    virtual int handleCommand(win::HWND hwnd, int commandId, int notifyCode, win::LPARAM lParam);
    virtual ~KRVDialog();

    // Runs the template (a name or MAKEINTRESOURCEA id). Modeless: the dialog window; modal: the
    // result it ended with (-1 when the template is missing). 0 at once while open. A negative
    // flags value means KRVDialogCentred.
    std::intptr_t run(KRVWindow* parent, const char* templateName, MessageHandler messageHandler,
                      CommandHandler commandHandler, int flags);
    void setPosition(int atX, int atY);
    // Cancels an open dialog.
    void close();
    void focusItem(int id);
    void setItemText(int id, const char* text);

    // Ends the dialog of that window (the current dialog when the window has none): a modeless one
    // is destroyed when asked, a modal one ends with result. The dialog's bindings are released.
    static void endDialog(win::HWND dialog, std::intptr_t result, int destroyWindow);
    // The dialog procedure of every framework dialog.
    static std::intptr_t dialogProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    static KRVDialog* currentDialog();

    KRVControlHost host;
    std::int32_t open = 0;
    std::uint32_t flags = 0;
    std::int32_t useVirtualHandlers = 0;
    win::HWND ownerWindow = nullptr;
    KRVWindow* parent = nullptr;
    MessageHandler messageHandler = nullptr;
    CommandHandler commandHandler = nullptr;
    std::int32_t x = KRVDialogNoPosition;
    std::int32_t y = 0;

private:
    std::intptr_t route(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    int dispatchMessage(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    int dispatchCommand(win::HWND hwnd, int commandId, int notifyCode, win::LPARAM lParam);
};
