#pragma once
// The game's message box: a movable picture (bitmap 516) with a short text and up to two buttons,
// confirm (OK or yes) and cancel (no). Enter confirms and Esc cancels where the button exists; a
// click on a transparent point of the picture falls through. When the box goes, the answer (1 for
// confirm, else 0) is passed to its frame callback entry, when it has one. It is drawn in the upper
// layer of gumps, so that it shows over an open book.

#include <cstdint>
#include <string>
#include <vector>

#include "Gumps/DraggableGump.h"

class Canvas;

class MessageGump : public DraggableGump {
public:
    static constexpr int Background = 516;
    static constexpr int TextFont = 12;
    enum Button : int { None = 0, Confirm = 1, Cancel = 2 };

    // At the parent's top-left moved by (230, 100).
    MessageGump(Gump* parent, const char* text, int callbackIndex, bool hasCancel, bool hasConfirm);
    ~MessageGump() override;

    int onMouse(GumpEvent* event) override;
    int onKey(GumpEvent* event) override;
    void draw(const Rect* clip, int x, int y) override;

    // (x, y) relative to the gump lies on a transparent point of the picture or outside it; never
    // for an opaque picture or before the first draw.
    bool isClearAt(int x, int y) const;
    // The bitmap of a button (Confirm or Cancel) in a state (0 normal, 1 under the pointer, 2
    // pressed) for a language (0, 1 or 2).
    static int buttonBitmap(Button button, int state, int language);

    // The box goes without answering anyone.
    void clearCallback() { callbackIndex_ = 0; }
    int callback() const { return callbackIndex_; }
    int result() const { return result_; }
    int confirmState() const { return confirmState_; }
    int cancelState() const { return cancelState_; }
    const Rect& confirmRect() const { return confirmRect_; }
    const Rect& cancelRect() const { return cancelRect_; }
    const std::string& text() const { return text_; }

private:
    // The button under (x, y) relative to the gump.
    Button buttonAt(int x, int y) const;
    void setHovered(Button button);
    void drawButton(Button button, int state, const Rect& where, int x, int y) const;

    std::string text_;
    int callbackIndex_ = 0;
    int cancelState_ = 0;
    int confirmState_ = 0;
    Rect cancelRect_{0, 0, 0, 0};
    Rect confirmRect_{0, 0, 0, 0};
    Button hovered_ = None;
    Button pressed_ = None;
    bool hasCancel_ = false;
    bool hasConfirm_ = false;
    int result_ = 0;
    std::vector<std::uint8_t> background_;
    bool opaque_ = false;
    // 1 where the drawn picture is transparent; empty until the first draw.
    std::vector<std::uint8_t> hitMask_;
    int maskWidth_ = 0;
    int maskHeight_ = 0;
};

// An OK box with the text over the top root gump; null without one.
MessageGump* showMessage(const char* text);
