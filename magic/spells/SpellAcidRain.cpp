/*
 * Runs the acid storm in two phases: casting stages that advance one per run, then a rain phase
 * that gathers game time and burns a random target whenever enough has passed. The weather found
 * before the storm is saved when the storm is called and handed between overlapping spells by
 * takeStormFrom, so the last of them to end puts it back. Target handles are kept between runs and
 * can go stale, so hit clears the list before it picks from it.
 */
#include "magic/spells/SpellAcidRain.h"

#include "core/Random.h"
#include "core/SaveFields.h"
#include "effects/WeatherSystem.h"
#include "magic/MagicManager.h"
#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/GreatSpellServices.h"
#include "magic/spells/SpellMaker.h"
#include "npc/CombatSystem.h"
#include "npc/DamageInfo.h"
#include "npc/NPCRecord.h"
#include "scene/WorldView.h"
#include "world/Item.h"

#include <cmath>

namespace spellacidrain {

constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr std::uint32_t recordVersion = 1;
constexpr float StormSeconds = 5.0f;
constexpr std::uint32_t AcidBits = 128;

} // namespace spellacidrain

SpellAcidRain::SpellAcidRain(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellAcidRain");
    // With a twin's storm already up, the present weather is not the one to go back to. The new
    // spell therefore copies the twin's saved values and skips the glow and the storm call.
    if (SpellAcidRain* twin = liveTwin())
        takeStormFrom(*twin);
}

SpellAcidRain::SpellAcidRain()
{
    procType = ProcType;
    setName("SpellAcidRain");
}

void SpellAcidRain::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellAcidRain>, []() -> Spell* { return new SpellAcidRain; });
}

SpellAcidRain* SpellAcidRain::liveTwin()
{
    Spell* next = magicManager ? magicManager->getNextOfKind(this) : nullptr;
    // The id is checked before the cast, because the manager answers with a plain Spell.
    return next && next->getSpellId() == SpellNumber ? static_cast<SpellAcidRain*>(next) : nullptr;
}

void SpellAcidRain::takeStormFrom(const SpellAcidRain& twin)
{
    result = 0;
    // Stage 5 with result 0 makes the next run collect targets and start the rain. It also
    // satisfies holdsStorm, so a spell that ends before that run still puts the weather back.
    stage = 5;
    savedStormIntensity = twin.savedStormIntensity;
    savedStormPosition = twin.savedStormPosition;
}

void SpellAcidRain::hit(Item* casterItem)
{
    // Drop the dead and vanished, keeping the order of the others.
    int kept = 0;
    for (int i = 0; i < targetCount; ++i) {
        ItemHandle& entry = targets[static_cast<std::size_t>(i)];
        Item* t = entry.get();
        // Types below 512 are NPCs and must also be available by their record; any other live
        // item, or an NPC without a record, stays in the list.
        const NPCRecord* record = Item::isLive(t) && t->type() < 512 ? getNpcRecord(t->type()) : nullptr;
        if (!Item::isLive(t) || (record && !record->isAvailable()))
            continue;
        // Survivors move down over the gaps: if entry 1 of 0, 1, 2 is gone, entry 2 lands in slot
        // 1 and kept ends at 2.
        if (kept != i)
            targets[static_cast<std::size_t>(kept)] = entry;
        ++kept;
    }
    // The slots past the survivors still hold old handles, either dropped or already copied down,
    // and are emptied.
    for (int i = kept; i < targetCount; ++i)
        targets[static_cast<std::size_t>(i)].release();
    targetCount = kept;
    // With nobody left the timer is not reset, and the spell rains on without victims, as the list
    // is not collected again here.
    if (targetCount <= 0)
        return;
    Item* victim = targets[static_cast<std::size_t>(randomInRange(0, targetCount - 1))].get();
    // Straight to the combat system: an invulnerable victim still shows its hit reaction.
    if (victim->type() < 512) {
        DamageInfo info;
        info.target = victim->type();
        info.amount = rollDamage();
        info.position = GreatSpellServices::positionOf(victim);
        info.flags = DamageInfo::Resisted;
        info.damageTypes = spellacidrain::AcidBits;
        info.attacker = casterItem->type();
        if (combatSystem)
            combatSystem->applyDamage(info);
    }
    // The effect is started for a victim that is not an NPC too, though such a victim takes no
    // damage.
    SpellEffectStarter::itemToItem(SpellNumber, 5, casterItem, victim, spellacidrain::noWords);
    sinceLastHit = 0.0f;
}

