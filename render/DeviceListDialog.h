#pragma once
// The device choice of the DirectX back ends: a list of device texts in list box 1025 with OK (1)
// and Cancel (2), run modally from dialog template 116 over the game's main window. Without the
// template the dialog does not open and the first device is taken.

#include "core/window/KRVDialog.h"
#include "platform/win/Dialogs.h"

#include <cstdint>
#include <string>
#include <vector>

class DeviceListDialog : public KRVDialog {
public:
    static constexpr int ListId = 1025;
    static constexpr int TemplateId = 116;

    // Binds the list box to the selection, filled with the entries (copied).
    DeviceListDialog(const char* title, const char* const* entries, int count, int selection);
    ~DeviceListDialog() override;

    // The framework's result: the chosen index, or -1 (cancelled, or no template).
    std::intptr_t showDeviceDialog();
    int selection() const { return selection_; }
    // The list's font while the dialog is open; null otherwise.
    win::HFONT listFont() const { return font_; }

    int handleMessage(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    int handleCommand(win::HWND hwnd, int commandId, int notifyCode, win::LPARAM lParam) override;

private:
    void bind();
    void deleteFont();

    std::string title_;
    std::vector<std::string> entries_;
    std::vector<const char*> texts_;
    std::int32_t selection_;
    win::HFONT font_ = nullptr;
};

// A layout for template 116: the list with OK and Cancel under it.
win::DialogTemplate deviceListTemplate();
// Makes template 116 one of the program's resources, so that a back end asked to prompt for its
// device (the setting PromptForDevice) shows the list.
void registerDeviceListTemplate();

// Enumerates the DirectDraw devices, lets the user choose one in the dialog titled "Choose the
// Rendering Device" and answers its text: entry 0 when the choice is negative or past the end, ""
// when the enumeration fails or lists nothing.
std::string chooseRenderingDevice();
