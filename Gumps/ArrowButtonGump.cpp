/*
 * Draws a square button whose frame and arrow both follow the pressed flag: the two show methods
 * set that flag and ask for a redraw, and draw then reads it.
 */
#include "Gumps/ArrowButtonGump.h"

#include "Gumps/GumpFrames.h"
#include "Gumps/GumpLibrary.h"
#include "core/Canvas.h"

ArrowButtonGump::ArrowButtonGump(std::uint32_t serial, Gump* parentGump, int size, std::uint8_t arrowColour, Direction way)
    : RepeatButtonGump(serial, parentGump), colour(arrowColour), direction(way)
{
    rect = Rect{0, 0, size, size};
}

ArrowButtonGump::~ArrowButtonGump() = default;

void ArrowButtonGump::showPressed()
{
    pressed = 1;
    redraw();
}

void ArrowButtonGump::showReleased()
{
    pressed = 0;
    redraw();
}

void ArrowButtonGump::draw(const Rect*, int x, int y)
{
    Canvas* canvas = gumps::currentCanvas;
    if (!canvas)
        return;
    const int right = x + width() - 1;
    const int bottom = y + height() - 1;
    if (pressed)
        GumpFrames::drawSunken(x, y, right, bottom, colour);
    else
        GumpFrames::drawBevel(x, y, right, bottom, colour);
    // pressed doubles as a pixel offset, so it must stay 0 or 1. With size 16 at x 0, l and r are
    // 2 and 13 when released and 3 and 14 when pressed.
    const int l = x + 2 + pressed, t = y + 2 + pressed, r = right - 2 + pressed, b = bottom - 2 + pressed;
    const int midX = (l + r) / 2, midY = (t + b) / 2;
    const int ink = gumps::interfaceColour(0);
    switch (direction) {
    case Direction::Up:
    case Direction::Down: {
        const int tipY = direction == Direction::Up ? t : b;
        canvas->drawLine(midX, t, midX, b, ink);
        canvas->drawLine(l, midY, midX, tipY, ink);
        canvas->drawLine(r, midY, midX, tipY, ink);
        break;
    }
    case Direction::Back:
    case Direction::Forward: {
        // Back puts the tip at the right end and Forward at the left; the two barbs start at the
        // middle of the top and bottom edges.
        const int tipX = direction == Direction::Back ? r : l;
        canvas->drawLine(l, midY, r, midY, ink);
        canvas->drawLine(midX, t, tipX, midY, ink);
        canvas->drawLine(midX, b, tipX, midY, ink);
        break;
    }
    }
}
