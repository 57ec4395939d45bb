/*
 * Turns a model node of each listed item by an angle worked out from the time since that item's
 * process last ran.
 */
#include "motion/supports/SMmovSupport.h"

#include "scene/DrawClock.h"
#include "scene/ElementInstance.h"

#include <algorithm>

void SMmovSupport::startFor(const std::list<Item*>& items, ElementInstance* (*nodeOf)(Item* item),
                            const Vector3& axis, float turnsPerSecond, std::list<SMmovSupport*>& owner)
{
    for (Item* item : items)
        owner.push_back(new SMmovSupport(item, nodeOf ? nodeOf(item) : nullptr, axis, turnsPerSecond));
}

SMmovSupport::SMmovSupport(Item* moved, ElementInstance* turned, const Vector3& turnAxis, float turnsPerSecond)
    : item(moved), node(turned), axis(turnAxis), speed(turnsPerSecond)
{
    setName("SMmovSupport");
    addItem(moved);
    setMapToCurrent();
}

void SMmovSupport::run()
{
    const std::uint32_t now = DrawClock::now();
    // The first run has no earlier tick to measure from, so it steps by 0. Later gaps are cut to
    // 200 ms, which limits the jump after a stall.
    const float dt = ticking_ ? std::min(200.0f, static_cast<float>(now - lastTick_)) : 0.0f;
    lastTick_ = now;
    ticking_ = true;
    step(dt);
}

void SMmovSupport::step(float frameMilliseconds)
{
    if (!node || node->getOrientation() == rest)
        return;
    // At 0.5 turns per second, 200 ms gives a tenth of a turn, about 0.63 radians.
    const float angle = frameMilliseconds * speed * 6.2831853f / 1000.0f;
    node->setOrientation(Quaternion::product(Quaternion::fromAxisAngle(axis, angle), node->getOrientation()));
}
