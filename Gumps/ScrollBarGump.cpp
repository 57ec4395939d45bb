/*
 * Turns arrow reports into steps of one position on the track, then passes the resulting position
 * to the parent. A position set by calling setPosition() goes straight to the track and sends no
 * report, so a parent can call it without being notified in return.
 */
#include "Gumps/ScrollBarGump.h"

#include "Gumps/GumpLibrary.h"

ScrollBarGump::ScrollBarGump(std::uint32_t serial, Gump* parentGump, int length, int count, int x, int y, bool vertical,
                             int thickness)
    : Gump(GumpId(GumpId::make(Kind, serial)), parentGump, GumpEvent::Notify)
{
    rect = vertical ? Rect{0, 0, thickness - 1, length} : Rect{0, 0, length, thickness - 1};
    // For thickness 11, u is 9 and a vertical track runs from 8 to length - 8.
    const int u = thickness - 2;
    const auto colour = static_cast<std::uint8_t>(gumps::interfaceColour(5));
    using Direction = ArrowButtonGump::Direction;
    back = new ArrowButtonGump(1, this, u, colour, vertical ? Direction::Up : Direction::Back);
    forward = new ArrowButtonGump(2, this, u, colour, vertical ? Direction::Down : Direction::Forward);
    forward->moveTo(width() - u - 1, height() - u);
    if (vertical)
        track = new ScrollTrackGump(this, 0, u - 1, width() - 1, length - (u - 1), true, count);
    else
        track = new ScrollTrackGump(this, u - 1, 0, length - (u - 1), height() - 1, false, count);
    moveTo(x, y);
}

ScrollBarGump::~ScrollBarGump() = default;

int ScrollBarGump::onActivate(GumpEvent* event)
{
    // A report from the track itself matches neither arrow: its position is already set and is
    // just passed on.
    if (event->source == back)
        track->stepBack(1);
    else if (event->source == forward)
        track->stepForward(1);
    track->redraw();
    notifyParent(1, track->getPosition());
    return 1;
}
