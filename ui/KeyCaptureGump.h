#pragma once
// The prompt of the key-definition window: "Enter key for <command>"; the next key pressed (Shift,
// Ctrl or Alt alone aside) is bound to the row's command and the prompt closes.

#include <string>

#include "Gumps/FramedGump.h"

class KeyDefinitionGump;

class KeyCaptureGump : public FramedGump {
public:
    // Under parent, 200 x 200 at the window's top-left.
    KeyCaptureGump(Gump* parent, KeyDefinitionGump* owner, int row, int command);
    ~KeyCaptureGump() override;

    void draw(const Rect* clip, int x, int y) override;
    int onKey(GumpEvent* event) override;
    int onActivate(GumpEvent* event) override;

    const std::string& prompt() const { return prompt_; }
    int row() const { return row_; }
    // The owner went first.
    void forgetOwner() { owner_ = nullptr; }

private:
    int row_;
    int command_;
    std::string prompt_;
    KeyDefinitionGump* owner_;
};
