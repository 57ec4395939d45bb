/*
 * Places a fixed-size square element on the bar and records each flash request with its rate and
 * animation before redrawing.
 */
#include "ui/BarElementGump.h"

BarElementGump::BarElementGump(Gump* parent, int elementNumber, int x, int y)
    : Gump(GumpId(GumpId::make(Kind, static_cast<std::uint32_t>(elementNumber))), parent, AllButIdle),
      element(elementNumber)
{
    rect = Rect{x, y, x + Size, y + Size};
}

void BarElementGump::flash(int rate, int animation)
{
    ++flashes;
    flashRate = rate;
    flashAnimation = animation;
    redraw();
}
