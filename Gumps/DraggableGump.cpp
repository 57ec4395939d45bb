/*
 * Lets a gump be picked up, moved and closed with the mouse. A left press captures the parent's
 * focus and arms a drag, the first move after it starts the drag, and the release gives the focus
 * back. A right press followed by a right release closes the gump, unless a drag or the pointer
 * leaving comes between.
 */
#include "Gumps/DraggableGump.h"

DraggableGump::DraggableGump(const GumpId& identity, Gump* parentGump) : Gump(identity, parentGump, AllButIdle)
{
}

DraggableGump::~DraggableGump() = default;

void DraggableGump::captureMouse()
{
    // A second capture would save this gump as its own previous focus, and releaseMouse could then
    // not restore the real one.
    if (!parent || captured)
        return;
    savedFocus = parent->setFocus(this);
    captured = 1;
}

void DraggableGump::releaseMouse()
{
    if (!captured)
        return;
    if (parent)
        parent->setFocus(savedFocus);
    captured = 0;
}

int DraggableGump::onMouse(GumpEvent* event)
{
    const bool transparent = isTransparentAt(event->x - rect.left, event->y - rect.top, -1);
    switch (event->type) {
    case GumpEvent::LeftDown:
        if (transparent)
            return 0;
        captureMouse();
        dragPending = 1;
        grabX = event->x - rect.left;
        grabY = event->y - rect.top;
        return 1;
    case GumpEvent::Move:
        if (dragPending) {
            dragPending = 0;
            dragging = 1;
            surface.bringToFront();
        }
        if (!dragging)
            return 0;
        rightPressed = 0;
        // The grabbed point stays under the pointer: pressed at x 130 with left at 100, grabX is
        // 30, and a move to 150 sets left to 120.
        moveTo(event->x - grabX, event->y - grabY);
        return 1;
    case GumpEvent::LeftUp: {
        releaseMouse();
        // The release always ends a drag, also over a transparent point: a drag left running would
        // make the gump follow the pointer with the button up.
        const bool wasDragging = dragging || dragPending;
        dragPending = 0;
        dragging = 0;
        return (!transparent || wasDragging) ? 1 : 0;
    }
    case GumpEvent::RightDown:
        if (transparent)
            return 0;
        rightPressed = 1;
        return 1;
    case GumpEvent::RightUp:
        if (transparent)
            return 0;
        if (rightPressed)
            close();
        return 1;
    default:
        return 0;
    }
}

int DraggableGump::onMouseLeave(GumpEvent*)
{
    rightPressed = 0;
    return 1;
}

bool DraggableGump::containsPoint(const GumpEvent* event)
{
    // A quick move can leave the rectangle before the gump has followed.
    if (dragging && event->type == GumpEvent::Move)
        return true;
    return Gump::containsPoint(event);
}

void DraggableGump::close()
{
    // Must come before Gump::close, whose detachChild would otherwise reset the parent's focus to
    // FocusByPosition and lose the saved one.
    releaseMouse();
    Gump::close();
}
