/*
 * Connects the steerable vehicle to the rest of the game. Three event handlers create or remove
 * it, track its riders and let a user board, while installVehicleUsecode fills the VehicleHooks
 * table with the local functions through which the vehicle reaches models, items, controls and
 * music. A shot starts in fireMissile, which makes the missile item and its mover, and goes on to
 * launchVehicleMissile, which ties the mover to callback entries 3 and 4. Those entries lead to
 * missileStep and missileEnd, so installVehicleUsecode has to run before the first launch.
 */
#include "usecode/VehicleUsecodeHandlers.h"

#include "motion/animation/FrameCallbackTable.h"
#include "motion/movement/QOMovementCon.h"
#include "motion/supports/SteerableVehicle.h"
#include "motion/supports/VehicleHooks.h"
#include "npc/ActivityWorldQueries.h"
#include "npc/AvatarControl.h"
#include "npc/CombatSystem.h"
#include "npc/CombatSystemQueries.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "talk/GlobalFlags.h"
#include "usecode/MeshAttachPoint.h"
#include "usecode/NewItemMover.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemGroupRegistry.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

#include <cmath>
#include <limits>

namespace {

constexpr int missileType = 4213;
constexpr int missileStepEntry = 3;
constexpr int missileEndEntry = 4;
constexpr int missileDamage = 16;
constexpr int missileDamageKind = 515;
constexpr float missileReach = 3000.0f;
constexpr float missileSpeed = 1.5f;
// The combat system's hit test looks for a combatant at the missile and up to four steps of 32
// units along its heading.
constexpr float missileHitStep = 32.0f;
constexpr int missileHitSteps = 4;
// The mover's time (its remaining distance) and rate (the speed it counts that down by).
constexpr float missileTime = 4000.0f;
// Lies 100 below missileTime, so the first 100 of the countdown pass before missileStep begins to
// top the time up.
constexpr float missileKeptTime = 3900.0f;
constexpr float missileRateRaise = 0.025f;
// Half of missileRateRaise: two top-ups use up the raise (0.025 - 2 * 0.0125 = 0), and later ones
// take the rate below the speed the mover started with.
constexpr float missileRateDrop = 0.0125f;

bool isCharacter(const Item* item)
{
    return Item::isLive(item) && item->type() < MovingSupport::firstItemType;
}

bool isAvatar(const Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    return item && world && world->avatar() == item;
}

bool attachPoint(Item* item, int kind, Vector3& position, float& heading)
{
    MeshAttachPoint point(item, kind, 0);
    // On failure position and heading keep the caller's values; both are written only when the
    // point exists.
    if (!point.isValid())
        return false;
    position = point.getPosition();
    Quaternion turn = point.getTransform();
    // The point's own turn is combined with the element's orientation before the angle about z is
    // taken, so the heading follows the way the model faces. Without an element the point's turn
    // is used alone.
    if (point.element)
        turn = Quaternion::product(point.element->getOrientation(), turn);
    heading = turn.getRotationZ();
    return true;
}

// The seat walk: a character is put on the point facing the heading.
void moveItemToward(Item* item, const Vector3& point, float heading)
{
    // An item with a movement controller is moved through that controller; direct placing is the
    // fallback for a live item that has none.
    if (QOMovementCon* controller = MovingSupport::controllerOf(item))
        controller->teleport(point, heading, 20.0f, false);
    else if (Item::isLive(item))
        ItemHandle(item).place(WorldPoint(point), Quaternion::fromAxisLetter('z', heading), false);
}

// The nearest shown item of the base type within radius (a square) of the point, at any height.
Item* nearestItemOfType(int type, const Vector3& point, int radius)
{
    ActivityQuery query;
    const WorldPoint at(point);
    query.x = at.x;
    query.y = at.y;
    query.z = at.z;
    query.heightBand = std::numeric_limits<std::int32_t>::max();
    return findNearestItem(type, radius, query);
}

Item* npcItem(int npc)
{
    NPCRecord* record = getNpcRecord(npc);
    Item* item = record ? record->getItem() : nullptr;
    // An NPC whose item lies in a store other than the current one counts as absent, so callers
    // get null for it just as for a missing record.
    return Item::isLive(item) && item->holdingStore() == currentItemStore ? item : nullptr;
}

// The vehicle takes the player's controls (the keys and the mouse steer it); null gives them
// back to the avatar.
void setControlledObject(Item* object)
{
    if (!avatarControl)
        return;
    // The two directions mirror each other: the object is set before ship mode is entered, and
    // ship mode is left before control returns to the avatar. Without a world the controlled
    // object becomes null.
    if (object) {
        avatarControl->setControlledObject(object);
        avatarControl->enterShipMode();
    } else {
        avatarControl->leaveShipMode();
        avatarControl->setControlledObject(usecodeWorld() ? usecodeWorld()->avatar() : nullptr);
    }
}

bool fireMissile(Item* /*vehicle*/, Item* shooter, const Vector3& muzzle, const Vector3& direction)
{
    ItemHandle missile;
    // Creation may fail at the muzzle itself, so the start moves out along the direction in steps
    // of 2 (0, 2, 4 up to 200) until an item is made. The distances hold for a direction of length
    // 1.
    for (int step = 0; step <= 200 && !missile.get(); step += 2)
        missile = createItemOfType(missileType, WorldPoint(muzzle + direction * static_cast<float>(step)), 0);
    Item* made = missile.get();
    if (!made)
        return false;
    if (Element* model = usecodeWorld() ? usecodeWorld()->element(made) : nullptr)
        model->flags |= ItemGroupRegistry::GroupElementFlag;
    // The target is measured from where the missile was really made, not from the muzzle: one
    // created 10 units out aims at a point 3010 units from the muzzle.
    const Vector3 from = Vector3(static_cast<float>(made->getWorldPosition().x),
                                 static_cast<float>(made->getWorldPosition().y),
                                 static_cast<float>(made->getWorldPosition().z));
    NewItemMover* mover =
        startItemMover(made, WorldPoint(from + direction * missileReach), missileSpeed, NewItemMover::noCollision);
    if (!mover)
        return false;
    std::int32_t trail = 0;
    if (itemGroupRegistry) {
        trail = itemGroupRegistry->createGroup(20, 255, 0);
        itemGroupRegistry->spawnAtItem(trail, missile, Vector3(2, 2, 2), 140, true);
    }
    // The shooter is passed on as a type number, not as a pointer, and missileStep looks its
    // combatant up again on each step. A shooter that is not live gives credit 0.
    launchVehicleMissile(*mover, Item::isLive(shooter) ? shooter->type() : 0, trail);
    return true;
}

Item* moverItem(Process* mover)
{
    // A process of another kind, or null, gives null here, so the callbacks need only test the
    // item.
    auto* moving = dynamic_cast<NewItemMover*>(mover);
    return moving ? moving->getItem().get() : nullptr;
}

// Each step: the mover's time is kept up while its rate runs down, the trail follows a shown
// missile, and a character within reach takes the blow.
void missileStep(Process* mover, int credit, int trail)
{
    if (auto* moving = dynamic_cast<NewItemMover*>(mover)) {
        LinearMotion& motion = moving->motion();
        // For example, a remaining time of 3850 goes back to 3900 and costs the rate 0.0125. This
        // comes before the tests on the missile, so the time is kept up for a hidden missile too.
        if (motion.remaining < missileKeptTime) {
            motion.remaining = missileKeptTime;
            motion.speed -= missileRateDrop;
        }
    }
    Item* missile = moverItem(mover);
    if (!Item::isLive(missile) || !(missile->flags() & Item::flagShown))
        return;
    if (itemGroupRegistry)
        itemGroupRegistry->spawnAtItem(trail, ItemHandle(missile), Vector3(2, 2, 2), 140, true);
    UsecodeWorld* world = usecodeWorld();
    if (!world || !combatSystem)
        return;
    // Four steps of 32 let the search reach 128 units ahead of the missile.
    Combatant* hit = findCombatantAhead(*combatSystem, missile, combatSystem->getCombatant(credit), missileHitStep,
                                        missileHitSteps);
    if (!hit)
        return;
    // The blow's position is read from the missile, so the damage has to be dealt before the item
    // is destroyed. The mover is ended last because it has nothing left to move.
    hit->record().receiveDamage(missileDamage, world->boundsCentre(missile), missileDamageKind, 0, credit);
    ItemHandle(missile).destroy();
    mover->terminate();
}

void missileEnd(Process* mover, int /*status*/, int /*credit*/, int /*trail*/)
{
    // The missile may be gone already, since missileStep destroys it on a hit; the live test keeps
    // this from acting on it again.
    if (Item* missile = moverItem(mover); Item::isLive(missile))
        ItemHandle(missile).destroy();
}

SteerableVehicle* vehicleOf(Item* item)
{
    // A support that is not a steerable vehicle gives null, and vehicleUse then does nothing.
    return dynamic_cast<SteerableVehicle*>(MovingSupport::findBySupport(item));
}

} // namespace

