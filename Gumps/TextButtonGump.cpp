/*
 * Breaks and measures the label once when it is set, storing its centring offsets, so drawing only
 * adds them to the button's place and shifts the text with the pressed frame.
 */
#include "Gumps/TextButtonGump.h"

#include <cstring>

#include "Gumps/LineBreaker.h"

TextButtonGump::TextButtonGump(const GumpId& identity, Gump* parentGump, int x, int y, std::uint8_t base, int offset,
                               const char* text, int font)
    : PushButtonGump(identity, parentGump, x, y, base, offset), pen(font)
{
    setLabel(text);
}

TextButtonGump::~TextButtonGump() = default;

void TextButtonGump::setLabel(const char* text)
{
    // strncpy adds no terminator to a text of 19 or more characters; the cleared last byte
    // supplies it. text must not point into label, which is emptied first.
    std::memset(label, 0, sizeof label);
    if (text)
        std::strncpy(label, text, MaxLabel);
    const char* strings[] = {label};
    const Rect column{0, 0, width(), height()};
    LineBreaker::breakText(pen, strings, 1, &column, 1, nullptr, 0, true);
    const Rect box = pen.measureLines(0, pen.lines ? pen.lines->recordCount() : 0);
    const int textWidth = box.right > box.left ? box.right - box.left : 0;
    const int textHeight = box.bottom > box.top ? box.bottom - box.top : 0;
    // A 25-pixel text on a 60-pixel button starts at 17; a wider text than the button gets a
    // negative offset.
    labelX = (width() - textWidth) / 2;
    labelY = (height() - textHeight) / 2;
    redraw();
}

void TextButtonGump::draw(const Rect* clip, int x, int y)
{
    PushButtonGump::draw(clip, x, y);
    if (!pen.lines)
        return;
    pen.x = x + labelX + pressed;
    pen.y = y + labelY + pressed - 3;
    pen.printLines(0, pen.lines->recordCount());
}
