/*
 * Drains a weak NPC over a time window while the caster pays in hit points. The constructor fixes
 * the amounts in advance: what is drained, whether that kills, and what the caster loses. run
 * plays two effects in turn, and the second one starts the clock upkeepMs; past drainStartMs each
 * run calls drain, until that closes the window and sets stage 3. The target stays frozen from the
 * cast to the end of the window, so run, drain, terminate and load must all keep the frozen flag
 * right.
 */
#include "magic/spells/SpellDeath.h"

#include "core/SaveFields.h"
#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/SpellMaker.h"
#include "magic/spells/SpellTargets.h"
#include "npc/CombatSystem.h"
#include "npc/DamageResistances.h"
#include "npc/NPCRecord.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <algorithm>

namespace spelldeath {

constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr std::uint32_t recordVersion = 1;
constexpr int CastVariant = 2;
constexpr int StrikeVariant = 3;

NPCRecord* npcRecordOf(const Item* item)
{
    return Item::isLive(item) && item->type() < 512 ? getNpcRecord(item->type()) : nullptr;
}

Vector3 positionOf(Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    return Vector3::fromPosition(world ? world->position(item) : item->getWorldPosition());
}

} // namespace spelldeath

SpellDeath::SpellDeath(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    // A cast on oneself ends here, before any amount is worked out.
    if (casterItem == targetItem) {
        fail();
        return;
    }
    procType = ProcType;
    setName("SpellDeath");
    UsecodeWorld* world = usecodeWorld();
    if (world && Item::isLive(targetItem))
        targetScale = world->scale(targetItem).z;
    if (const NPCRecord* victim = spelldeath::npcRecordOf(targetItem)) {
        drainAmount = static_cast<std::uint16_t>(std::min<int>(victim->hitPoints, MostDrained));
        const float resistance = getCreatureResistance(victim->creatureType, DeathDamageType);
        // The resistance is a multiplier on the drain: 60 hit points at 1.0 make 60 >= 60, which
        // is lethal; at 0.5 they make 30, which is not; 120 hit points at 1.0 are capped to 100
        // and survive.
        lethal = resistance * static_cast<float>(drainAmount) >= static_cast<float>(victim->hitPoints) ? 1 : 0;
    }
    // The fraction is cut off: a maximum of 75 costs 56.
    if (const NPCRecord* payer = spelldeath::npcRecordOf(casterItem))
        casterCost = static_cast<std::uint16_t>(static_cast<float>(payer->maxHitPoints) * 0.75f);
}

SpellDeath::SpellDeath()
{
    procType = ProcType;
    setName("SpellDeath");
}

bool SpellDeath::canCastOn(Item*, Item* targetItem)
{
    // The record is null unless the target is a live item of a type below 512, so the later tests
    // can use targetItem without checking it again.
    const NPCRecord* record = spelldeath::npcRecordOf(targetItem);
    return record && !(record->flags & NPCRecord::flagInvulnerable) && combatSystem
        && combatSystem->getCombatant(targetItem->type()) && record->baseMaxHitPoints < MostDrained
        && spelltargets::baseTypeOf(targetItem) != ImmuneBaseType;
}

void SpellDeath::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellDeath>, []() -> Spell* { return new SpellDeath; }, canCastOn);
}

void SpellDeath::freezeTarget(bool on)
{
    // Releasing does nothing unless this spell holds the target frozen, so a second release cannot
    // lift a freeze set elsewhere.
    if (!on && !frozen)
        return;
    Item* t = target.get();
    if (combatSystem && Item::isLive(t) && t->type() < 512)
        if (Combatant* combatant = combatSystem->getCombatant(t->type()))
            freezeCombatant(combatant, on, true);
    frozen = on;
}

void SpellDeath::run()
{
    Item* casterItem = casterOrEnd();
    if (!casterItem)
        return;
    Item* targetItem = target.get();
    if (result == 0) {
        if (stage == 2) {
            freezeTarget(true);
            playCastAnimation();
            createdItem = SpellEffectStarter::itemToItem(SpellNumber, spelldeath::CastVariant, casterItem, targetItem, spelldeath::noWords);
            if (!Item::isLive(createdItem.get())) {
                fail();
                return;
            }
            stage = 3;
        } else if (stage == 3 && !Item::isLive(createdItem.get())) {
            createdItem = SpellEffectStarter::itemToItem(SpellNumber, spelldeath::StrikeVariant, casterItem, targetItem, spelldeath::noWords);
            if (!Item::isLive(createdItem.get())) {
                fail();
                return;
            }
            // The drain times count from the start of this second effect, not from the cast.
            upkeepMs = 0;
            result = 1;
            stage = 2;
        }
        return;
    }
    if (result != 1)
        return;
    UsecodeWorld* world = usecodeWorld();
    const std::uint32_t step = world ? world->frameStep() : 0;
    upkeepMs += step;
    const float t = static_cast<float>(upkeepMs);
    if (stage == 2) {
        if (!Item::isLive(targetItem)) {
            // Nothing is left to drain: the spell goes on to its finish.
            frozen = false;
            stage = 3;
        } else if (t > drainStartMs) {
            drain(casterItem, targetItem, t, step);
        }
    } else if (stage == 3 && t > finishMs && !Item::isLive(createdItem.get())) {
        fireEndCallback();
        fail();
    }
}

