/*
 * Updates the inherited hold state from mouse events and sends the repeated reports from both the
 * mouse and idle handlers through repeat(), which reads that state.
 */
#include "Gumps/RepeatButtonGump.h"

RepeatButtonGump::RepeatButtonGump(std::uint32_t serial, Gump* parentGump) : HoldButtonGump(serial, parentGump)
{
}

RepeatButtonGump::~RepeatButtonGump() = default;

void RepeatButtonGump::repeat()
{
    // Nothing is sent while the pointer is off the button, even if it is held.
    if (holdState_ & PointerOn)
        notifyParent((holdState_ & RightPress) ? 2 : 1, 0);
}

int RepeatButtonGump::onIdle(GumpEvent*)
{
    repeat();
    return 1;
}

int RepeatButtonGump::onMouse(GumpEvent* event)
{
    const std::uint32_t type = event->type;
    if (type == GumpEvent::LeftUp || type == GumpEvent::RightUp) {
        if (holdState_) {
            releaseHold(GumpEvent::Move | GumpEvent::Idle);
            showReleased();
            redraw();
        }
    } else if (type == GumpEvent::LeftDown || type == GumpEvent::LeftClick || type == GumpEvent::RightClick) {
        press(event, GumpEvent::Idle);
    } else if (type == GumpEvent::Move) {
        followPointer(event);
    }
    // Comes last, so the report reflects the hold state this event has just left.
    repeat();
    return 1;
}
