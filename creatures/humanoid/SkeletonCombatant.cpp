/*
 * Fights with sword and shield, may begin buried, and breaks into loose bones at death.
 * resetCombatState can leave Rising pending; combatStep starts the climb once there is a target,
 * and onMoveDone clears the state when the controller reports back. Until then controllerBusy
 * holds other actions off. At death the bones take their places from the nodes of the old body, so
 * they are made while that body is still in place.
 */
#include "creatures/humanoid/SkeletonCombatant.h"

#include "core/CrashBox.h"
#include "core/Quaternion.h"
#include "core/Random.h"
#include "core/SaveStream.h"
#include "creatures/humanoid/SkeletonBoneWorld.h"
#include "creatures/humanoid/SkeletonMoveCon.h"
#include "creatures/humanoid/SkeletonPartTable.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"
#include "world/ItemCreation.h"

namespace {

constexpr float FacingTolerance = 0.1745f;

} // namespace

SkeletonCombatant::SkeletonCombatant(int npc) : HumanoidCombatant(npc) {}

void SkeletonCombatant::block()
{
    blockTimer = randomInRange(700, 2000);
    HumanoidCombatant::block();
}

void SkeletonCombatant::die()
{
    removeTrail(weaponTrail);
    removeTrail(bloodTrail);
    trailSettings.fill(0);
    // Taken once at the start: the equipment is put out here, and a bone whose node is not found
    // begins here too.
    const Vector3 at = position();
    NPCRecord& npc = record();
    for (int slot = 0; slot < NPCRecord::equipmentSlots; ++slot) {
        Item* held = npc.getEquipped(slot);
        if (!held)
            continue;
        // The slot is emptied before its item is destroyed, so the record does not go on naming a
        // destroyed item.
        npc.equipment[slot] = 0;
        // An item that could be put into the world is destroyed there; one that could not is
        // destroyed through its handle.
        if (Item* out = held->moveOutOfContainer(WorldPoint(at)))
            destroyItemInMap(out, 0);
        else
            ItemHandle(held).destroy();
    }
    Item* body = bodyItem();
    Vector3 scale(1.0f, 1.0f, 1.0f);
    if (body) {
        // The bones are created solid in the space this body fills, so it must stop being solid
        // first.
        body->maskFlags(~Item::flagSolid);
        scale = body->getScale();
    }
    SkeletonBoneWorld& world = SkeletonBoneWorld::get();
    for (int row = 0; row < SkeletonPartTable::count; ++row)
        scatterBone(world, row, at, scale);
    // Comes after the bones, whose poses are read from the body's model.
    Combatant::die();
    npc.stateFlags |= NPCStateFlag::DestroyBodyWithCombatant;
}

void SkeletonCombatant::scatterBone(SkeletonBoneWorld& world, int row, const Vector3& fallback, const Vector3& scale)
{
    const SkeletonPart& part = SkeletonPartTable::row(row);
    // nodePose overwrites this only when it finds the node, so the fallback stands otherwise.
    Vector3 at = fallback;
    Quaternion orientation;
    Item* body = bodyItem();
    const int pose = world.nodePose ? world.nodePose(body, SkeletonPartTable::nameId(row), at, orientation)
                                    : SkeletonBoneWorld::NoNode;
    if (pose == SkeletonBoneWorld::InverseInvalid)
        logMessage("LightToObj matrix invalid");
    ItemHandle bone = createItemAt(part.itemType, WorldPoint(at), orientation, Item::flagSolid);
    if (!bone.get()) {
        // No room where the node was: made loose, then solid on the nearest free place.
        bone = createItemAt(part.itemType, WorldPoint(at), orientation, 0);
        Item* loose = bone.get();
        // Only this bone is given up; die() goes on with the remaining rows.
        if (!loose)
            return;
        loose->setFlagWord(loose->flags() | Item::flagSolid);
        bone.placeNearestFree(WorldPoint(at));
    }
    // Fetched from the handle again, since either branch above may have filled it.
    Item* item = bone.get();
    if (!item)
        return;
    item->setScale(scale, true);
    // The upward part is 5 to 10 and the sideways parts -5 to 5, so each bone starts upward.
    // Separate statements fix the order of the draws, which C++ leaves open between the arguments
    // of one call.
    const float z = static_cast<float>(randomInRange(5, 10));
    const float y = static_cast<float>(randomInRange(-5, 5));
    const float x = static_cast<float>(randomInRange(-5, 5));
    item->launch(Vector3(x, y, z));
    // Two rows carry the sounds of the fall; the other nine bones fly silently.
    if (row == SkeletonPartTable::torsoRow)
        item->playSound("Reserved 0", nullptr, 0);
    else if (row == SkeletonPartTable::neckRow)
        item->playSound("Death - Normal", nullptr, 0);
}

