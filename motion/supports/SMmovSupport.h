#pragma once
// An item process that spins one node of its item's model about an axis at a number of turns per
// second, once the node has left its rest orientation. Made one per item by its starter, which
// adds each to an owner's list.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "world/ItemProcess.h"

#include <list>

class ElementInstance;

class SMmovSupport : public ItemProcess {
public:
    // One per item of the list, each added to owner.
    static void startFor(const std::list<Item*>& items, ElementInstance* (*nodeOf)(Item* item), const Vector3& axis,
                         float turnsPerSecond, std::list<SMmovSupport*>& owner);

    SMmovSupport(Item* item, ElementInstance* node, const Vector3& axis, float turnsPerSecond);

    void run() override;
    // One step of the given frame milliseconds.
    void step(float frameMilliseconds);

    ItemHandle item;
    ElementInstance* node = nullptr;
    Vector3 axis;
    Quaternion rest = Quaternion::identity;
    float speed = 0.0f;

private:
    std::uint32_t lastTick_ = 0;
    bool ticking_ = false;
};
