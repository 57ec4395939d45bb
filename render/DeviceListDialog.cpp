/*
 * Lets the user pick one device text from a modal list and answers its index, or its text through
 * chooseRenderingDevice. The constructor copies the texts and binds them with selection_ to the
 * list box, showDeviceDialog runs the template, and handleCommand ends the dialog with selection_
 * as its result. The list's font is made as the dialog initialises and is deleted on close, at the
 * next showing or in the destructor.
 */
#include "render/DeviceListDialog.h"

#include "core/CrashBox.h"
#include "core/window/ControlBindings.h"
#include "core/window/Framework.h"
#include "platform/gfx/DirectDraw.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Controls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "render/DirectDrawRasterizer.h"

#include <list>

DeviceListDialog::DeviceListDialog(const char* title, const char* const* entries, int count, int selection)
    : title_(title ? std::string(title).substr(0, 255) : std::string()), selection_(selection)
{
    // A null entry becomes an empty text instead of being left out, so list positions stay equal
    // to the caller's indexes.
    for (int i = 0; entries && i < count; ++i)
        entries_.emplace_back(entries[i] ? entries[i] : "");
    // The pointers are taken only once entries_ is full: a growing vector moves its strings, and a
    // short string holds its characters inside itself, so earlier pointers would dangle.
    for (const std::string& entry : entries_)
        texts_.push_back(entry.c_str());
    ownerWindow = mainWindow;
    bind();
}

DeviceListDialog::~DeviceListDialog()
{
    // A dialog that was never shown still holds the bindings made in the constructor.
    if (!open && host.bindings >= 0)
        releaseBindings(host);
    deleteFont();
}

void DeviceListDialog::deleteFont()
{
    if (font_)
        win::deleteObject(font_);
    font_ = nullptr;
}

void DeviceListDialog::bind()
{
    bindListIndex(host, ListId, &selection_, texts_.data(), int(texts_.size()));
}

std::intptr_t DeviceListDialog::showDeviceDialog()
{
    // Ending a dialog releases its bindings; a second showing binds again.
    if (host.bindings < 0)
        bind();
    return run(nullptr, win::MAKEINTRESOURCEA(TemplateId), nullptr, nullptr, KRVDialogCentred);
}

int DeviceListDialog::handleMessage(win::HWND hwnd, win::UINT message, win::WPARAM, win::LPARAM)
{
    if (message == win::WM_INITDIALOG) {
        win::setWindowText(hwnd, title_.c_str());
        // A dialog shown again still holds the font of its last showing when it ended without
        // WM_CLOSE.
        deleteFont();
        font_ = win::createFont(8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Courier");
        win::sendMessage(win::getDlgItem(hwnd, ListId), win::WM_SETFONT, reinterpret_cast<win::WPARAM>(font_), 0);
    } else if (message == win::WM_CLOSE) {
        deleteFont();
    }
    return 0;
}

int DeviceListDialog::handleCommand(win::HWND hwnd, int commandId, int notifyCode, win::LPARAM)
{
    // OK and a double-click on the list keep selection_ as it stands. Other commands, such as a
    // single click in the list, answer 0 and leave the dialog open.
    if (commandId == win::IDCANCEL)
        selection_ = -1;
    else if (commandId != win::IDOK && !(commandId == ListId && notifyCode == win::LBN_DBLCLK))
        return 0;
    endDialog(hwnd, selection_, 1);
    return 1;
}

win::DialogTemplate deviceListTemplate()
{
    win::DialogTemplate t;
    t.title = "Choose the Rendering Device";
    t.cx = 200;
    t.cy = 110;
    t.items = {
        {"listbox", "", DeviceListDialog::ListId, win::WS_VISIBLE | win::LBS_NOTIFY, 5, 5, 190, 80},
        {"button", "OK", win::IDOK, win::WS_VISIBLE | win::BS_PUSHBUTTON, 40, 90, 50, 14},
        {"button", "Cancel", win::IDCANCEL, win::WS_VISIBLE | win::BS_PUSHBUTTON, 110, 90, 50, 14},
    };
    return t;
}

void registerDeviceListTemplate()
{
    win::registerDialogTemplate(nullptr, win::MAKEINTRESOURCEA(DeviceListDialog::TemplateId), deviceListTemplate());
}

std::string chooseRenderingDevice()
{
    std::list<std::string> names;
    // The callback puts each driver at the head, so drivers enumerated as A, B, C are listed as C,
    // B, A, and a cancelled dialog yields C.
    if (gfx::failed(gfx::directDrawEnumerateEx(addDriverToList, &names, 7)) || names.empty())
        return {};
    // These pointers refer to the strings in names, which must stay unchanged until the result has
    // been copied out.
    std::vector<const char*> texts;
    for (const std::string& name : names)
        texts.push_back(name.c_str());
    DeviceListDialog dialog("Choose the Rendering Device", texts.data(), int(texts.size()), 0);
    std::intptr_t chosen = dialog.showDeviceDialog();
    logMessage("Choose the Rendering Device: %d\n", static_cast<int>(chosen));
    if (chosen < 0 || chosen >= std::intptr_t(texts.size()))
        chosen = 0;
    return texts[std::size_t(chosen)];
}