void SkeletonCombatant::onAttackedBy(Combatant* /*attacker*/)
{
    if (!engaged || !isFree())
        return;
    const int roll = randomInRange(0, 100);
    // 25 of the 101 possible rolls raise the guard, about one in four.
    if (roll >= 26 && roll <= 50)
        actionStep = static_cast<std::int32_t>(HumanoidAction::Block);
}

bool SkeletonCombatant::controllerBusy() const
{
    return isRising() || HumanoidCombatant::controllerBusy();
}

void SkeletonCombatant::onMoveDone(int value1, int value2, int extra)
{
    // The report ends the climb and goes no further. Its values are not looked at, so a refused
    // climb clears the state just as a finished one does.
    if (isRising()) {
        action = HumanoidAction::None;
        return;
    }
    HumanoidCombatant::onMoveDone(value1, value2, extra);
}

bool SkeletonCombatant::save(std::FILE* stream) const
{
    return HumanoidCombatant::save(stream) && SaveStream::writeI32(saveVersion, stream) &&
           SaveStream::writeI32(blockTimer, stream);
}

bool SkeletonCombatant::load(std::FILE* stream)
{
    if (!HumanoidCombatant::load(stream))
        return false;
    std::int32_t version = 0;
    if (!SaveStream::readI32(version, stream) || version > saveVersion || !SaveStream::readI32(blockTimer, stream))
        return false;
    // A skeleton saved buried still takes targets without its sight test: from under the ground it
    // would never see one.
    if (actionStep == Rising)
        scanThrottled = 0;
    return true;
}

void SkeletonCombatant::resetCombatState()
{
    HumanoidCombatant::resetCombatState();
    blockTimer = 0;
    action = HumanoidAction::None;
    actionStep = 0;
    equipDefaultWeapon();
    // Only the skeleton's own controller can lie buried; a body driven by any other stays up.
    Item* body = bodyItem();
    // Null both for another kind of controller and for none at all, so the one test below covers
    // both.
    auto* skeletonCon = dynamic_cast<SkeletonMoveCon*>(controller());
    if (body && (body->flags() & BuriedFlag) && skeletonCon) {
        skeletonCon->bury();
        actionStep = Rising;
        scanThrottled = 0;
    }
    bleeds = 0;
    leavesPools = 0;
    leavesStain = 0;
}

bool SkeletonCombatant::combatStep(std::uint32_t frameStep)
{
    if (!tickStun(frameStep))
        return false;
    // The result is not used: here a guard that runs out brings no counter-attack.
    countGuardDown(blockTimer, frameStep);
    // Kept from before the decision, so the voice plays only when the target changes.
    const std::int32_t previous = target;
    // A failed decision can leave the last target index standing: it counts as no target.
    if (!decideAction(true, true) || target == -1) {
        standDown();
        return false;
    }
    if (target != previous)
        playVoice("Notice");
    if (attackDelay > 0)
        attackDelay -= static_cast<std::int32_t>(frameStep);
    if (isFree() && actionStep != 0) {
        switch (actionStep) {
        case static_cast<std::int32_t>(HumanoidAction::Attack):
            // Taken: left pending, the swing would start again whenever the last one ended,
            // however far the target had gone.
            actionStep = 0;
            attack();
            // True is returned only in the step that starts a swing.
            return true;
        case static_cast<std::int32_t>(HumanoidAction::Block):
            block();
            break;
        case static_cast<std::int32_t>(HumanoidAction::GetUp):
            getUp();
            break;
        case Rising:
            startRising();
            break;
        default:
            break;
        }
        return false;
    }
    // A free skeleton with a pending action has already returned above, so closing in happens only
    // when nothing is waiting.
    if (action == HumanoidAction::None && isFree())
        fightStep();
    return false;
}

void SkeletonCombatant::fightStep()
{
    closeIn(FacingTolerance, 1.0f);
}

void SkeletonCombatant::startRising()
{
    // State and pending action are set before climb(), because a climb refused at once may report
    // during that call, and onMoveDone must then find Rising to clear it.
    action = static_cast<HumanoidAction>(Rising);
    actionStep = 0;
    if (QOMovementCon* c = controller())
        c->climb();
    // Once it climbs, the sight test that the buried state went without applies again.
    scanThrottled = 1;
}

int SkeletonCombatant::chooseAttack(int attack)
{
    if (attack != 0)
        return attack;
    return drawAttack();
}

bool SkeletonCombatant::isReadyToAttack()
{
    // Measured against the present target, so a swing does not start at one beyond the weapon's
    // reach.
    return HumanoidCombatant::isReadyToAttack() && distanceTo(target, true, true) <= weaponReach;
}

void SkeletonCombatant::equipDefaultWeapon()
{
    equipCarriedOrMade(5, ShieldType, false);
    equipCarriedOrMade(1, WeaponType, true);
}
