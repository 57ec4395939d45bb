/*
 * Asks a yes/no question, optionally with a value to edit. The constructor does the whole job: it
 * binds the control, runs the dialog and keeps what run returns, so the result is there once the
 * object exists. Meanwhile handleMessage fills in the texts and handleCommand ends the dialog.
 */
#include "render/MessageDialog.h"

#include "core/window/ControlBindings.h"
#include "platform/win/Controls.h"

MessageDialog::MessageDialog(const char* title, const char* message, std::int32_t* variable, int a, int b, int kind)
    : title_(title ? title : ""), message_(message ? message : "")
{
    // Binding has to come before run, which shows the dialog. A null variable or another kind
    // leaves the value control unbound.
    if (variable) {
        if (kind == 0)
            bindInt(host, ValueId, variable, a, b);
        else if (kind == 1)
            bindHex(host, ValueId, variable, a, b);
        else if (kind == 2)
            bindCheckBit(host, ValueId, variable, a);
    }
    result_ = run(nullptr, win::MAKEINTRESOURCEA(TemplateId), nullptr, nullptr, KRVDialogCentred);
}

MessageDialog::~MessageDialog()
{
    // Bindings are released here only when the dialog is closed and the host still holds some.
    if (!open && host.bindings >= 0)
        releaseBindings(host);
}

int MessageDialog::handleMessage(win::HWND hwnd, win::UINT message, win::WPARAM, win::LPARAM)
{
    if (message == win::WM_INITDIALOG) {
        win::setWindowText(hwnd, title_.c_str());
        if (win::HWND text = win::getDlgItem(hwnd, TextId))
            win::setWindowText(text, message_.c_str());
    }
    return 0;
}

// Returns 0 for commands other than the two buttons, 1 once it has ended the dialog.
int MessageDialog::handleCommand(win::HWND hwnd, int commandId, int, win::LPARAM)
{
    if (commandId != win::IDOK && commandId != win::IDCANCEL)
        return 0;
    endDialog(hwnd, commandId == win::IDOK ? 1 : 0, 1);
    return 1;
}

win::DialogTemplate messageTemplate()
{
    win::DialogTemplate t;
    t.cx = 200;
    t.cy = 80;
    t.items = {
        {"static", "", MessageDialog::TextId, win::WS_VISIBLE, 5, 5, 190, 30},
        {"edit", "", MessageDialog::ValueId, win::WS_VISIBLE, 5, 40, 80, 12},
        {"button", "Yes", win::IDOK, win::WS_VISIBLE | win::BS_PUSHBUTTON, 40, 60, 50, 14},
        {"button", "No", win::IDCANCEL, win::WS_VISIBLE | win::BS_PUSHBUTTON, 110, 60, 50, 14},
    };
    return t;
}
