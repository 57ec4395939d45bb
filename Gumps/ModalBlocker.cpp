/*
 * Forwards idle events only to a child whose mask asks for them; a later notification overwrites
 * the stored key, and hasResult_ tells key 0 from no answer.
 */
#include "Gumps/ModalBlocker.h"

ModalBlocker::ModalBlocker(int width, int height)
    : Gump(GumpId(Id), nullptr, GumpEvent::Idle | GumpEvent::Notify)
{
    rect = Rect{0, 0, width, height};
}

int ModalBlocker::onIdle(GumpEvent* event)
{
    Gump* child = children.first();
    if (child && (child->eventMask & GumpEvent::Idle))
        return child->onIdle(event);
    return 0;
}

int ModalBlocker::onActivate(GumpEvent* event)
{
    hasResult_ = true;
    result_ = event->key;
    return 1;
}
