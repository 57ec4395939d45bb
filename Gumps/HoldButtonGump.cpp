/*
 * Runs the press, move and release cycle of a button, leaving the two pictures to derived classes.
 * press() starts the hold, takes the focus and asks for move events; followPointer() switches the
 * picture as the pointer leaves and returns; releaseHold() undoes the press. The hold state is
 * static, so one held button blocks a press on the others.
 */
#include "Gumps/HoldButtonGump.h"

std::uint8_t HoldButtonGump::holdState_ = 0;
const HoldButtonGump* HoldButtonGump::held_ = nullptr;

HoldButtonGump::HoldButtonGump(std::uint32_t serial, Gump* parentGump)
    : Gump(GumpId(GumpId::make(Kind, serial & 0xFFu)), parentGump, GumpEvent::LeftUp | GumpEvent::LeftDown)
{
    holdState_ = 0;
    held_ = nullptr;
}

HoldButtonGump::~HoldButtonGump()
{
    // A button deleted while held leaves no hold behind that would lock every other button.
    if (held_ == this) {
        holdState_ = 0;
        held_ = nullptr;
    }
}

std::uint8_t HoldButtonGump::holdState()
{
    return holdState_;
}

bool HoldButtonGump::press(const GumpEvent* event, std::uint32_t extraMask)
{
    if (holdState_ || !enabled)
        return false;
    if (parent)
        parent->setFocus(this);
    // A right click gives 1 + 2 + 4 = 7, other presses 3. PointerOn is set at once, so the first
    // move inside changes nothing.
    holdState_ = event->type == GumpEvent::RightClick ? (Held | PointerOn | RightPress) : (Held | PointerOn);
    held_ = this;
    // Bits passed in extraMask stay set until releaseHold() is given them.
    eventMask |= GumpEvent::Move | extraMask;
    showPressed();
    redraw();
    return true;
}

void HoldButtonGump::followPointer(const GumpEvent* event)
{
    if (!holdState_)
        return;
    const bool inside = containsPoint(event);
    if (inside && !(holdState_ & PointerOn)) {
        showPressed();
        redraw();
        holdState_ |= PointerOn;
    } else if (!inside && (holdState_ & PointerOn)) {
        showReleased();
        redraw();
        holdState_ &= static_cast<std::uint8_t>(~PointerOn);
    }
}

void HoldButtonGump::releaseHold(std::uint32_t clearedMask)
{
    holdState_ = 0;
    held_ = nullptr;
    // The focus is given back only if it is still here, so one that has moved elsewhere is left
    // alone.
    if (parent && parent->focus == this)
        parent->setFocus(FocusByPosition);
    eventMask &= ~clearedMask;
}

int HoldButtonGump::onMouse(GumpEvent* event)
{
    const std::uint32_t type = event->type;
    if (type == GumpEvent::LeftUp || type == GumpEvent::RightUp) {
        if (holdState_) {
            // Read before releaseHold() zeroes the state.
            const bool right = (holdState_ & RightPress) != 0;
            releaseHold(GumpEvent::Move);
            // Letting go outside the button ends the hold without telling the parent.
            if (containsPoint(event))
                notifyParent(right ? 2 : 1, 0);
        }
    } else if (type == GumpEvent::LeftDown || type == GumpEvent::LeftClick || type == GumpEvent::RightClick) {
        press(event, 0);
    } else if (type == GumpEvent::Move) {
        followPointer(event);
    }
    if (type == GumpEvent::LeftUp || (type == GumpEvent::RightUp && !holdState_)) {
        showReleased();
        redraw();
    }
    return 1;
}
