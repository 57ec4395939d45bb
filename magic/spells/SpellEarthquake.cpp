/*
 * Runs as a small state machine that run() advances by stage. The casting step starts the effect
 * and the camera shake, zeroes the clock and sets the first strike time; later steps add game time
 * to upkeepMs and call strike() once it reaches nextQuake. nextQuake is a point on the upkeepMs
 * clock, not a countdown, so the two values only make sense together. strike() sets the following
 * time itself, and save() and load() keep nextQuake and duration behind the base record in the
 * same order.
 */
#include "magic/spells/SpellEarthquake.h"

#include "core/CrashBox.h"
#include "core/Random.h"
#include "core/SaveFields.h"
#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/GreatSpellServices.h"
#include "magic/spells/SpellMaker.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

#include <cmath>

namespace spellearthquake {

constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr std::uint32_t recordVersion = 1;
constexpr int Resisted = 4;
constexpr std::uint32_t DamageBits = 2;
constexpr int MaxTargets = 32;

} // namespace spellearthquake

SpellEarthquake::SpellEarthquake(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation,
                                 int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellEarthquake");
}

SpellEarthquake::SpellEarthquake()
{
    procType = ProcType;
    setName("SpellEarthquake");
}

void SpellEarthquake::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellEarthquake>, []() -> Spell* { return new SpellEarthquake; });
}

// Draws one entry from up to 32 combat targets. An entry that is gone, is no NPC or has no record
// is not replaced by a second draw; the strike then counts as hitting nobody. Both ways out move
// nextQuake forward, since otherwise run() would strike again on every step.
void SpellEarthquake::strike()
{
    Item* casterItem = caster.get();
    // Types below 512 are NPCs, and the type doubles as the number that getNpcRecord takes.
    if (Item::isLive(casterItem) && casterItem->type() < 512) {
        Item* targets[spellearthquake::MaxTargets] = {};
        const int count = GreatSpellServices::targetsOf(casterItem, targets, spellearthquake::MaxTargets);
        if (count > 0) {
            Item* victim = targets[randomBelow(count)];
            if (Item::isLive(victim) && victim->type() < 512)
                if (NPCRecord* record = getNpcRecord(victim->type())) {
                    record->receiveDamage(rollDamage(), GreatSpellServices::positionOf(victim),
                        spellearthquake::Resisted, spellearthquake::DamageBits, casterItem->type());
                    logMessage("magic: quake strikes NPC %d", victim->type());
                    SpellEffectStarter::itemToItem(SpellNumber, 5, casterItem, victim, spellearthquake::noWords);
                    // With upkeepMs at 5000 and a roll of 0 to 2999, the next strike falls between
                    // 6000 and 8999.
                    nextQuake = randomBelow(3000) + static_cast<std::int32_t>(upkeepMs) + 1000;
                    return;
                }
        }
    }
    logMessage("magic: quake strikes nobody");
    nextQuake = randomBelow(3000) + static_cast<std::int32_t>(upkeepMs) + 1000;
}

void SpellEarthquake::run()
{
    if (result != 0)
        return;
    if (stage == 2) {
        playCastAnimation();
        const int words[4] = {150, -1, -1, -1};
        Item* effect = SpellEffectStarter::atItem(SpellNumber, 2, caster.get(), words);
        // Without a live effect the spell ends here, before the camera shakes or a strike is
        // scheduled.
        if (!Item::isLive(effect)) {
            fail();
            return;
        }
        createdItem = effect;
        if (auto shake = GreatSpellServices::get().shakeCamera)
            shake(duration, ShakeStrength);
        // The clock has to restart from 0 here, because the first nextQuake below is measured from
        // 0.
        upkeepMs = 0;
        nextQuake = randomBelow(3000) + 1000;
        fireEndCallback();
        stage = 3;
    } else if (stage == 3) {
        upkeepMs += GreatSpellServices::gameStepMs();
        // The comparison is strict: at exactly 20000 ms the quake still runs and may strike, and
        // it ends on the first step beyond that.
        if (static_cast<float>(upkeepMs) > duration) {
            fail();
            return;
        }
        if (static_cast<std::int32_t>(upkeepMs) >= nextQuake)
            strike();
    }
}

int SpellEarthquake::save(std::FILE* file)
{
    using namespace savefields;
    return Spell::save(file) == 1 && writeWord(file, spellearthquake::recordVersion) && writeInt(file, nextQuake)
                   && writeFloat(file, duration)
                   && writeZeros(file, 4)
               ? 1
               : 0;
}

int SpellEarthquake::load(std::FILE* file)
{
    using namespace savefields;
    std::uint32_t version = 0;
    // The chain stops at the first failed read or a version other than 1, so a refused load may
    // leave some members already overwritten.
    if (Spell::load(file) != 1 || !readWord(file, version) || version != spellearthquake::recordVersion
        || !readInt(file, nextQuake) || !readFloat(file, duration) || !skipWords(file, 4))
        return 0;
    // A duration that is no number would never run out.
    return std::isfinite(duration) ? 1 : 0;
}
