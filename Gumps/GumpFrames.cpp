/*
 * Each frame starts from drawPlain and then draws shaded lines over the edge of the fill, just
 * inside the outline, so the order of calls matters. Without a current canvas nothing is drawn.
 */
#include "Gumps/GumpFrames.h"

#include "Gumps/GumpLibrary.h"
#include "core/Canvas.h"

namespace {

// The result wraps within a byte: 255 + 2 gives 1 and 0 - 2 gives 254.
int shade(int colour, int by)
{
    return (colour + by) & 0xFF;
}

} // namespace

void GumpFrames::drawPlain(int left, int top, int right, int bottom, int colour)
{
    Canvas* canvas = gumps::currentCanvas;
    if (!canvas)
        return;
    canvas->drawRect(left, top, right, bottom, 0);
    canvas->fillRect(left + 1, top + 1, right - 1, bottom - 1, colour);
}

void GumpFrames::drawBevel(int left, int top, int right, int bottom, int colour)
{
    Canvas* canvas = gumps::currentCanvas;
    if (!canvas)
        return;
    drawPlain(left, top, right, bottom, colour);
    // The four lines leave the top-right and bottom-left inner corners in the fill colour, where
    // the two shades would meet.
    canvas->drawLine(left + 1, top + 1, left + 1, bottom - 2, shade(colour, -2));
    canvas->drawLine(left + 2, top + 1, right - 2, top + 1, shade(colour, -2));
    canvas->drawLine(left + 2, bottom - 1, right - 1, bottom - 1, shade(colour, 2));
    canvas->drawLine(right - 1, top + 2, right - 1, bottom - 2, shade(colour, 2));
}

void GumpFrames::drawSunken(int left, int top, int right, int bottom, int colour)
{
    Canvas* canvas = gumps::currentCanvas;
    if (!canvas)
        return;
    drawPlain(left, top, right, bottom, colour);
    canvas->drawLine(left + 1, top + 1, left + 1, bottom - 1, shade(colour, 2));
    canvas->drawLine(left + 2, top + 1, right - 1, top + 1, shade(colour, 2));
}
