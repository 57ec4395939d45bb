/*
 * Resets only the node's own links; neighbours that point to it keep doing so.
 */
#include "core/ListNode.h"

void ListNode::detach()
{
    nextNode = nullptr;
    prevNode = nullptr;
}
