/*
 * Paints a frame in one of two styles and then its children over it, and prints formatted text at
 * positions relative to the frame's corner.
 */
#include "Gumps/FramedGump.h"

#include <cstdarg>
#include <cstdio>

#include "Gumps/FontTable.h"
#include "Gumps/GumpFrames.h"

FramedGump::FramedGump(const GumpId& identity, Gump* parentGump, int left, int top, int right, int bottom, std::uint8_t frameColour)
    : DraggableGump(identity, parentGump), colour(frameColour)
{
    eventMask |= GumpEvent::Notify;
    rect = Rect{left, top, right, bottom};
}

FramedGump::~FramedGump() = default;

void FramedGump::draw(const Rect* clip, int x, int y)
{
    // rect excludes its right and bottom edges, so the last pixel is one less: 100 wide at x 10
    // ends at 109.
    const int right = x + width() - 1;
    const int bottom = y + height() - 1;
    if (style == Plain)
        GumpFrames::drawPlain(x, y, right, bottom, colour);
    else
        GumpFrames::drawBevel(x, y, right, bottom, colour);
    drawChildren(clip, x, y);
}

void FramedGump::printAt(int x, int y, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters and the terminating zero.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    pen.x = rect.left + x;
    pen.y = rect.top + y + FontTable::font(pen.font).lineHeight();
    pen.print(buffer);
}
