#pragma once
// A one-line text entry field over a caller-owned buffer of at least maxLength + 1 bytes: a
// cursor, a selection and horizontal scrolling; typed keys (virtual-key codes, so letters arrive
// as capitals) edit it while it is the focused field, and every key is reported to the parent
// (key 1 left the field, 2 inserted a character, 3 anything else; x the key code).

#include <cstdint>

#include "Gumps/Gump.h"
#include "Gumps/TextPen.h"

class TextGump : public Gump {
public:
    static constexpr std::uint32_t Kind = 6;
    static constexpr std::uint32_t FocusedBits = GumpEvent::Key | GumpEvent::Char;

    TextGump(std::uint32_t serial, Gump* parent, char* buffer, int maxLength, int width, const char* initial, bool nextField,
             bool capitalizeWords, int frameStyle);
    ~TextGump() override;

    int onIdle(GumpEvent* event) override;
    int onMouse(GumpEvent* event) override;
    int onKey(GumpEvent* event) override;
    void draw(const Rect* clip, int x, int y) override;
    // text replaces the buffer pointer when given; moveCursorToEnd selects the whole text.
    virtual void setText(bool moveCursorToEnd, char* text);

    void focus();
    void leave();
    int textWidth(int index) const;
    int indexAt(int x) const;
    void scrollToCursor();

    // The focused text field, or null.
    static TextGump* focused();

    std::int32_t length = 0;
    std::int32_t maxLength = 0;
    std::int32_t selStart = 0;
    std::int32_t selEnd = 0;
    std::int32_t scroll = 0;
    bool nextField = false;
    TextPen pen{0};
    std::int32_t cursor = 0;
    char* buffer = nullptr;
    std::int32_t frameStyle = 0;
    bool capitalizeWords = false;

private:
    void selectAt(const GumpEvent* event);
    void deleteRange(int from, int to);
    int charWidth(int index) const;

    static TextGump* focused_;
};
