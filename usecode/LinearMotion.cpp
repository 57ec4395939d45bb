/*
 * Moves a point along a straight line at constant speed. Set the path with init or offset first,
 * then call setSpeed or setDuration, which derive the velocity from it, and only then step.
 */
#include "usecode/LinearMotion.h"

void LinearMotion::init(const WorldPoint& position, const WorldPoint& to)
{
    current = Vector3::fromPosition(position);
    target = to;
    travelled = 0.0f;
}

void LinearMotion::offset(const Vector3& position, const Vector3& by)
{
    current = position;
    target = WorldPoint(position + by);
}

void LinearMotion::setSpeed(float newSpeed)
{
    speed = newSpeed;
    const Vector3 delta = Vector3::fromPosition(target) - Vector3::fromPosition(WorldPoint(current));
    remaining = delta.length();
    if (speed == 0.0f || remaining == 0.0f) {
        velocity = Vector3::zero;
        return;
    }
    velocity = delta * (speed / remaining);
}

void LinearMotion::setDuration(float ms)
{
    // The zero-speed call is there to measure remaining: 300 units in 600 ms then give 0.5 per ms.
    setSpeed(0.0f);
    setSpeed(ms > 0.0f ? remaining / ms : 0.0f);
}

WorldPoint LinearMotion::step(float ms)
{
    const float d = speed * ms;
    remaining -= d;
    travelled += d;
    current += velocity * ms;
    return WorldPoint(current);
}

WorldPoint LinearMotion::stepClamped(float ms)
{
    const WorldPoint reached = step(ms);
    // An overshoot leaves remaining below 0, and the exact target is returned instead.
    return remaining <= 0.0f ? target : reached;
}