void vehicleFastArea(UsecodeArgs* args)
{
    Item* item = args->item.get();
    if (!item)
        return;
    if (args->arg != 1) {
        MovingSupport::destroyForItem(item);
        return;
    }
    // Keeps an item that already has a support from getting a second one. The new object is not
    // stored here; later events find it again through MovingSupport.
    if (!MovingSupport::findBySupport(item))
        new SteerableVehicle(item);
    item->setProperty(MovingSupport::chunkCrossingProperty, 1);
    if (MapItemStore* store = item->holdingStore())
        store->updateFootprint(item);
}

void vehicleContact(UsecodeArgs* args)
{
    Item* item = args->item.get();
    Item* other = args->other.get();
    // Things that are not characters neither board nor leave by contact. Past this test, a value
    // other than contactBegan is handled as the end of the contact.
    if (!item || !isCharacter(other))
        return;
    if (args->value == contactBegan) {
        MovingSupport::addRider(item, other);
        return;
    }
    // The vehicle moving itself out from under NPC 9 does not unseat it.
    if (SteerableVehicle::placingItself() && other->type() == SteerableVehicle::seatedNpc)
        return;
    MovingSupport::removeRider(item, other);
}

void vehicleUse(UsecodeArgs* args)
{
    Item* item = args->item.get();
    Item* user = args->other.get();
    if (SteerableVehicle* vehicle = vehicleOf(item); vehicle && user)
        vehicle->boardOrLeave(user, isAvatar(user));
}

