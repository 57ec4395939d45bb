/*
 * Supplies the working functions behind a table of function pointers that read and move bodies and
 * bones. defaults() builds a new table, while get() hands out one shared table by reference, so a
 * member replaced there changes what each later caller gets until it is put back. Null items are
 * accepted: the pose readers then leave the caller's position and orientation as they were.
 */
#include "creatures/humanoid/SkeletonBoneWorld.h"

#include "core/Matrix34.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace {

int realNodePose(Item* body, int nameId, Vector3& position, Quaternion& orientation)
{
    Element* element = body ? body->getElement() : nullptr;
    // A number of 0 or less means no node. The outputs stay untouched on this path, which lets a
    // caller preset a fallback pose.
    if (!element || nameId <= 0)
        return SkeletonBoneWorld::NoNode;
    // Without this the node's world transform could still belong to an earlier pose.
    element->update();
    const ElementInstance* node = element->findNode(nameId, nullptr, 0);
    if (!node)
        return SkeletonBoneWorld::NoNode;
    position = node->worldTransform * Vector3();
    Matrix34 inverse;
    const bool valid = node->worldTransform.invertSafe(inverse);
    // The inverse's rotation read back the other way round: the node's own turn in the world.
    orientation.setMatrix(inverse);
    // A node turned by 30 degrees has an inverse turned by -30, and the conjugate brings back 30.
    orientation.conjugate();
    orientation.normalize();
    return valid ? SkeletonBoneWorld::Found : SkeletonBoneWorld::InverseInvalid;
}

void realModelPose(Item* item, Vector3& position, Quaternion& orientation)
{
    // A model counts only while its item is shown; otherwise the item's stored pose is used.
    if (Element* element = item && (item->flags() & Item::flagShown) ? item->getElement() : nullptr) {
        position = element->getPosition();
        orientation = element->getOrientation();
        return;
    }
    if (!item)
        return;
    const WorldPoint p = item->getWorldPosition();
    position = Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    orientation = item->getOrientation();
}

bool realMoveItem(const ItemHandle& item, const Vector3& position, const Quaternion& orientation)
{
    // The handle arrives const, so the move runs on a local copy of it.
    return ItemHandle(item).moveWithCollision(position, orientation, true);
}

void realHideBody(Item* body)
{
    Element* element = body ? body->getElement() : nullptr;
    if (!element)
        return;
    // A body without an animation controller is still made invisible below.
    if (QOAnimCon* animation = body->getAnimController())
        animation->suspend();
    element->setAlpha(0);
    element->update();
}

bool realPlaceNpc(int npc, const Vector3& point)
{
    Combatant* combatant = combatSystem ? combatSystem->getCombatant(npc) : nullptr;
    QOMovementCon* controller = combatant ? combatant->controller() : nullptr;
    return !controller || controller->cacheIn(point, controller->getYaw(), false);
}

} // namespace

SkeletonBoneWorld SkeletonBoneWorld::defaults()
{
    SkeletonBoneWorld world;
    world.nodePose = realNodePose;
    world.modelPose = realModelPose;
    world.moveItem = realMoveItem;
    world.hideBody = realHideBody;
    world.placeNpc = realPlaceNpc;
    return world;
}

SkeletonBoneWorld& SkeletonBoneWorld::get()
{
    static SkeletonBoneWorld world = defaults();
    return world;
}
