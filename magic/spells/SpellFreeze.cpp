/*
 * Freezes the target when the effect starts and, once the effect's item is gone, thaws it and
 * deals the damage. run() goes from result 0 to 1, each with stages 2 and 3; the step between them
 * comes from the cast animation's events, or from run() itself if nothing animates. The frozen
 * flag records that this spell holds the freeze, so that terminate() can lift it when the spell
 * ends early.
 */
#include "magic/spells/SpellFreeze.h"

#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/PlainSpellRecord.h"
#include "magic/spells/SpellMaker.h"
#include "magic/spells/SpellTargets.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

namespace spellfreeze {

constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr int CastVariant = 2;

} // namespace spellfreeze

SpellFreeze::SpellFreeze(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellFreeze");
}

SpellFreeze::SpellFreeze()
{
    procType = ProcType;
    setName("SpellFreeze");
}

void SpellFreeze::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellFreeze>, []() -> Spell* { return new SpellFreeze; });
}

// Null for a target that is no NPC or when there is no combat system. The effect still plays then,
// but nothing is frozen or damaged.
Combatant* SpellFreeze::targetCombatant() const
{
    const Item* t = target.get();
    return Item::isLive(t) && t->type() < 512 && combatSystem ? combatSystem->getCombatant(t->type()) : nullptr;
}

bool SpellFreeze::casterReportsLate() const
{
    return spelltargets::baseTypeOf(caster.get()) == LateReportBaseType;
}

void SpellFreeze::release(Combatant* combatant)
{
    // Thaws only what this spell froze. The flag is cleared in either case, so the call from
    // terminate() after a normal finish does nothing.
    if (frozen && combatant)
        freezeCombatant(combatant, false, true);
    frozen = false;
}

void SpellFreeze::run()
{
    Item* t = target.get();
    if (!Item::isLive(t)) {
        fireEndCallback();
        fail();
        return;
    }
    Item* casterItem = casterOrEnd();
    if (!casterItem)
        return;
    Combatant* combatant = targetCombatant();
    if (result == 0) {
        if (stage != 2)
            return;
        stage = 3;
        // With no animation no event will follow, so the callback and the move to result 1 happen
        // here, and the effect still starts in this same step.
        if (!playCastAnimation()) {
            fireEndCallback();
            stage = 2;
            result = 1;
        }
        createdItem = SpellEffectStarter::itemToItem(SpellNumber, spellfreeze::CastVariant, casterItem, t, spellfreeze::noWords);
        if (!Item::isLive(createdItem.get())) {
            fail();
            return;
        }
        // Comes after the check on the effect, so a cast whose effect failed never leaves the
        // target frozen.
        if (combatant) {
            freezeCombatant(combatant, true, true);
            frozen = true;
        }
        return;
    }
    if (result != 1)
        return;
    if (stage == 2) {
        holdCastPose();
        stage = 3;
    } else if (stage == 3 && !Item::isLive(createdItem.get())) {
        // The thaw comes before the damage. The combatant is looked up anew on each run, so one
        // that has gone in the meantime skips both.
        if (combatant) {
            release(combatant);
            if (NPCRecord* record = getNpcRecord(t->type())) {
                UsecodeWorld* world = usecodeWorld();
                const Vector3 at = Vector3::fromPosition(world ? world->position(t) : t->getWorldPosition());
                record->receiveDamage(rollDamage(), at, 0, DamageBits, casterItem->type());
            }
        }
        fail();
    }
}

void SpellFreeze::terminate()
{
    if (!ended && !hasFlag(FlagTerminated))
        release(targetCombatant());
    Spell::terminate();
}

int SpellFreeze::save(std::FILE* file)
{
    return plainspellrecord::save(*this, file);
}

int SpellFreeze::load(std::FILE* file)
{
    const int loaded = plainspellrecord::load(*this, file);
    // The freeze is on from the effect's start until the spell releases it.
    const Combatant* combatant = targetCombatant();
    // The flag is not in the record and is worked out again: a spell saved with result 0 and stage
    // 2 has not frozen anyone yet. The combatant must also be frozen now, so that release() has
    // something to lift.
    frozen = (result == 1 || stage == 3) && combatant && combatant->frozen;
    return loaded;
}

void SpellFreeze::onCastContact(int, int value)
{
    // For these casters contact and callback are separate events: the first moves the spell on,
    // the second reports. For other casters a single event does both.
    if (casterReportsLate()) {
        if (value == ContactEvent) {
            result = 1;
            stage = 2;
        } else if (value == ReportEvent && hasEndCallback()) {
            fireEndCallback();
        }
        return;
    }
    fireEndCallback();
    result = 1;
    stage = 2;
}

void SpellFreeze::onCastAnimationEnd(int)
{
    // The animation ended without a contact, so this does the contact's work; otherwise the spell
    // would wait in stage 3 for good.
    if (result == 0 && stage == 3) {
        fireEndCallback();
        stage = 2;
        // Below, a late reporter whose contact came but whose report did not still gets its
        // callback.
        result = 1;
    } else if (casterReportsLate() && hasEndCallback()) {
        fireEndCallback();
    }
}
