/*
 * Links and unlinks nodes while keeping head, tail and cursor in step. Adding to a non-empty list
 * goes through insertBefore or insertAfter, and both removals share unlink, then repair the cursor
 * in their own way. Membership is checked by walking from the head, so addTail takes time
 * proportional to the length.
 */
#include "core/CursorList.h"

#include "core/ListNode.h"

bool CursorList::holds(const ListNode* node) const
{
    if (!node)
        return false;
    for (const ListNode* n = headNode; n; n = n->nextNode) {
        if (n == node)
            return true;
    }
    return false;
}

void CursorList::addHead(ListNode* node)
{
    if (!node)
        return;
    if (headNode) {
        insertBefore(node, headNode);
        return;
    }
    node->detach();
    headNode = node;
    tailNode = node;
    cursorNode = node;
}

void CursorList::addTail(ListNode* node)
{
    if (!node)
        return;
    if (tailNode)
        insertAfter(node, tailNode);
    else
        addHead(node);
}

void CursorList::insertAfter(ListNode* node, ListNode* position)
{
    // A node placed next to itself would end up linked to itself; a null position fails holds.
    if (!node || node == position || !holds(position))
        return;
    node->detach();
    node->prevNode = position;
    node->nextNode = position->nextNode;
    if (position->nextNode)
        position->nextNode->prevNode = node;
    else
        tailNode = node;
    // Comes last because the lines above still need the old successor. Putting B after A in A, C
    // sets B's links, then C's back link, then this one.
    position->nextNode = node;
}

void CursorList::insertBefore(ListNode* node, ListNode* position)
{
    if (!node || node == position || !holds(position))
        return;
    node->detach();
    node->nextNode = position;
    node->prevNode = position->prevNode;
    if (position->prevNode)
        position->prevNode->nextNode = node;
    else
        headNode = node;
    position->prevNode = node;
}

void CursorList::unlink(ListNode* node)
{
    // Relies on the caller having checked membership, and leaves cursorNode alone, so the caller
    // must move it off the node.
    if (node->prevNode)
        node->prevNode->nextNode = node->nextNode;
    else
        headNode = node->nextNode;
    if (node->nextNode)
        node->nextNode->prevNode = node->prevNode;
    else
        tailNode = node->prevNode;
    node->detach();
}

void CursorList::remove(ListNode* node)
{
    if (!holds(node))
        return;
    unlink(node);
    if (cursorNode == node)
        cursorNode = headNode;
}

void CursorList::removeKeepCursor(ListNode* node)
{
    if (!holds(node))
        return;
    // Both neighbours are read before unlink detaches the node. With the cursor on C in A, B, C,
    // D, it moves to B here and next() then gives D, whereas remove would send it to A.
    ListNode* before = node->prevNode;
    ListNode* after = node->nextNode;
    unlink(node);
    if (cursorNode == node)
        cursorNode = before ? before : after;
}

int CursorList::count() const
{
    int n = 0;
    for (const ListNode* node = headNode; node; node = node->nextNode)
        ++n;
    return n;
}

ListNode* CursorList::first()
{
    cursorNode = headNode;
    return cursorNode;
}

ListNode* CursorList::last()
{
    cursorNode = tailNode;
    return cursorNode;
}

ListNode* CursorList::next()
{
    if (!cursorNode || !cursorNode->nextNode)
        return nullptr;
    cursorNode = cursorNode->nextNode;
    return cursorNode;
}

ListNode* CursorList::prev()
{
    if (!cursorNode || !cursorNode->prevNode)
        return nullptr;
    cursorNode = cursorNode->prevNode;
    return cursorNode;
}

ListNode* CursorList::nth(int index) const
{
    if (index < 0)
        return nullptr;
    ListNode* node = headNode;
    // Index 0 takes no step and gives the head; the cursor is not moved.
    while (node && index-- > 0)
        node = node->nextNode;
    return node;
}
