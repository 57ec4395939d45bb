// Entering the lists: the walks of the four ends to the list starts and back out to the object's
// box (XMin, YMin, XMax, YMax in turn), each done as one relink per list with the pair bookkeeping
// of the ends the walk would pass.
#include "motion/collision/CollisionObject.h"

#include <vector>

#include "motion/collision/CollisionEndpoint.h"
#include "motion/collision/CollisionPair.h"

bool CollisionObject::sendEndsToFront()
{
    // Holding the front keys (-3 and -2), a minimum end walks back to just after the nearest end
    // before it holding less than -2, or to the list start; its maximum end, when no end between
    // the two holds less than -2, walks back to just after it. The minimum end begins a pair with
    // each object whose maximum end it passes when the boxes overlap, and the maximum end finishes
    // the pair of each object whose minimum end it passes: all pairs begun before any finished.
    thread_local std::vector<CollisionEndpoint*> begun;
    thread_local std::vector<CollisionEndpoint*> passed;
    begun.clear();
    passed.clear();
    // Only a partner's pair can be finished, and never one just begun: a pair begins with an
    // object whose minimum ends lie below the maximum's key, and the minimum ends passed lie at or
    // above it. The bucket test reads nothing of the other object, so the walk keeps only the
    // minimum ends of objects that may be partners.
    const std::uint64_t partnersBefore = partnerMask;
    CollisionEndpoint* stops[2] = {};
    CollisionEndpoint* heads[2] = {};
    for (int axis = 0; axis < 2; ++axis) {
        CollisionEndpoint& low = ends[axis];
        CollisionEndpoint& high = ends[axis + 2];
        if (!low.prev || low.prev->key < high.key || (high.next && high.next->key < high.key))
            return false;
        bool beforeLow = false;
        for (CollisionEndpoint* e = high.prev; e; e = e->prev) {
            if (e == &low) {
                beforeLow = true;
                continue;
            }
            if (e->owner == this)
                return false;
            if (e->key < high.key) {
                if (!beforeLow)
                    return false;
                stops[axis] = e;
                break;
            }
            if (e->isMinimum()) {
                if (partnersBefore >> partnerBucket(e->owner) & 1)
                    passed.push_back(e);
            } else if (beforeLow && e->owner->keysOverlap(*this))
                begun.push_back(e);
            heads[axis] = e;
        }
        if (!beforeLow)
            return false;
    }
    for (CollisionEndpoint* e : begun)
        CollisionEndpoint::crossed(*e, ends[e->axis()]);
    for (CollisionEndpoint* e : passed)
        CollisionEndpoint::crossed(*e, ends[e->axis() + 2]);
    for (int axis = 0; axis < 2; ++axis) {
        CollisionEndpoint& low = ends[axis];
        CollisionEndpoint& high = ends[axis + 2];
        low.unlink();
        high.unlink();
        if (stops[axis])
            low.insertAfter(stops[axis]);
        else
            low.insertBefore(heads[axis]);
        high.insertAfter(&low);
    }
    return true;
}

bool CollisionObject::bringEndsFromFront()
{
    // From beside each other, with nothing before them holding more than the minimum's key, a
    // minimum end walks on past the ends up to the first holding more than its key, finishing the
    // pairs of the objects whose maximum ends it passes; then its maximum end walks on past the
    // ends holding less than its key, pairing with the objects whose minimum ends it passes, in
    // list order.
    for (int axis = 0; axis < 2; ++axis) {
        const CollisionEndpoint& low = ends[axis];
        const CollisionEndpoint& high = ends[axis + 2];
        if (low.next != &high || low.key >= high.key || (low.prev && low.prev->key > low.key))
            return false;
    }
    thread_local std::vector<CollisionEndpoint*> opened[2];
    CollisionEndpoint* lowStops[2] = {};
    CollisionEndpoint* highStops[2] = {};
    CollisionEndpoint* lasts[2] = {};
    for (int axis = 0; axis < 2; ++axis) {
        CollisionEndpoint& low = ends[axis];
        CollisionEndpoint& high = ends[axis + 2];
        opened[axis].clear();
        for (CollisionEndpoint* e = high.next; e; e = e->next) {
            if (!lowStops[axis] && e->key > low.key)
                lowStops[axis] = e;
            if (e->key >= high.key) {
                highStops[axis] = e;
                break;
            }
            // Only a partner's pair can be finished; the bucket test reads nothing of it. A pair
            // begins only with an object whose keys overlap this one's, which the walks leave as
            // they are, so the others are not kept.
            if (e->isMinimum()) {
                if (e->owner != this && keysOverlap(*e->owner))
                    opened[axis].push_back(e);
            } else if (!lowStops[axis] && (partnerMask >> partnerBucket(e->owner) & 1))
                CollisionEndpoint::crossed(low, *e);
            lasts[axis] = e;
        }
    }
    for (int axis = 0; axis < 2; ++axis)
        for (CollisionEndpoint* e : opened[axis])
            CollisionEndpoint::crossed(ends[axis + 2], *e);
    for (int axis = 0; axis < 2; ++axis) {
        CollisionEndpoint* last = lasts[axis];
        if (!last)
            continue;
        CollisionEndpoint& low = ends[axis];
        CollisionEndpoint& high = ends[axis + 2];
        low.unlink();
        high.unlink();
        if (lowStops[axis])
            low.insertBefore(lowStops[axis]);
        else
            low.insertAfter(last);
        if (highStops[axis])
            high.insertBefore(highStops[axis]);
        else
            high.insertAfter(lowStops[axis] ? last : &low);
    }
    return true;
}
