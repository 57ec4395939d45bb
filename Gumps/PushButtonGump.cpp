/*
 * Tracks a press in one flag that serves three purposes: it selects the frame to draw, enables the
 * reports sent while idle and decides whether a release counts. The whole bitmap is kept so that
 * either frame can be looked up at drawing time.
 */
#include "Gumps/PushButtonGump.h"

#include "Gumps/GumpLibrary.h"
#include "core/BitmapHeader.h"
#include "core/Canvas.h"

// Passing x and y as right and bottom gives a button without a picture an empty rectangle.
PushButtonGump::PushButtonGump(const GumpId& identity, Gump* parentGump, int x, int y, std::uint8_t base, int offset)
    : PictureButtonGump(identity, parentGump, x, y, base, offset, x, y), bitmap(gumps::readBitmap(InterfaceBitmap))
{
}

PushButtonGump::~PushButtonGump() = default;

int PushButtonGump::onIdle(GumpEvent* event)
{
    if (pressed && containsPoint(event))
        notifyParent(static_cast<int>(id), 0);
    return 0;
}

int PushButtonGump::onMouse(GumpEvent* event)
{
    switch (event->type) {
    case GumpEvent::LeftDown:
        if (parent)
            parent->setFocus(this);
        pressed = 1;
        redraw();
        return 1;
    case GumpEvent::Move:
        // Coming back with the button still held presses again, after onMouseLeave() cleared the
        // flag.
        if (event->modifiers & GumpEvent::LeftHeld) {
            pressed = 1;
            redraw();
        }
        return 0;
    case GumpEvent::LeftUp:
        if (pressed) {
            pressed = 0;
            redraw();
            if (containsPoint(event))
                notifyParent(static_cast<int>(id), 0);
        }
        // Focus is given back only if this button still has it, so another gump's focus is left
        // alone.
        if (parent && parent->focus == this)
            parent->setFocus(FocusByPosition);
        return 1;
    case GumpEvent::LeftClick:
    case GumpEvent::LeftDoubleClick:
    case GumpEvent::LeftHold:
        return 1;
    default:
        return 0;
    }
}

int PushButtonGump::onMouseLeave(GumpEvent*)
{
    pressed = 0;
    redraw();
    return 0;
}

void PushButtonGump::draw(const Rect*, int x, int y)
{
    if (!gumps::currentCanvas || baseFrame == NoPicture)
        return;
    // pressed is 0 or 1 and is added to the frame number: frame 12 becomes 13 while held.
    const auto picture = BitmapHeader::findFrame(bitmap, frame + pressed);
    if (!picture.empty())
        gumps::currentCanvas->drawSprite(picture, x, y);
}
