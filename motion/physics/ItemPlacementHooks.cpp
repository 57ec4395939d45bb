/*
 * Connects item placement to the collision objects through function pointers in ItemBodyOps and
 * the overlap test of Item. The callbacks receive a body as void* and cast it back, so a caller
 * must pass a CollisionObject. prepareFit and settle both act only on a body that is not yet
 * active, and both make it active, so whichever runs first decides how it enters the world.
 */
#include "motion/physics/ItemPlacementHooks.h"

#include "motion/collision/CollisionObject.h"
#include "motion/physics/GlobalPhysics.h"
#include "motion/physics/ItemPhysicsBody.h"
#include "world/Item.h"
#include "world/ItemBodyOps.h"

namespace {

// Bits a body that was never positioned takes before a fit test: active, first placement, and
// entered into the lists by the test.
constexpr std::uint32_t FitTestBits =
    CollisionObject::FlagActive | CollisionObject::FlagFirstPlacement | CollisionObject::FlagNotInLists;

// An item without a collision object cannot overlap anything and counts as free.
bool isFree(Item* item, bool recordContacts)
{
    CollisionObject* object = GlobalPhysics::objectOf(item);
    return !object || object->testFit(false, recordContacts);
}

void prepareFit(void* body)
{
    auto* object = static_cast<CollisionObject*>(body);
    if (!(object->flags & CollisionObject::FlagActive))
        object->flags |= FitTestBits;
}

void settle(void* body, const Vector3& position)
{
    auto* object = static_cast<CollisionObject*>(body);
    if (object->flags & CollisionObject::FlagActive)
        return;
    // Leftover motion is zeroed, so a body placed at rest does not carry on with its old speed or
    // spin.
    if (ItemPhysicsBody* motion = object->body) {
        motion->velocity = Vector3();
        motion->angularMomentum = Vector3();
        motion->angularVelocity = Vector3();
    }
    object->flags |= CollisionObject::FlagActive;
    object->resortEndpoints();
    object->computeBounds(position);
    object->refreshContacts();
}

// Null when the body has no motion record; the item handle may also yield null for a record that
// exists.
Item* motionItem(void* body)
{
    const ItemPhysicsBody* motion = static_cast<CollisionObject*>(body)->body;
    return motion ? motion->item.get() : nullptr;
}

// Only the water level is copied. False means the source has no motion record or the target could
// not get one.
bool copyRegion(void* to, void* from)
{
    const ItemPhysicsBody* source = static_cast<CollisionObject*>(from)->body;
    auto* target = static_cast<CollisionObject*>(to);
    if (!source)
        return false;
    // Launching with zero vectors is how a target without a motion record obtains one. The launch
    // may fail to provide it, hence the second check.
    if (!target->body && globalPhysics && target->item)
        globalPhysics->launch(target->item, Vector3(), Vector3());
    if (!target->body)
        return false;
    target->body->waterLevel = source->waterLevel;
    return true;
}

} // namespace

void ItemPlacementHooks::install()
{
    ItemBodyOps& ops = ItemBodyOps::get();
    ops.prepareFit = prepareFit;
    ops.settle = settle;
    ops.motionItem = motionItem;
    ops.copyRegion = copyRegion;
    Item::setOverlapTest(isFree);
}

// Resets what install set, so no callback into this layer remains registered.
void ItemPlacementHooks::uninstall()
{
    ItemBodyOps& ops = ItemBodyOps::get();
    ops.prepareFit = nullptr;
    ops.settle = nullptr;
    ops.motionItem = nullptr;
    ops.copyRegion = nullptr;
    Item::setOverlapTest(nullptr);
}