void SpellDeath::drain(Item* casterItem, Item* targetItem, float t, std::uint32_t step)
{
    NPCRecord* victim = spelldeath::npcRecordOf(targetItem);
    const Vector3 at = spelldeath::positionOf(targetItem);
    const int attacker = casterItem->type();
    const float window = drainEndMs - drainStartMs;
    // The whole points of an amount due by time at: each frame pays what came due in it, so that
    // frames too short to be worth a point add up and the window pays the whole amount.
    const auto dueBy = [&](float at, int amount) {
        // With 60 points over 1500 ms, time 2610 gives 4.4, cut to 4, and time 2594 gives 3.76,
        // cut to 3, so that frame of 16 ms pays 1 point. The clamp makes the last frame stop at
        // exactly the full amount.
        return static_cast<int>(static_cast<float>(amount) * std::clamp((at - drainStartMs) / window, 0.0f, 1.0f));
    };
    const float before = t - static_cast<float>(step);
    // A victim that cannot survive takes the final blow at the window's end instead of its last points.
    if (victim && !(lethal && t >= drainEndMs))
        if (const int due = dueBy(t, drainAmount) - dueBy(before, drainAmount); due > 0)
            victim->receiveDamage(due, at, 0, DamageBits, attacker);
    // Unlike the victim's share, this is paid to the full even on the frame of the final blow.
    if (NPCRecord* payer = spelldeath::npcRecordOf(casterItem))
        if (const int due = dueBy(t, casterCost) - dueBy(before, casterCost); due > 0)
            payer->receiveDamage(due, at, 0, DamageBits, attacker);
    if (t < drainEndMs) {
        if (lethal) {
            if (UsecodeWorld* world = usecodeWorld()) {
                // Halfway, at 3250 ms, a target of scale 1.2 stands at 0.6. The factor is applied
                // to the scale noted at the cast, not to the current one, so the shrinking does
                // not compound.
                const float s = (1.0f - (t - drainStartMs) / window) * targetScale;
                world->setScale(targetItem, Vector3(s, s, s), true);
            }
            ItemHandle(targetItem).syncElementAndBody();
        }
        return;
    }
    // The points left are read at this moment and exceeded by 255: 7 left give a blow of 262.
    if (lethal && victim)
        victim->receiveDamage(victim->hitPoints + 255, at, 0, DamageBits, attacker);
    freezeTarget(false);
    stage = 3;
}

void SpellDeath::terminate()
{
    // An ending from outside during the cast or the drain must thaw the target; after a finished
    // drain frozen is already false and nothing happens.
    if (!ended && !hasFlag(FlagTerminated))
        freezeTarget(false);
    Spell::terminate();
}

int SpellDeath::save(std::FILE* file)
{
    using namespace savefields;
    // The clock limits are stored along with the amounts, and load reads them in this same order;
    // frozen is not stored.
    return Spell::save(file) == 1 && writeWord(file, spelldeath::recordVersion)
                   && writeShort(file, static_cast<std::int16_t>(casterCost)) && writeByte(file, lethal)
                   && writeFloat(file, drainEndMs) && writeFloat(file, targetScale) && writeFloat(file, finishMs)
                   && writeFloat(file, drainStartMs) && writeShort(file, static_cast<std::int16_t>(drainAmount))
                   && writeZeros(file, 4)
               ? 1
               : 0;
}

int SpellDeath::load(std::FILE* file)
{
    using namespace savefields;
    std::uint32_t version = 0;
    std::int16_t cost = 0, amount = 0;
    // Spell::load must come first, because frozen is worked out below from result and stage. The
    // negated window test also refuses limits that are NaN.
    if (Spell::load(file) != 1 || !readWord(file, version) || version != spelldeath::recordVersion || !readShort(file, cost)
        || !readByte(file, lethal) || !readFloat(file, drainEndMs) || !readFloat(file, targetScale)
        || !readFloat(file, finishMs) || !readFloat(file, drainStartMs) || !readShort(file, amount)
        || !skipWords(file, 4))
        return 0;
    // The drain divides by its window.
    if (!(drainEndMs > drainStartMs))
        return 0;
    casterCost = static_cast<std::uint16_t>(cost);
    drainAmount = static_cast<std::uint16_t>(amount);
    // The target was frozen from the cast until the end of the drain.
    frozen = result == 0 ? stage == 3 : stage == 2;
    return 1;
}
