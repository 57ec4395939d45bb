/*
 * Turns the enumerator's flat device list into drivers that hold devices that hold mode texts, and
 * lets the user pick one path through them. The dialog keeps two choices: editing_ follows the
 * lists, and chosen_ changes only on OK. A selection goes from handleCommand, often through
 * selectDevice, into editing_, and fill then rebuilds the lists from it. A choice is a set of
 * positions in drivers_, so it has meaning only with the list it was made for.
 */
#include "render/D3DDriverDialog.h"

#include "platform/win/Controls.h"
#include "platform/win/Window.h"
#include "render/DeviceEnumerator.h"

#include <cstdio>

namespace d3ddriverdialog {

constexpr const char* templateName = "D3DDriverDialog";

void fillCombo(win::HWND combo, const std::vector<std::string>& texts, int selected)
{
    if (!combo)
        return;
    win::sendMessage(combo, win::CB_RESETCONTENT, 0, 0);
    for (const std::string& text : texts)
        win::sendMessage(combo, win::CB_ADDSTRING, 0, win::LPARAM(text.c_str()));
    // A selected index outside the list, such as -1, leaves the box with nothing selected.
    win::sendMessage(combo, win::CB_SETCURSEL, win::WPARAM(selected), 0);
}

} // namespace d3ddriverdialog

// Groups by the driver GUID's text, in order of first appearance: devices of drivers A, B, A give
// A with two devices and B with one.
std::vector<DriverChoiceDriver> driverChoices(const DeviceEnumerator& devices)
{
    std::vector<DriverChoiceDriver> drivers;
    std::vector<std::string> keys;
    for (int i = 0; i < devices.getDeviceCount(); ++i) {
        const DeviceEnumerator::DisplayDevice* d = devices.getDevice(i);
        std::size_t at = 0;
        while (at < keys.size() && keys[at] != d->driverGuidText)
            ++at;
        // keys and drivers grow together, so "at" is a valid index into both, for a new driver as
        // well.
        if (at == keys.size()) {
            keys.push_back(d->driverGuidText);
            drivers.push_back({d->driver.description, d->driver.primary, {}});
        }
        DriverChoiceDevice device;
        device.name = d->name;
        for (const auto& m : d->modes) {
            char text[64];
            std::snprintf(text, sizeof text, "%d x %d x %d", m.width, m.height, m.bitsPerPixel);
            device.modes.emplace_back(text);
        }
        drivers[at].devices.push_back(std::move(device));
    }
    return drivers;
}

D3DDriverDialog::D3DDriverDialog(std::vector<DriverChoiceDriver> drivers, DriverChoice current)
    : drivers_(std::move(drivers)), chosen_(current), editing_(current)
{
}

// The indexes are checked before use, so any choice may be passed in.
bool D3DDriverDialog::windowAllowed(const DriverChoice& c) const
{
    if (c.driver < 0 || c.driver >= int(drivers_.size()))
        return false;
    const DriverChoiceDriver& driver = drivers_[std::size_t(c.driver)];
    return driver.rendersToWindow && c.device >= 0 && c.device < int(driver.devices.size()) &&
           driver.devices[std::size_t(c.device)].allowsWindow;
}

std::intptr_t D3DDriverDialog::show()
{
    win::registerDialogTemplate(nullptr, d3ddriverdialog::templateName, driverDialogTemplate());
    // Starting again from the stored choice drops edits left by an earlier Cancel.
    editing_ = chosen_;
    return run(nullptr, d3ddriverdialog::templateName, nullptr, nullptr, KRVDialogCentred);
}

// The driver index must be valid. A device index out of range, as with a driver that has no
// devices, keeps the previous mode and windowed flag.
void D3DDriverDialog::selectDevice(int driver, int device)
{
    editing_.driver = driver;
    editing_.device = device;
    const auto& devices = drivers_[std::size_t(driver)].devices;
    if (device >= 0 && device < int(devices.size())) {
        editing_.mode = devices[std::size_t(device)].mode;
        // windowAllowed reads the driver and device from editing_, so both must be set before
        // this.
        editing_.windowed = devices[std::size_t(device)].windowed && windowAllowed(editing_);
    }
}

