/*
 * Forwards changes of an element's collision body to the installed hooks and skips a placement
 * that would repeat the last one. elementMoved notes the body and pose it placed while a PoseScope
 * is open, and elementMovedUnlessPlaced compares against that note. Creating or removing a body,
 * or a contact pass that had touches, drops the note so that the next move reaches the physics
 * system.
 */
#include "world/PhysicsBodySink.h"

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "scene/Element.h"
#include "world/Item.h"

namespace {

// The body elementMoved last placed by its pose, and that pose, while a PoseScope is open.
struct PlacedPose {
    // Only compared with an element's body, never dereferenced.
    const void* body = nullptr;
    Vector3 at;
    Quaternion turn;
};

// A count, so that scopes can nest: closing an inner one takes it from 2 to 1 and keeps the note,
// and the outermost one drops it.
int poseScopes = 0;
PlacedPose placed;

// Compares exactly, without a tolerance, so even the smallest change of pose places the body
// again.
bool samePose(const Element& element)
{
    const Vector3& at = element.getPosition();
    const Quaternion& turn = element.getOrientation();
    return at.x == placed.at.x && at.y == placed.at.y && at.z == placed.at.z && turn.w == placed.turn.w &&
           turn.x == placed.turn.x && turn.y == placed.turn.y && turn.z == placed.turn.z;
}

} // namespace

PhysicsBodySink::Hooks PhysicsBodySink::hooks_;

PhysicsBodySink::PoseScope::PoseScope()
{
    ++poseScopes;
}

PhysicsBodySink::PoseScope::~PoseScope()
{
    if (--poseScopes == 0)
        forgetPlaced();
}

void PhysicsBodySink::forgetPlaced()
{
    placed.body = nullptr;
}

void PhysicsBodySink::attachItemBody(Item* item, Element* element)
{
    if (!element || !item || element->collisionBody || !hooks_.createItemBody)
        return;
    if (item->flags() & Item::flagSolid)
        createBody(item, element);
}

void PhysicsBodySink::createBody(Item* item, Element* element)
{
    forgetPlaced();
    if (element && item && !element->collisionBody && hooks_.createItemBody)
        element->collisionBody = hooks_.createItemBody(item, element);
}

void PhysicsBodySink::elementMoved(Element* element)
{
    // Dropped before the checks, so an early return leaves no older pose behind.
    forgetPlaced();
    if (!element || !element->collisionBody || !hooks_.bodyMoved)
        return;
    void* body = element->collisionBody;
    hooks_.bodyMoved(body);
    // Noted only after the hook has moved the body, and only if its place depends on nothing but
    // the element's pose; otherwise an equal pose would not prove an equal place.
    if (poseScopes > 0 && hooks_.placedByPose && hooks_.placedByPose(body))
        placed = {body, element->getPosition(), element->getOrientation()};
}

void PhysicsBodySink::elementMovedUnlessPlaced(Element* element)
{
    if (!element || !placed.body || placed.body != element->collisionBody || !samePose(*element))
        elementMoved(element);
}

void PhysicsBodySink::removeWithEvents(Element* element)
{
    if (!element || !element->collisionBody || !hooks_.removeBody)
        return;
    forgetPlaced();
    void* body = element->collisionBody;
    // Cleared before the hook runs, so code reached from the contact events finds the element
    // without a body and can't remove it twice.
    element->collisionBody = nullptr;
    hooks_.removeBody(body, true);
}

void PhysicsBodySink::contactPass(Element* element)
{
    if (element && element->collisionBody && hooks_.contactPass && hooks_.contactPass(element->collisionBody))
        forgetPlaced();
}

void PhysicsBodySink::assignRegion(Element* element)
{
    if (element && element->collisionBody && hooks_.assignRegion)
        hooks_.assignRegion(element->collisionBody);
}
