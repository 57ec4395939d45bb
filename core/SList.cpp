/*
 * Keeps a singly linked list whose links live in the nodes themselves, so first means the head on
 * a list and the next node on a node. Changes keep first and last in step: both are null for an
 * empty list, otherwise last is the final node. The move methods unlink a node with remove and
 * then link it again through an insert or add method.
 */
#include "core/SList.h"

SList* SList::addHead(SList* node)
{
    if (!node)
        return nullptr;
    node->first = first;
    first = node;
    if (!last)
        last = node;
    return node;
}

SList* SList::addTail(SList* node)
{
    if (!node)
        return nullptr;
    node->first = nullptr;
    if (last)
        last->first = node;
    else
        first = node;
    last = node;
    return node;
}

SList* SList::insertAfter(SList* position, SList* chain)
{
    if (!position || !chain)
        return nullptr;
    // The chain must end in a null link, or this walk would not stop.
    SList* chainEnd = chain;
    while (chainEnd->first)
        chainEnd = chainEnd->first;
    SList* following = position->first;
    position->first = chain;
    chainEnd->first = following;
    if (!following)
        last = chainEnd;
    return following;
}

void SList::insertBefore(SList* position, SList* node)
{
    if (!node)
        return;
    if (position && position != first) {
        // Nodes have no back link, so the predecessor is searched for from the head.
        for (SList* prev = first; prev; prev = prev->first) {
            if (prev->first == position) {
                prev->first = node;
                node->first = position;
                return;
            }
        }
    }
    addHead(node);
}

SList* SList::remove(SList* node, SList* prev)
{
    if (!node)
        return nullptr;
    // A given prev is trusted only when it really precedes node.
    if (prev && prev->first != node)
        prev = nullptr;
    if (!prev && first != node) {
        // Without a usable prev, walks from the head; running off the end means node is not in
        // this list.
        for (prev = first; prev && prev->first != node; prev = prev->first) {
        }
        if (!prev)
            return nullptr;
    }
    SList* successor = node->first;
    if (prev)
        prev->first = successor;
    else
        first = successor;
    // prev is null when node was the only one, which leaves the list properly empty.
    if (last == node)
        last = prev;
    // insertAfter follows this link as a chain, so a stale one would drag the old successors along
    // in moveAfter.
    node->first = nullptr;
    return successor;
}

void SList::moveAfter(SList* position, SList* node, SList* prev)
{
    remove(node, prev);
    insertAfter(position, node);
}

void SList::moveBefore(SList* position, SList* node, SList* prev)
{
    remove(node, prev);
    insertBefore(position, node);
}

void SList::moveToTail(SList* node)
{
    remove(node, nullptr);
    addTail(node);
}

void SList::removeAndDelete(SList* node, SList* prev)
{
    remove(node, prev);
    delete node;
}

bool SList::popHead(SList** out)
{
    SList* node = first;
    if (out)
        *out = node;
    if (!node)
        return false;
    remove(node, nullptr);
    return true;
}

void SList::deleteAll()
{
    SList* node = first;
    while (node) {
        // Read before the delete, because the link lives inside the node.
        SList* following = node->first;
        delete node;
        node = following;
    }
    first = nullptr;
    last = nullptr;
}

int SList::count() const
{
    int n = 0;
    for (const SList* node = first; node; node = node->first)
        ++n;
    return n;
}