void D3DDriverDialog::fill(win::HWND hwnd)
{
    std::vector<std::string> names;
    for (const DriverChoiceDriver& d : drivers_)
        names.push_back(d.name);
    d3ddriverdialog::fillCombo(win::getDlgItem(hwnd, DriverId), names, editing_.driver);
    names.clear();
    std::vector<std::string> modes;
    if (editing_.driver >= 0 && editing_.driver < int(drivers_.size())) {
        const auto& devices = drivers_[std::size_t(editing_.driver)].devices;
        for (const DriverChoiceDevice& d : devices)
            names.push_back(d.name);
        if (editing_.device >= 0 && editing_.device < int(devices.size()))
            modes = devices[std::size_t(editing_.device)].modes;
    }
    d3ddriverdialog::fillCombo(win::getDlgItem(hwnd, DeviceId), names, editing_.device);
    const bool window = windowAllowed(editing_);
    if (window)
        modes.insert(modes.begin(), "Windowed mode");
    // The windowed entry takes row 0 and moves the modes down by one: mode 2 sits at row 3 with it
    // and at row 2 without it.
    d3ddriverdialog::fillCombo(win::getDlgItem(hwnd, ModeId), modes, editing_.windowed ? 0 : editing_.mode + (window ? 1 : 0));
}

int D3DDriverDialog::handleMessage(win::HWND hwnd, win::UINT message, win::WPARAM, win::LPARAM)
{
    if (message == win::WM_INITDIALOG)
        fill(hwnd);
    return 0;
}

int D3DDriverDialog::handleCommand(win::HWND hwnd, int commandId, int notifyCode, win::LPARAM)
{
    if (commandId == win::IDOK || commandId == win::IDCANCEL) {
        const bool changed = commandId == win::IDOK && !(editing_ == chosen_);
        if (changed)
            chosen_ = editing_;
        endDialog(hwnd, changed ? 1 : 2, 1);
        return 1;
    }
    // The range test depends on the three list ids being consecutive, with DriverId lowest and
    // ModeId highest.
    if (notifyCode != win::CBN_SELCHANGE || commandId < DriverId || commandId > ModeId)
        return 0;
    const int index = int(win::sendMessage(win::getDlgItem(hwnd, commandId), win::CB_GETCURSEL, 0, 0));
    // CB_GETCURSEL gives a negative value when nothing is selected.
    if (index < 0)
        return 1;
    if (commandId == DriverId && index < int(drivers_.size())) {
        selectDevice(index, 0);
    } else if (commandId == DeviceId) {
        if (index < int(drivers_[std::size_t(editing_.driver)].devices.size()))
            selectDevice(editing_.driver, index);
    } else if (commandId == ModeId) {
        // Undoes the shift made in fill: row 3 is mode 2 when the windowed entry is there.
        // Choosing that entry leaves editing_.mode as it was.
        const bool window = windowAllowed(editing_);
        editing_.windowed = window && index == 0;
        if (!editing_.windowed)
            editing_.mode = index - (window ? 1 : 0);
    }
    fill(hwnd);
    return 1;
}

win::DialogTemplate driverDialogTemplate()
{
    win::DialogTemplate t;
    t.title = "Select New Direct3D Driver";
    t.cx = 179;
    t.cy = 84;
    // The height of a drop-down combo box includes its opened list, hence 45 units for a box that
    // looks one line high.
    const win::DWORD list = win::WS_VISIBLE | win::CBS_DROPDOWN | win::WS_VSCROLL;
    t.items = {
        {"button", "OK", win::IDOK, win::WS_VISIBLE | win::BS_PUSHBUTTON, 65, 65, 51, 14},
        {"button", "Cancel", win::IDCANCEL, win::WS_VISIBLE | win::BS_PUSHBUTTON, 123, 65, 51, 14},
        {"combobox", "", D3DDriverDialog::DriverId, list, 36, 5, 138, 45},
        {"combobox", "", D3DDriverDialog::DeviceId, list, 36, 24, 138, 45},
        {"combobox", "", D3DDriverDialog::ModeId, list, 36, 44, 138, 45},
        {"static", "Driver:", -1, win::WS_VISIBLE, 5, 5, 22, 13},
        {"static", "Device:", -1, win::WS_VISIBLE, 5, 24, 25, 13},
        {"static", "Mode:", -1, win::WS_VISIBLE, 5, 44, 22, 13},
    };
    return t;
}
