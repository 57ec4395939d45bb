/*
 * Sorts each surface as it arrives into one of four uses: new floor, step the body climbs, source
 * of a flatter slope, or span waiting above the head. The tests run in that order and the first
 * match returns. Climbing a step raises the head, which can pull waiting spans in as further
 * steps.
 */
#include "motion/collision/FloorSpanList.h"

FloorSpanList::FloorSpanList(float probe, float bodyHeight) : standZ(probe), height(bodyHeight), probeZ(probe)
{
    if (probe < -1.0f)
        floor = probe;
}

void FloorSpanList::take(float top, float reference, float newSlope, const Vector3& newNormal, Item* newItem)
{
    item = newItem;
    // With reference 10 and slope 0.1, a top of 11 with slope 0.5 changes only the item; a top of
    // 13 brings its slope too.
    if (top > reference + 2.0f || newSlope < slope) {
        slope = newSlope;
        normal = newNormal;
    }
}

void FloorSpanList::add(float top, float bottom, float newSlope, const Vector3& newNormal, Item* newItem)
{
    if (top <= probeZ && top > floor) {
        // Must come before floor changes, since the old floor is the reference for the rise.
        take(top, floor, newSlope, newNormal, newItem);
        floor = top;
        return;
    }
    // The surface cuts the body. Standing at 0 with height 60, a surface from 20 to 30 lifts the
    // body to 30, so its head reaches 90 and a span waiting at 80 is climbed as well.
    if (top > standZ && bottom < standZ + height) {
        take(top, standZ, newSlope, newNormal, newItem);
        standZ = top;
        floor = top;
        // One pass is enough because spans ascend: each climb can only bring later ones into
        // reach.
        for (auto it = spans_.begin(); it != spans_.end();) {
            if (it->bottom < standZ + height) {
                take(it->top, standZ, it->slope, it->normal, it->item);
                standZ = it->top;
                floor = it->top;
                it = spans_.erase(it);
            } else {
                ++it;
            }
        }
        return;
    }
    if (top == floor && newSlope < slope) {
        slope = newSlope;
        normal = newNormal;
        item = newItem;
        return;
    }
    // A flatter floor at most 2 below gives the floor its slope, as it would had it come first:
    // the answer does not hang on the order the surfaces are met in.
    if (top <= probeZ && top < floor && top + 2.0f >= floor && newSlope < slope) {
        slope = newSlope;
        normal = newNormal;
        return;
    }
    // The same for a flatter surface the body stepped up past, at most 2 below the level it stands on.
    if (top > probeZ && top < standZ && top + 2.0f >= standZ && bottom < standZ + height && newSlope < slope) {
        slope = newSlope;
        normal = newNormal;
        return;
    }
    // Keeps every waiting span at or above the head.
    if (bottom < standZ + height)
        return;
    const Span added{top, bottom, newSlope, newNormal, newItem};
    for (auto it = spans_.begin(); it != spans_.end(); ++it) {
        if (it->bottom > top) {
            spans_.insert(it, added);
            return;
        }
        if (top >= it->bottom && bottom <= it->top) {
            Span& merged = *it;
            if (top > merged.top + 2.0f || newSlope < merged.slope) {
                merged.slope = newSlope;
                merged.normal = newNormal;
            }
            if (top > merged.top) {
                merged.top = top;
                merged.item = newItem;
            }
            merged.bottom = std::min(merged.bottom, bottom);
            // The raised top may now reach later spans: 105 to 125 added to 100 to 110 and 120 to
            // 130 leaves one span, 100 to 130.
            for (auto next = std::next(it); next != spans_.end() && next->bottom <= merged.top;) {
                if (next->top > merged.top + 2.0f || next->slope < merged.slope) {
                    merged.slope = next->slope;
                    merged.normal = next->normal;
                }
                if (next->top > merged.top) {
                    merged.top = next->top;
                    merged.item = next->item;
                }
                next = spans_.erase(next);
            }
            return;
        }
    }
    spans_.push_back(added);
}
