#pragma once
// One line of text in one font, sized to the measured text. The text is not owned.

#include "Gumps/Gump.h"

class LabelGump : public Gump {
public:
    LabelGump(const GumpId& identity, Gump* parent, int font, const char* text);
    ~LabelGump() override;

    void draw(const Rect* clip, int x, int y) override;
    // Takes the font and text and measures again.
    void setText(int font, const char* text);

    const char* text = nullptr;
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    std::int32_t font = 0;

protected:
    // Sizes the rectangle (keeping its top-left) to the text measured in the font.
    void measure();
};
