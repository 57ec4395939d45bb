#pragma once
// What the pathfinder needs of its walker's collision object: the shape's radius, the radius
// within which it counts as at a point, ground probes for the grid search, and the overlap watch
// that tells a chaser it touches its target. The game binds it over the walker's collision object;
// tests bind their own world.

#include "core/Vector3.h"

#include <cstdint>

class PathWalker {
public:
    virtual ~PathWalker() = default;

    // False once the walker's collision object is gone (or cannot be fetched again).
    virtual bool present() = 0;
    // The radius of the collision shape.
    virtual float shapeRadius() const = 0;
    // Within this horizontal distance the walker is at a point; it also steers this far at a time.
    virtual float reachRadius() const = 0;
    // The ground under the walker placed at point with the given radius: its height and slope
    // angle (radians). False when there is no ground there.
    virtual bool probe(const Vector3& point, float radius, float& height, float& slope) = 0;
    // The model's last position before it was blocked.
    virtual Vector3 previousPosition() const = 0;
    // The overlap watch: the item type whose overlap is noted (-1 for none), and whether the
    // walker overlapped one since the watch was cleared. A walker that touches what it watches
    // is not held to the ground by the search.
    virtual void setWatchedType(std::int32_t type) = 0;
    virtual bool touchesWatched() const = 0;
    virtual void clearTouch() = 0;
    // The process walking this collision object, or null.
    virtual void setOwner(void* pathfinder) = 0;
    virtual void* owner() const = 0;
};
