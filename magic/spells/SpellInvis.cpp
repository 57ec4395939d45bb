/*
 * Sets the invisible flag in the caster's NPC record, keeps the spell going for its time and
 * clears the flag at the end. run() applies it once and then only checks the duration. Several
 * such spells can run on one caster, so alone() decides who plays the effects and touches the
 * flag: the first puts it on and the last takes it off.
 */
#include "magic/spells/SpellInvis.h"

#include "magic/MagicManager.h"
#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/PlainSpellRecord.h"
#include "magic/spells/SpellMaker.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

namespace spellinvis {

constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr int FadeVariant = 3;
constexpr int HoldVariant = 4;
constexpr int ReturnVariant = 7;

} // namespace spellinvis

SpellInvis::SpellInvis(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    name();
    // An instant cast enters at the step that applies the spell, past the animation and camera.
    if (castFlags & InstantCast)
        stage = 3;
    // The caster is already invisible through another spell, so this one reports its end callback
    // now and goes straight to counting its time.
    if (!alone()) {
        fireEndCallback();
        result = 1;
        stage = 2;
    }
}

SpellInvis::SpellInvis()
{
    name();
}

void SpellInvis::name()
{
    procType = ProcType;
    setName(castFlags & InstantCast ? "ItemInvis" : "SpellInvis");
}

bool SpellInvis::alone()
{
    // Without a manager there is nothing to compare with, and the spell counts as the sole one.
    return !magicManager || magicManager->isAloneOfKind(this);
}

void SpellInvis::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellInvis>, []() -> Spell* { return new SpellInvis; });
}

void SpellInvis::setInvisible(bool on)
{
    Item* casterItem = caster.get();
    if (!Item::isLive(casterItem) || casterItem->type() >= 512)
        return;
    // Changes just this bit and keeps the record's other flags.
    if (NPCRecord* record = getNpcRecord(casterItem->type()))
        record->flags = on ? record->flags | InvisibleFlag : record->flags & ~InvisibleFlag;
}

void SpellInvis::run()
{
    Item* casterItem = casterOrEnd();
    if (!casterItem)
        return;
    if (result == 0 && stage == 2) {
        if (!(castFlags & InstantCast)) {
            playCastAnimation();
            startSpellCameraOnTarget(casterItem);
        }
        stage = 3;
    } else if (result == 0 && stage == 3) {
        // The lasting time counts from here, not from the start of the cast.
        upkeepMs = 0;
        if (alone()) {
            SpellEffectStarter::atItem(SpellNumber, spellinvis::FadeVariant, casterItem, spellinvis::noWords);
            fireEndCallback();
            setInvisible(true);
        }
        result = 1;
    } else if (result == 1) {
        // Cast instantly it lasts past 45000 ms: it still runs on the step that reaches them.
        if (lastingTimeSpent(ItemCastDurationMs + 1))
            fail();
    }
}

void SpellInvis::terminate()
{
    // If another spell of this kind is still running, the flag stays set and that spell clears it
    // in its own end.
    if (!ended && !hasFlag(FlagTerminated) && applied && alone()) {
        SpellEffectStarter::atItem(SpellNumber, spellinvis::ReturnVariant, caster.get(), spellinvis::noWords);
        setInvisible(false);
    }
    Spell::terminate();
}

int SpellInvis::save(std::FILE* file)
{
    return plainspellrecord::save(*this, file);
}

int SpellInvis::load(std::FILE* file)
{
    const int loaded = plainspellrecord::load(*this, file);
    // The name depends on castFlags, which a blank spell has only after its record is read.
    name();
    return loaded;
}

void SpellInvis::saveState(SpellSnapshotNode& node)
{
    Spell::saveState(node);
    // Keeps a later terminate() from playing the return effect and clearing the flag.
    applied = false;
}

void SpellInvis::restoreState(SpellSnapshotNode& node)
{
    Spell::restoreState(node);
    // Uses the hold effect in place of the fade, and sets the flag again. With result 1 the next
    // run() goes on with the duration check, without a new cast or end callback.
    SpellEffectStarter::atItem(SpellNumber, spellinvis::HoldVariant, caster.get(), spellinvis::noWords);
    setInvisible(true);
    name();
    result = 1;
    stage = 2;
}
