#pragma once
// The driver, device and mode choice in a dialog template built in memory ("Select New Direct3D
// Driver"): three drop-down lists refilled after every change, "Windowed mode" first among the
// modes when the driver and the device can draw into a window. Nothing in the game opens it.

#include "core/window/KRVDialog.h"
#include "platform/win/Dialogs.h"

#include <cstdint>
#include <string>
#include <vector>

class DeviceEnumerator;

struct DriverChoiceDevice {
    std::string name;
    std::vector<std::string> modes;
    bool allowsWindow = true;
    int mode = 0;          // the device's own mode and windowed flag
    bool windowed = false;
};

struct DriverChoiceDriver {
    std::string name;
    bool rendersToWindow = false;
    std::vector<DriverChoiceDevice> devices;
};

struct DriverChoice {
    int driver = 0;
    int device = 0;
    int mode = 0;
    bool windowed = false;
    bool operator==(const DriverChoice&) const = default;
};

// The enumerated display devices grouped by driver; the primary display's driver draws into a window.
std::vector<DriverChoiceDriver> driverChoices(const DeviceEnumerator& devices);

class D3DDriverDialog : public KRVDialog {
public:
    static constexpr int DriverId = 1000;
    static constexpr int DeviceId = 1001;
    static constexpr int ModeId = 1002;

    D3DDriverDialog(std::vector<DriverChoiceDriver> drivers, DriverChoice current);

    // Modal: 1 when OK stored a changed choice, 2 for OK without a change or Cancel, -1 when the
    // dialog cannot open.
    std::intptr_t show();
    const DriverChoice& choice() const { return chosen_; }

    int handleMessage(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    int handleCommand(win::HWND hwnd, int commandId, int notifyCode, win::LPARAM lParam) override;

private:
    bool windowAllowed(const DriverChoice& c) const;
    void fill(win::HWND hwnd);
    void selectDevice(int driver, int device);

    std::vector<DriverChoiceDriver> drivers_;
    DriverChoice chosen_;
    DriverChoice editing_;
};

win::DialogTemplate driverDialogTemplate();