void SpellAcidRain::run()
{
    Item* casterItem = casterOrEnd();
    if (!casterItem)
        return;
    if (result == 0) {
        if (stage == 2) {
            playCastAnimation();
            Item* glow = SpellEffectStarter::atItem(SpellNumber, 2, casterItem, spellacidrain::noWords);
            // Nothing has touched the weather yet, so a missing glow can end the spell with
            // nothing to put back.
            if (!Item::isLive(glow)) {
                fail();
                return;
            }
            createdItem = glow;
            stage = 3;
        } else if (stage == 3) {
            // The old weather must be read before setStormTarget changes it, or the end of the
            // spell would bring back the acid storm.
            savedStormPosition = weatherSystem.stormPosition;
            savedStormIntensity = weatherSystem.stormIntensity;
            WorldView* view = spellView();
            // Without a view the storm gathers over the caster instead.
            const Vector3 over = view ? view->target() : GreatSpellServices::positionOf(casterItem);
            weatherSystem.setStormTarget(over, spellacidrain::StormSeconds, 1.0f, AcidStormFlags);
            sinceLastHit = 0.0f;
            stage = 5;
        } else if (stage == 5) {
            Item* found[MaxTargets] = {};
            targetCount = GreatSpellServices::targetsOf(casterItem, found, MaxTargets);
            // All 32 slots are written, so handles from an earlier collection do not linger past
            // the new count.
            for (int i = 0; i < MaxTargets; ++i)
                targets[static_cast<std::size_t>(i)] = i < targetCount ? ItemHandle(found[i]) : ItemHandle();
            fireEndCallback();
            result = 1;
            // Stage 2 now means raining, because result is 1; the same number under result 0 is
            // the glow.
            stage = 2;
        }
        return;
    }
    if (result != 1 || stage != 2)
        return;
    const std::uint32_t step = GreatSpellServices::gameStepMs();
    sinceLastHit += static_cast<float>(step);
    // The lasting time is tested before the hit, so the run that ends the spell burns nobody.
    if (lastingTimeSpent(duration)) {
        fail();
        return;
    }
    // At a hitRate of 0.25, 4000 ms gives exactly 1.0, which is not enough; with steps of 50 ms
    // the hit comes at 4050. The timer then restarts from 0 and the surplus is dropped.
    if (hitRate * sinceLastHit * 0.001f > 1.0f)
        hit(casterItem);
}

void SpellAcidRain::terminate()
{
    // The guard lets the storm be handed over or put back once only, even if terminate is called
    // again.
    if (!ended && !hasFlag(FlagTerminated)) {
        if (SpellAcidRain* twin = liveTwin())
            twin->takeStormFrom(*this);
        else if (holdsStorm())
            weatherSystem.setStormTarget(savedStormPosition, spellacidrain::StormSeconds, savedStormIntensity, 0);
    }
    Spell::terminate();
}

int SpellAcidRain::save(std::FILE* file)
{
    using namespace savefields;
    bool ok = Spell::save(file) == 1 && writeWord(file, spellacidrain::recordVersion) && writeFloat(file, hitRate)
              && writeFloat(file, sinceLastHit) && writeInt(file, targetCount);
    // The count is written ahead of the handles because load needs it to know how many words
    // follow.
    for (int i = 0; ok && i < targetCount; ++i)
        ok = writeWord(file, targets[static_cast<std::size_t>(i)].save());
    ok = ok && writeFloat(file, savedStormIntensity) && writeFloat(file, savedStormPosition.x)
         && writeFloat(file, savedStormPosition.y) && writeFloat(file, savedStormPosition.z) && writeZeros(file, 4);
    return ok ? 1 : 0;
}

int SpellAcidRain::load(std::FILE* file)
{
    using namespace savefields;
    std::uint32_t version = 0;
    if (Spell::load(file) != 1 || !readWord(file, version) || version != spellacidrain::recordVersion || !readFloat(file, hitRate)
        || !readFloat(file, sinceLastHit) || !readInt(file, targetCount))
        return 0;
    // More entries than the list holds cannot be a record.
    if (targetCount < 0 || targetCount > MaxTargets)
        return 0;
    for (int i = 0; i < targetCount; ++i) {
        std::uint32_t row = 0;
        if (!readWord(file, row))
            return 0;
        targets[static_cast<std::size_t>(i)].load(row);
    }
    return readFloat(file, savedStormIntensity) && readFloat(file, savedStormPosition.x)
                   && readFloat(file, savedStormPosition.y) && readFloat(file, savedStormPosition.z)
                   && skipWords(file, 4)
               ? 1
               : 0;
}
