#pragma once
// Straight-line motion toward a target at a speed in world units per millisecond.

#include "core/Vector3.h"
#include "core/WorldPoint.h"

class LinearMotion {
public:
    // From the position to the target; nothing travelled yet.
    void init(const WorldPoint& position, const WorldPoint& target);
    // From the position to the position plus offset (truncated).
    void offset(const Vector3& position, const Vector3& offset);
    // The remaining distance is the whole way; the velocity points at the target with length speed
    // (zero for speed 0).
    void setSpeed(float speed);
    // The speed that takes ms for the remaining distance.
    void setDuration(float ms);
    // Moves on by ms; the current position, truncated.
    WorldPoint step(float ms);
    // As step, but the target once the remaining distance is used up.
    WorldPoint stepClamped(float ms);

    float remaining = 0.0f;
    float travelled = 0.0f;
    WorldPoint target;
    Vector3 current;
    float speed = 0.0f;
    Vector3 velocity;
};
