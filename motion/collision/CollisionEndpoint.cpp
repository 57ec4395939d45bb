/*
 * Keeps the ends of collision boxes sorted by key in doubly linked lists and turns each change of
 * order between a minimum and a maximum end into a change of their pair. resort walks an end to
 * its new place and hands the ends of the other kind that it passes to crossed, which begins a
 * pair or marks it finished. A marked pair stays allocated until CollisionObject::refreshPairs or
 * testFit frees it. The plain link operations compare no keys and change no pair.
 */
#include "motion/collision/CollisionEndpoint.h"

#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionPair.h"
#include "motion/collision/CollisionWorld.h"

int CollisionEndpoint::axis() const
{
    // The owner's ends stand in the order x minimum, y minimum, x maximum, y maximum, so the low
    // bit of the index is the axis: index 2, the x maximum, gives 0. This end must be an element
    // of that array.
    return static_cast<int>(this - owner->ends) & 1;
}

void CollisionEndpoint::crossed(const CollisionEndpoint& first, const CollisionEndpoint& second)
{
    CollisionObject* a = first.owner;
    CollisionObject* b = second.owner;
    if (a == b)
        return;
    if (first.isMinimum() && !second.isMinimum()) {
        if (!((a->flags | b->flags) & CollisionObject::NeverFinishedMask))
            if (CollisionPair* pair = a->findPair(b))
                if (!(pair->contact.flags & PairContact::FlagExcluded))
                    pair->contact.flags |= PairContact::FlagFinished;
    } else if (!first.isMinimum() && second.isMinimum()) {
        // Passing on one axis is not enough, so keysOverlap checks both axes by key. A pair still
        // waiting to be freed is found and revived here instead of being created twice.
        if (((a->flags | b->flags) & CollisionObject::FlagActive) && a->keysOverlap(*b) &&
            CollisionWorld::pairDiscovery && a->shouldCollide(*b)) {
            CollisionPair* pair = a->findPair(b);
            if (!pair)
                pair = CollisionPair::create(a, b);
            pair->contact.flags &= ~PairContact::FlagFinished;
        }
    }
}

void CollisionEndpoint::resort()
{
    // The walk keeps this end's place as the neighbours it would have in the list without it and
    // relinks it once at the end: the exchanges one at a time leave the other ends in their order.
    // Passing an end of its own kind changes no pair, so only the other kind is handed to crossed.
    CollisionEndpoint* before = prev;
    CollisionEndpoint* after = next;
    const auto previous = [this](CollisionEndpoint* e) { return e->prev == this ? prev : e->prev; };
    const auto following = [this](CollisionEndpoint* e) { return e->next == this ? next : e->next; };
    if (isMinimum()) {
        while (before && key < before->key) {
            if (!before->isMinimum())
                crossed(*before, *this);
            after = before;
            before = previous(before);
        }
        // The end's own maximum may still lie at its old place, so it is passed whatever its key:
        // with new keys 9 and 12 and a foreign end of key 8 behind the maximum, the minimum could
        // not reach its place otherwise. The maximum's own resort then moves it behind again.
        while (after && (key >= after->key || after->owner == owner)) {
            if (!after->isMinimum())
                crossed(*this, *after);
            before = after;
            after = following(after);
        }
    } else {
        while (after && after->key < key) {
            if (after->isMinimum())
                crossed(*this, *after);
            before = after;
            after = following(after);
        }
        while (before && before->key >= key && before->owner != owner) {
            if (before->isMinimum())
                crossed(*before, *this);
            after = before;
            before = previous(before);
        }
    }
    if (before == prev && after == next)
        return;
    unlink();
    prev = before;
    next = after;
    if (before)
        before->next = this;
    if (after)
        after->prev = this;
}

void CollisionEndpoint::exchangeWithNext()
{
    CollisionEndpoint* successor = next;
    if (!successor)
        return;
    crossed(*this, *successor);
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
    // The old links are overwritten unread, so this end must be unlinked first.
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
