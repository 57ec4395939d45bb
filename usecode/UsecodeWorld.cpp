/*
 * Default bodies for the world services that usecode scripts call, most of them handing the
 * request to an item handle, a movement controller, the combat system or an item search. Where a
 * body needs a position, a map number or the avatar, it calls the pure virtuals of the same
 * object, so a derived world supplies that data and may still override the body. Callers reach the
 * world through one global pointer, which must be set before use and tested for null.
 */
#include "usecode/UsecodeWorld.h"

#include "core/ScalarMath.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/ActivityWorldQueries.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "npc/AvatarControl.h"
#include "usecode/ItemMotion.h"
#include "usecode/TurnToAngleProcess.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemHandle.h"
#include "world/MapItemStore.h"

#include <cmath>

namespace usecodeworld {
// Not owned: setting another world or null deletes nothing, so the installer must keep the object
// alive while it is set.
UsecodeWorld* installed = nullptr;
} // namespace usecodeworld

bool UsecodeWorld::isShown(const Item* item) const
{
    return item && (item->flags() & Item::flagShown);
}

// Liveness is tested first, so the item is only asked about its model once it is known to be live.
bool UsecodeWorld::isModelShown(Item* item) const
{
    return Item::isLive(item) && item->isShown();
}

void UsecodeWorld::scaleMovement(Item* npc, float scale)
{
    // The handle is made only for a live item; a dead one takes the same do-nothing path as one
    // without a controller.
    if (QOMovementCon* controller = Item::isLive(npc) ? QOMovementCon::controllerOf(ItemHandle(npc)) : nullptr)
        controller->setScale(scale);
}

void UsecodeWorld::destroyItem(Item* item)
{
    ItemHandle(item).destroy();
}

Item* UsecodeWorld::createItem(int type, const WorldPoint& point, const Quaternion& orientation, std::uint32_t flags)
{
    return createItemAt(type, point, orientation, flags).get();
}

void UsecodeWorld::setItemType(Item* item, int type)
{
    ItemHandle(item).setType(type);
}

bool UsecodeWorld::lowerByOne(Item* item)
{
    constexpr int npcTypes = 512;
    if (!item)
        return false;
    // An NPC without a controller falls through to the plain move below.
    if (item->type() < npcTypes) {
        if (QOMovementCon* controller = QOMovementCon::controllerOf(ItemHandle(item)))
            return controller->teleport(controller->getPositionRef() - Vector3(0.0f, 0.0f, 1.0f),
                                        controller->getYaw(), 0.0f, false);
    }
    WorldPoint lower = position(item);
    lower.z = static_cast<std::int16_t>(lower.z - 1);
    return ItemHandle(item).moveTo(lower, false);
}

void UsecodeWorld::rebuildPhysicsBody(Item* item)
{
    ItemHandle(item).rebuildPhysicsBody(false);
}

namespace usecodeworld {
constexpr std::int32_t creatureRadius = 1000;
// Passed where findNearestTagged passes its heightBand, so it limits the height difference, not
// the kind of item.
constexpr std::int32_t creatureFilter = 1408;
constexpr float turnThreshold = 0.05f;
} // namespace usecodeworld

Item* UsecodeWorld::findNearestCreature(Item* around, int key, bool byTag, int mode)
{
    using usecodeworld::creatureFilter, usecodeworld::creatureRadius;
    return byTag ? findNearestTaggedItem(around, key, creatureRadius, creatureFilter, mode, around)
                 : findNearestItem(around, key, creatureRadius, creatureFilter, mode, around);
}

Item* UsecodeWorld::findNearestTagged(Item* around, int tag, int radius, int heightBand, int flags)
{
    return findNearestTaggedItem(around, tag, radius, heightBand, flags, around);
}

void UsecodeWorld::makeHostile(Item* npc, Item* foe)
{
    if (combatSystem)
        combatSystem->setEnemy(npc, foe);
}

void UsecodeWorld::turnToward(Item* npc, Item* target)
{
    QOMovementCon* controller = QOMovementCon::controllerOf(ItemHandle(npc));
    if (!controller || !target)
        return;
    // Target minus NPC, folded so that on a wrapping map the NPC turns the short way across the
    // seam.
    const Vector3 d = wrapDelta(Vector3::fromPosition(position(target)), Vector3::fromPosition(position(npc)));
    // Heading 0 looks along +y: d = (0, 10) gives 0, and d = (10, 0) gives -pi/2.
    const float heading = std::atan2(-d.x, d.y);
    // The absolute difference treats left and right alike; a smaller one starts no turn process.
    if (std::fabs(angleDifference(heading, controller->getYaw())) > usecodeworld::turnThreshold)
        startTurnToAngle(npc->type(), nullptr, heading, nullptr, 0);
}

void UsecodeWorld::refileFootprint(Item* item)
{
    // An item that no map store holds has no cells to update and is left alone.
    if (MapItemStore* store = ItemHandle(item).itemStore())
        store->updateFootprint(item);
}

Item* UsecodeWorld::npcItem(int npc)
{
    return getNpcItem(npc);
}

int UsecodeWorld::avatarGoldRoom()
{
    return getAvatarGoldRoom(avatar());
}

bool UsecodeWorld::placeNearestFree(Item* item, const WorldPoint& point)
{
    return ItemHandle(item).placeNearestFree(point);
}

void UsecodeWorld::setEngaged(Item* npc, bool engaged)
{
    // An NPC's type doubles as its number in the combat system's lookup.
    Combatant* combatant = combatSystem ? combatSystem->getCombatant(npc->type()) : nullptr;
    if (!combatant)
        return;
    if (engaged)
        combatant->engage(false);
    else
        combatant->disengage();
}

void UsecodeWorld::setAppearance(Item* item, int appearance)
{
    item->setAppearanceInMap(static_cast<std::uint16_t>(appearance), currentMap());
}

void UsecodeWorld::playNamedSound(Item* item, const char* name, const char* templateName)
{
    item->playSound(name, templateName, 0);
}

bool UsecodeWorld::isItemSoundPlaying(Item* item)
{
    return item->isSoundPlaying(false);
}

bool UsecodeWorld::isLoadedCell(int x, int y) const
{
    return isFastAreaCell(x, y);
}

void UsecodeWorld::stopAvatar()
{
    if (avatarControl)
        avatarControl->stopAvatar(false);
}

UsecodeWorld* usecodeWorld()
{
    return usecodeworld::installed;
}

void setUsecodeWorld(UsecodeWorld* world)
{
    usecodeworld::installed = world;
}
