/*
 * Runs two fighters on one request scheme: fightStep picks a single thing to do, such as drawing
 * the bow, backing away or turning, and asks for a shot only by setting actionStep. attack() then
 * supplies an arrow and sets the wait before the next shot from the target's distance. bowRange
 * ties the parts together: equipDefaultWeapon fills it during a reset, and the delay, the
 * readiness test and the saved record all read it. The timid kind shares retreat() but its own
 * fightStep requests no attack.
 */
#include "creatures/humanoid/ArcherCombatant.h"

#include "core/Random.h"
#include "core/SaveStream.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "npc/WeaponTable.h"
#include "world/Item.h"

#include <cmath>

namespace {

constexpr int BowClass = 4;
constexpr float FacingTolerance = 0.0873f;
constexpr float RadiansPerDegree = 3.14159265f / 180.0f;

Combatant* combatantOf(int npc)
{
    return combatSystem ? combatSystem->getCombatant(npc) : nullptr;
}

} // namespace

ArcherCombatant::ArcherCombatant(int npc) : HumanoidCombatant(npc) {}

// The delay grows linearly with distance: with a bowRange of 2000, a target at 500 gives 500 *
// 4000 / 2000 + 1000 = 2000 ms. Nothing caps it, so a distance beyond the range gives more than
// 5000.
std::int32_t ArcherCombatant::shotDelay(float distance) const
{
    // A bow without a range shoots as at its full range rather than dividing by zero.
    if (bowRange <= 0.0f)
        return 5000;
    return static_cast<std::int32_t>(distance * 4000.0f / bowRange + 1000.0f);
}

void ArcherCombatant::attack()
{
    NPCRecord& npc = record();
    if (Item* arrow = npc.giveNewItem(ArrowType); arrow && npc.isSlotEmpty(NPCRecord::quiverSlot))
        npc.equipItem(NPCRecord::quiverSlot, arrow);
    HumanoidCombatant::attack();
    // Set after the base attack, so this distance-based delay replaces whatever attackDelay held
    // before.
    attackDelay = shotDelay(distanceTo(target, true, true));
}

bool ArcherCombatant::save(std::FILE* stream) const
{
    return HumanoidCombatant::save(stream) && SaveStream::writeI32(saveVersion, stream) &&
           SaveStream::write(&bowRange, sizeof bowRange, 1, stream) == 1 &&
           SaveStream::write(&holdGround, 1, 1, stream) == 1;
}

// Reads in the order save() writes, base record first. The values go into locals, so a failed read
// leaves bowRange and holdGround as they were, although the base part has already been loaded.
bool ArcherCombatant::load(std::FILE* stream)
{
    if (!HumanoidCombatant::load(stream))
        return false;
    std::int32_t version = 0;
    float range = 0.0f;
    std::uint8_t hold = 0;
    if (!SaveStream::readI32(version, stream) || version > saveVersion ||
        SaveStream::read(&range, sizeof range, 1, stream) != 1 || SaveStream::read(&hold, 1, 1, stream) != 1 ||
        !std::isfinite(range))
        return false;
    bowRange = range;
    holdGround = hold;
    return true;
}

// Calls Combatant's reset by name, so no humanoid-level reset runs in between. Both switches come
// from the body item's flags: 0xC000 sets the two of them, and without a body both are 0.
void ArcherCombatant::resetCombatState()
{
    Combatant::resetCombatState();
    equipDefaultWeapon();
    attackIndex = 0;
    const Item* body = bodyItem();
    const std::uint32_t flags = body ? body->flags() : 0;
    holdGround = (flags & HoldGroundFlag) ? 1 : 0;
    needsSight = (flags & NeedsSightFlag) ? 1 : 0;
}

void ArcherCombatant::equipDefaultWeapon()
{
    // Cleared first, so a bow without a weapon record leaves 0, and isReadyToAttack then refuses
    // any target farther than 0.
    bowRange = 0.0f;
    ItemHandle bow;
    if (!findCarriedWeapon(BowClass, bow))
        bow = ItemHandle(record().ensureHasItem(BowType));
    WeaponRecord row;
    if (const Item* held = bow.get(); held && getWeaponRecord(held->type(), row))
        bowRange = row.reach;
    equipCarriedOrMade(BowClass, BowType, true);
    NPCRecord& npc = record();
    if (Item* arrows = npc.ensureHasItem(ArrowType); arrows && npc.isSlotEmpty(NPCRecord::quiverSlot))
        npc.equipItem(NPCRecord::quiverSlot, arrows);
    action = HumanoidAction::None;
    actionStep = 0;
}

bool ArcherCombatant::isReadyToAttack()
{
    return HumanoidCombatant::isReadyToAttack() && distanceTo(target, true, true) <= bowRange &&
           (!needsSight || canSee(target));
}

bool ArcherCombatant::combatStep(std::uint32_t frameStep)
{
    return armedStep(frameStep);
}

// The order is the priority: weapon, retreat, facing, shot. An archer that is too close but still
// busy or pathing falls through and may turn or shoot instead, and one whose target is out of
// range just keeps facing it.
void ArcherCombatant::fightStep()
{
    if (!isArmed()) {
        drawWeapon(1.0f);
        return;
    }
    const float distance = distanceTo(target, true, true);
    if (attacksExhausted())
        holdGround = 1;
    if (distance < RetreatDistance && !holdGround && !controllerBusy() && !isPathing())
        retreat();
    else if (!isFacing(target, FacingTolerance))
        turnToward(target);
    else if (distance <= bowRange && attackDelay <= 0 && isReadyToAttack())
        actionStep = static_cast<std::int32_t>(HumanoidAction::Attack);
}

void ArcherCombatant::retreat()
{
    const Combatant* other = combatantOf(target);
    if (!other)
        return;
    const Vector3 own = position();
    // An attack limit of 0 (possible after a load) spreads as wide as the last retreat of any.
    const int spread = maxAttacks > 0 ? 135 / maxAttacks * attackCount : 135;
    const float angle = static_cast<float>(randomInRange(-spread - 45, spread + 45)) * RadiansPerDegree;
    // The added 1 avoids dividing by zero before the first attack. Each attack shortens the walk:
    // 256 to 640 units at count 0, 128 to 320 at count 1.
    const float walk = static_cast<float>(randomInRange(256, 640)) / static_cast<float>(attackCount + 1);
    moveToPoint(own + turnedAboutVertical(horizontalWay(other->position(), own, walk), angle), walk, 1, false, false);
}

// Does not go through the archer's reset, so no bow or arrows are handed out here. The ability
// change adds AvoidWater and removes both swimming bits while keeping the others.
void TimidCombatant::resetCombatState()
{
    Combatant::resetCombatState();
    attackIndex = 0;
    holdGround = 0;
    if (QOMovementCon* c = controller()) {
        c->setHeightTolerance(HeightTolerance);
        c->setAbilities((c->abilities() | QOMovementCon::AvoidWater) &
                        ~static_cast<std::uint32_t>(QOMovementCon::Swim | QOMovementCon::TreadWater));
    }
}

void TimidCombatant::fightStep()
{
    const float distance = distanceTo(target, true, true);
    if (attacksExhausted())
        holdGround = 1;
    // Any one of these conditions rules out a retreat, and the step is then spent on facing the
    // target.
    if (distance >= RetreatDistance || holdGround || controllerBusy() || isPathing()) {
        if (!isFacing(target, FacingTolerance))
            turnToward(target);
        return;
    }
    retreat();
}
