/*
 * Steps along an element's flatNext chain from its root, staying null past the end.
 */
#include "scene/NodeIterator.h"

#include "scene/Element.h"

bool NodeIterator::first()
{
    current_ = element_ ? element_->root() : nullptr;
    return current_ != nullptr;
}

ElementInstance* NodeIterator::next()
{
    if (current_)
        current_ = current_->flatNext;
    return current_;
}
