/*
 * Keeps a label's rectangle in step with its text: setText() stores and measures, and draw()
 * prints with the offsets the measuring left.
 */
#include "Gumps/LabelGump.h"

#include "Gumps/FontTable.h"
#include "Gumps/TextPen.h"

LabelGump::LabelGump(const GumpId& identity, Gump* parentGump, int labelFont, const char* labelText)
    : Gump(identity, parentGump, AllButIdle)
{
    setText(labelFont, labelText);
}

LabelGump::~LabelGump() = default;

void LabelGump::measure()
{
    const Rect box = TextPen(font).measure(text ? text : "");
    // With left at 100, a box 30 wide puts right at 130.
    rect = Rect{rect.left, rect.top, rect.left + (box.right - box.left), rect.top + (box.bottom - box.top)};
    offsetX = box.left;
    offsetY = FontTable::font(font).ascent();
}

void LabelGump::setText(int labelFont, const char* labelText)
{
    font = labelFont;
    // draw() reads through this pointer later, so the string must stay alive.
    text = labelText;
    measure();
    redraw();
}

void LabelGump::draw(const Rect*, int x, int y)
{
    if (!text)
        return;
    TextPen pen(font);
    pen.x = x + offsetX;
    pen.y = y + offsetY;
    pen.print(text);
}
