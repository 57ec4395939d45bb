#pragma once
// A push button with a label of at most 19 characters centred on it; the label moves one pixel
// down and right while the button is pressed.

#include <cstdint>

#include "Gumps/PushButtonGump.h"
#include "Gumps/TextPen.h"

class TextButtonGump : public PushButtonGump {
public:
    static constexpr int MaxLabel = 19;

    TextButtonGump(const GumpId& identity, Gump* parent, int x, int y, std::uint8_t baseFrame, int offset, const char* label, int font);
    ~TextButtonGump() override;

    void draw(const Rect* clip, int x, int y) override;
    // Replaces the label (cut to 19 characters) and centres it again.
    void setLabel(const char* text);

    char label[MaxLabel + 1] = {};
    TextPen pen;
    std::int32_t labelX = 0;
    std::int32_t labelY = 0;
};
