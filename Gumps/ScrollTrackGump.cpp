/*
 * Converts between whole positions and thumb pixels through step, a 16.16 fixed-point distance.
 * setRange() computes step from the free travel, placeThumb() turns a position into an offset, and
 * setFromPointer() does the reverse during a drag. A step of 0 means that nothing scrolls, holds
 * the position at 0 when it is set and hides the thumb.
 */
#include "Gumps/ScrollTrackGump.h"

#include <algorithm>

#include "Gumps/GumpFrames.h"
#include "Gumps/GumpLibrary.h"
#include "core/Canvas.h"

namespace {

constexpr std::uint32_t leftButtonTypes = 0x3E;

} // namespace

ScrollTrackGump::ScrollTrackGump(Gump* parentGump, int left, int top, int right, int bottom, bool isVertical, int count)
    : Gump(GumpId(3, 0xFFFFFFFCu, 0), parentGump, leftButtonTypes), vertical(isVertical ? 1 : 0)
{
    rect = Rect{left, top, right, bottom};
    const int side = std::max((isVertical ? right - left : bottom - top) - 1, 0);
    // The thumb needs its size before setRange(), because travel() subtracts it from the track's
    // length.
    thumb = Rect{0, 0, side, side};
    setRange(count);
}

ScrollTrackGump::~ScrollTrackGump() = default;

int ScrollTrackGump::travel() const
{
    return std::max((vertical ? height() : width()) - thumbSide(), 0);
}

void ScrollTrackGump::placeThumb()
{
    // Rounded, so that the last position puts the thumb at the end of its travel.
    const std::int64_t scaled = (static_cast<std::int64_t>(step) * position + 32768) / 65536;
    const std::int64_t offset = step ? std::min<std::int64_t>(scaled, travel()) : 0;
    const int at = static_cast<int>(std::max<std::int64_t>(offset, 0));
    const int side = thumbSide();
    thumb = vertical ? Rect{0, at, side, at + side} : Rect{at, 0, at + side, side};
}

void ScrollTrackGump::setRange(int count)
{
    if (count >= 2) {
        maximum = count - 1;
        step = static_cast<std::int32_t>(static_cast<std::int64_t>(travel()) * 65536 / (count - 1));
        // A shrunk range keeps the position within it.
        position = std::min(position, maximum);
    } else {
        // maximum keeps its old value here, which does no harm because setPosition() doesn't read
        // it while step is 0.
        step = 0;
        position = 0;
    }
    placeThumb();
}

void ScrollTrackGump::setPosition(int n)
{
    if (n == position)
        return;
    if (step == 0) {
        position = 0;
    } else {
        // Steps past either end stop there, so callers need no range check of their own.
        position = std::clamp(n, 0, maximum);
    }
    placeThumb();
}

void ScrollTrackGump::setFromPointer(const GumpEvent* event)
{
    const int along = vertical ? event->y - rect.top : event->x - rect.left;
    // Half the thumb is taken off so that its middle follows the pointer. With 25 pixels per
    // position, v = 60 gives position 2, as the division rounds down.
    const int v = std::max(along - thumbSide() / 2, 0);
    if (step != 0)
        setPosition(static_cast<int>((static_cast<std::int64_t>(v) * 65536 / step) % 65536));
    redraw();
}

int ScrollTrackGump::onMouse(GumpEvent* event)
{
    switch (event->type) {
    case GumpEvent::LeftDown:
        if (!dragging) {
            // Move is added to the mask on the press and removed on the release; dragging also
            // makes a release without a press here report nothing.
            eventMask |= GumpEvent::Move;
            dragging = 1;
            setFromPointer(event);
        }
        break;
    case GumpEvent::Move:
        if (dragging)
            setFromPointer(event);
        break;
    case GumpEvent::LeftUp:
        if (dragging) {
            eventMask &= ~GumpEvent::Move;
            dragging = 0;
            notifyParent(1, 0);
        }
        break;
    default:
        break;
    }
    return 0;
}

void ScrollTrackGump::draw(const Rect*, int x, int y)
{
    Canvas* canvas = gumps::currentCanvas;
    if (!canvas)
        return;
    const int right = x + width() - 1;
    const int bottom = y + height() - 1;
    const int edge = gumps::interfaceColour(0);
    if (vertical) {
        canvas->drawLine(x, y, x, bottom, edge);
        canvas->drawLine(right, y, right, bottom, edge);
        canvas->fillRect(x + 1, y, right - 1, bottom, gumps::interfaceColour(2));
    } else {
        canvas->drawLine(x, y, right, y, edge);
        canvas->drawLine(x, bottom, right, bottom, edge);
        canvas->fillRect(x, y + 1, right, bottom - 1, gumps::interfaceColour(2));
    }
    if (step != 0)
        GumpFrames::drawBevel(x + thumb.left, y + thumb.top, x + thumb.right - 1, y + thumb.bottom - 1, gumps::interfaceColour(5));
}