void launchVehicleMissile(NewItemMover& mover, int credit, int trail)
{
    LinearMotion& motion = mover.motion();
    motion.remaining = missileTime;
    // The raise is added to the speed the mover already has, so a second call on the same mover
    // would raise it twice.
    motion.speed += missileRateRaise;
    mover.setStepCallback(missileStepEntry, credit, trail);
    mover.setCallback(missileEndEntry, credit, trail);
}

void installVehicleUsecode()
{
    SteerableVehicle::registerLoader();
    VehicleHooks& hooks = VehicleHooks::get();
    hooks.setControlledObject = setControlledObject;
    hooks.attachPoint = attachPoint;
    hooks.moveItemToward = moveItemToward;
    hooks.findNearestItem = nearestItemOfType;
    hooks.npcItem = npcItem;
    hooks.fireMissile = fireMissile;
    hooks.setGlobalFlag = [](int flag, int value) { GlobalFlags::set(flag, value); };
    // The world is looked up at each call and not when the hook is installed, so the hooks can be
    // set before a world exists; music calls made without one are dropped.
    hooks.pushMusic = [](int node, int priority, int entry, int fadeMs) {
        if (UsecodeWorld* world = usecodeWorld())
            world->pushMusic(node, priority, entry, fadeMs);
    };
    hooks.popMusic = [](int node, int fadeMs) {
        if (UsecodeWorld* world = usecodeWorld())
            world->popMusic(node, fadeMs);
    };
    // Each entry fills in just the one function its caller needs. The indices must match those
    // launchVehicleMissile gives to setStepCallback and setCallback.
    FrameCallbackEntry step;
    step.moverStep = missileStep;
    FrameCallbackTable::set(missileStepEntry, step);
    FrameCallbackEntry end;
    end.moverFinished = missileEnd;
    FrameCallbackTable::set(missileEndEntry, end);
}
