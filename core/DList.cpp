/*
 * Keeps a chain with null at both ends, where first leads forward and second back. The head object
 * is not in the chain: where a node has no neighbour on one side, the head's own field is updated
 * instead. Moves are a remove followed by an insert that overwrites both of the node's links.
 */
#include "core/DList.h"

DList* DList::addHead(DList* node)
{
    insertAfter(nullptr, node);
    return node;
}

void DList::addTail(DList* node)
{
    insertBefore(nullptr, node);
}

void DList::insertAfter(DList* position, DList* node)
{
    if (!node)
        return;
    if (!position) {
        // In an empty list first is null, so the node gets two null links and becomes both head
        // and tail.
        node->first = first;
        node->second = nullptr;
        if (first)
            first->second = node;
        else
            second = node;
        first = node;
        return;
    }
    node->second = position;
    node->first = position->first;
    if (position->first)
        position->first->second = node;
    else
        second = node;
    position->first = node;
}

void DList::insertBefore(DList* position, DList* node)
{
    if (!node)
        return;
    if (!position) {
        node->second = second;
        node->first = nullptr;
        if (second)
            second->first = node;
        else
            first = node;
        second = node;
        return;
    }
    node->first = position;
    node->second = position->second;
    if (position->second)
        position->second->first = node;
    else
        first = node;
    position->second = node;
}

void DList::moveAfter(DList* position, DList* node)
{
    // position must be a different node, since inserting a node after itself would make it its own
    // neighbour.
    remove(node);
    insertAfter(position, node);
}

void DList::moveBefore(DList* position, DList* node)
{
    remove(node);
    insertBefore(position, node);
}

void DList::moveToHead(DList* node)
{
    remove(node);
    insertAfter(nullptr, node);
}

void DList::moveToTail(DList* node)
{
    remove(node);
    insertBefore(nullptr, node);
}

DList* DList::remove(DList* node)
{
    if (!node)
        return nullptr;
    DList* successor = node->first;
    // For the only node both tests fail, and the head's two fields become null.
    if (node->second)
        node->second->first = node->first;
    else
        first = node->first;
    if (node->first)
        node->first->second = node->second;
    else
        second = node->second;
    return successor;
}

void DList::removeAndDelete(DList* node)
{
    remove(node);
    delete node;
}

bool DList::popHead(DList** out)
{
    DList* node = first;
    if (out)
        *out = node;
    if (!node)
        return false;
    // The node is unlinked but not freed; with a null out the caller needs another pointer to it.
    remove(node);
    return true;
}

void DList::deleteAll()
{
    DList* node = first;
    while (node) {
        // The link is read before the node is freed. The head's fields are cleared only after the
        // loop, so a node's destructor must not use this list.
        DList* following = node->first;
        delete node;
        node = following;
    }
    first = nullptr;
    second = nullptr;
}

int DList::count() const
{
    int n = 0;
    for (const DList* node = first; node; node = node->first)
        ++n;
    return n;
}
