/*
 * Shows a modeless text window whose Cancel button raises a flag that the caller polls or reads
 * later. create stores the flag pointer before the window exists, and handleCommand passes the
 * button to cancel, which code may also call directly.
 */
#include "render/WaitDialog.h"

#include "platform/win/Controls.h"
#include "platform/win/Dialogs.h"

namespace waitdialog {

constexpr const char* templateName = "WaitDialog";

// 352 x 274 pixels; dialog units are two pixels.
win::DialogTemplate waitTemplate()
{
    win::DialogTemplate t;
    t.title = "Waiting for...";
    t.cx = 352 / 2;
    t.cy = 274 / 2;
    // The button carries IDCANCEL, the id handleCommand looks for; the static starts empty and
    // create fills it through TextId.
    t.items = {
        {"button", "Cancel", win::IDCANCEL, win::WS_VISIBLE | win::BS_PUSHBUTTON, 62, 101, 50, 14},
        {"static", "", WaitDialog::TextId, win::WS_VISIBLE, 7, 8, 135, 32},
    };
    return t;
}

} // namespace waitdialog

bool WaitDialog::create(bool* cancelFlag, const char* text)
{
    // cancel writes through this pointer, so the bool must outlive the window; null means no flag.
    cancelFlag_ = cancelFlag;
    win::registerDialogTemplate(nullptr, waitdialog::templateName, waitdialog::waitTemplate());
    const auto window = reinterpret_cast<win::HWND>(run(nullptr, waitdialog::templateName, nullptr, nullptr, KRVDialogModeless));
    if (!window)
        return false;
    if (win::HWND item = win::getDlgItem(window, TextId))
        win::setWindowText(item, text ? text : "");
    return true;
}

void WaitDialog::cancel()
{
    if (cancelFlag_)
        *cancelFlag_ = true;
    // The flag is already set here. Without an open window a call only sets the flag, so repeating
    // it is harmless.
    if (open && host.window)
        endDialog(host.window, win::IDCANCEL, 1);
}

int WaitDialog::handleCommand(win::HWND, int commandId, int, win::LPARAM)
{
    if (commandId != win::IDCANCEL)
        return 0;
    cancel();
    return 1;
}
