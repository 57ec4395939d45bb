#pragma once
// A modeless "Waiting for..." window with a text and a Cancel button that sets the caller's flag.

#include "core/window/KRVDialog.h"

class WaitDialog : public KRVDialog {
public:
    static constexpr int TextId = 1000;

    // False when the window cannot be made. The flag is borrowed.
    bool create(bool* cancelFlag, const char* text);
    // Sets the caller's flag and destroys the window.
    void cancel();
    win::HWND window() const { return host.window; }

    int handleCommand(win::HWND hwnd, int commandId, int notifyCode, win::LPARAM lParam) override;

private:
    bool* cancelFlag_ = nullptr;
};
