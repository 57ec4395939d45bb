/*
 * Walks a view's camera draw list by holding one link, so the current element must still exist
 * when the cursor steps.
 */
#include "scene/DrawListIterator.h"

#include "scene/Element.h"
#include "scene/WorldView.h"

DrawListIterator::DrawListIterator(const WorldView& view, int value) : view_(view), value_(value)
{
    first();
}

Element* DrawListIterator::first()
{
    current_ = view_.cameraDrawList().head();
    return get();
}

void DrawListIterator::last()
{
    current_ = view_.cameraDrawList().tail();
}

void DrawListIterator::next()
{
    if (current_)
        current_ = current_->next();
}

void DrawListIterator::previous()
{
    if (current_)
        current_ = current_->prev();
}

Element* DrawListIterator::get() const
{
    // The cast relies on the list's links being Elements.
    return static_cast<Element*>(current_);
}
