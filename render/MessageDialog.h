#pragma once
// A yes/no dialog from template 118: the title, the message in static 1047 and control 1046 bound
// to the caller's variable; command 1 ends it with 1, command 2 with 0.

#include "core/window/KRVDialog.h"
#include "platform/win/Dialogs.h"

#include <cstdint>
#include <string>

class MessageDialog : public KRVDialog {
public:
    static constexpr int ValueId = 1046;
    static constexpr int TextId = 1047;
    static constexpr int TemplateId = 118;

    // Binds control 1046 to the variable: kind 0 a number from a to b, kind 1 a hexadecimal
    // number from a to b, kind 2 bit a as a check box. Runs modally and keeps the result.
    MessageDialog(const char* title, const char* message, std::int32_t* variable, int a, int b, int kind);
    ~MessageDialog() override;

    std::intptr_t result() const { return result_; }

    int handleMessage(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    int handleCommand(win::HWND hwnd, int commandId, int notifyCode, win::LPARAM lParam) override;

private:
    std::string title_;
    std::string message_;
    std::intptr_t result_ = -1;
};

// A layout for template 118: the message, the value and the two buttons.
win::DialogTemplate messageTemplate();
