#include "motion/collision/CollisionEndpoint.h"

#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionPair.h"
#include "motion/collision/CollisionWorld.h"

int CollisionEndpoint::axis() const
{
    return static_cast<int>(this - owner->ends) & 1;
}

void CollisionEndpoint::resort()
{
    if (isMinimum()) {
        while (prev && key < prev->key)
            prev->exchangeWithNext();
        while (next && (key >= next->key || next->owner == owner))
            exchangeWithNext();
    } else {
        while (next && next->key < key)
            exchangeWithNext();
        while (prev && prev->key >= key && prev->owner != owner)
            prev->exchangeWithNext();
    }
}

void CollisionEndpoint::exchangeWithNext()
{
    CollisionEndpoint* successor = next;
    if (!successor)
        return;
    CollisionObject* a = owner;
    CollisionObject* b = successor->owner;
    if (a != b) {
        if (isMinimum() && !successor->isMinimum()) {
            if (!((a->flags | b->flags) & CollisionObject::NeverFinishedMask))
                if (CollisionPair* pair = a->findPair(b))
                    if (!(pair->contact.flags & PairContact::FlagExcluded))
                        pair->contact.flags |= PairContact::FlagFinished;
        } else if (!isMinimum() && successor->isMinimum()) {
            if (((a->flags | b->flags) & CollisionObject::FlagActive) && a->keysOverlap(*b) &&
                CollisionWorld::pairDiscovery && a->shouldCollide(*b)) {
                CollisionPair* pair = a->findPair(b);
                if (!pair)
                    pair = CollisionPair::create(a, b);
                pair->contact.flags &= ~PairContact::FlagFinished;
            }
        }
    }
    swapWithNext();
}

void CollisionEndpoint::swapWithNext()
{
    CollisionEndpoint* successor = next;
    if (!successor)
        return;
    // prev <-> this <-> successor <-> after  becomes  prev <-> successor <-> this <-> after
    CollisionEndpoint* before = prev;
    CollisionEndpoint* after = successor->next;
    if (before)
        before->next = successor;
    successor->prev = before;
    successor->next = this;
    prev = successor;
    next = after;
    if (after)
        after->prev = this;
}

void CollisionEndpoint::unlink()
{
    if (prev)
        prev->next = next;
    if (next)
        next->prev = prev;
    prev = next = nullptr;
}

void CollisionEndpoint::insertBefore(CollisionEndpoint* other)
{
    prev = other->prev;
    next = other;
    if (prev)
        prev->next = this;
    other->prev = this;
}

void CollisionEndpoint::insertAfter(CollisionEndpoint* other)
{
    next = other->next;
    prev = other;
    if (next)
        next->prev = this;
    other->next = this;
}
