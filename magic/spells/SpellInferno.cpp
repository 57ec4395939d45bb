/*
 * Runs a cast, a first ring of fire, a series of fireball turns and a closing ring, all as steps
 * of run() chosen by result and stage. The animation hooks only move stage on to 4, and run() does
 * the rest. createdItem is the cast effect, whose end lets the first ring start. The rings are
 * handed to their watchers and not kept here, while fireballTimer and fireballCount pace the turns
 * between them.
 */
#include "magic/spells/SpellInferno.h"

#include "core/Random.h"
#include "core/SaveFields.h"
#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/FireRingWatcher.h"
#include "magic/spells/GreatSpellServices.h"
#include "magic/spells/SpellMaker.h"
#include "world/Item.h"

namespace spellinferno {

constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr std::uint32_t recordVersion = 1;
constexpr int MaxTargets = 32;
constexpr int FireballVariant = 3;
constexpr int RingVariant = 4;

} // namespace spellinferno

SpellInferno::SpellInferno(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellInferno");
}

SpellInferno::SpellInferno()
{
    procType = ProcType;
    setName("SpellInferno");
}

void SpellInferno::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellInferno>, []() -> Spell* { return new SpellInferno; });
}

void SpellInferno::onCastContact(int, int)
{
    stage = 4;
}

void SpellInferno::onCastAnimationEnd(int)
{
    // Acts only while the cast still waits for its hook, so an animation ending after the contact
    // cannot pull a later stage back to 4.
    if (stage == 3 && result == 0)
        stage = 4;
}

bool SpellInferno::startRing(Item* casterItem)
{
    Item* ring = SpellEffectStarter::atItem(SpellNumber, spellinferno::RingVariant, casterItem, spellinferno::noWords);
    if (!Item::isLive(ring)) {
        // The spell is ended here already, so callers only have to stop when they get false.
        fail();
        return false;
    }
    new FireRingWatcher(ring, casterItem, spellId);
    return true;
}

void SpellInferno::fireballTurn(Item* casterItem)
{
    // The timer must drop below 0 for a turn. It starts at 0, so the first step with time in it
    // takes one, while a step of 0 ms takes none. From 1000 with steps of 33 ms, the 31st brings
    // it to -23.
    fireballTimer -= static_cast<std::int32_t>(GreatSpellServices::gameStepMs());
    if (fireballTimer >= 0)
        return;
    Item* targets[spellinferno::MaxTargets] = {};
    const int count = GreatSpellServices::targetsOf(casterItem, targets, spellinferno::MaxTargets);
    if (count == 0) {
        // Leaves the next turn due on the next step that has game time, instead of after a new
        // wait.
        fireballTimer = 0;
    } else {
        const int words[4] = {randomInRange(30, 45), -1, -1, -1};
        // The target is drawn anew from up to 32 candidates, so the same one can be hit on several
        // turns.
        SpellEffectStarter::itemToItem(SpellNumber, spellinferno::FireballVariant, casterItem, targets[randomBelow(count)], words);
        fireballTimer = randomBelow(2000) + 1000;
    }
    // Turns without a target count too, so a caster with no enemies still reaches the closing ring
    // after four.
    if (++fireballCount >= Turns)
        stage = 5;
}

void SpellInferno::run()
{
    Item* casterItem = casterOrEnd();
    if (!casterItem)
        return;
    if (result == 0) {
        switch (stage) {
        case 2: {
            // Without an animation no hook will come, so stage 3, which waits for one, is skipped.
            stage = playCastAnimation() ? 3 : 4;
            Item* effect = SpellEffectStarter::atItem(SpellNumber, 2, casterItem, spellinferno::noWords);
            if (!Item::isLive(effect)) {
                fail();
                return;
            }
            createdItem = effect;
            break;
        }
        case 4: stage = 5; break;
        case 5:
            // Holds the first ring back until the cast effect has ended.
            if (Item::isLive(createdItem.get()))
                return;
            if (startRing(casterItem)) {
                stage = 2;
                result = 1;
            }
            break;
        default: break;
        }
        return;
    }
    if (result != 1)
        return;
    if (stage == 2) {
        stage = 3;
    } else if (stage == 3) {
        fireballTurn(casterItem);
    } else if (stage == 5) {
        // On failure the spell has ended without firing its end callback. Otherwise the callback
        // goes out first and fail() serves as the normal end.
        if (!startRing(casterItem))
            return;
        holdCastPose();
        fireEndCallback();
        fail();
    }
}

int SpellInferno::save(std::FILE* file)
{
    using namespace savefields;
    return Spell::save(file) == 1 && writeWord(file, spellinferno::recordVersion) && writeInt(file, fireballCount)
                   && writeInt(file, fireballTimer) && writeInt(file, spare) && writeZeros(file, 4)
               ? 1
               : 0;
}

int SpellInferno::load(std::FILE* file)
{
    using namespace savefields;
    std::uint32_t version = 0;
    // The fields must be read in the order save() writes them: count, timer, spare. They go
    // straight into the members, so a failed read can leave some of them changed.
    return Spell::load(file) == 1 && readWord(file, version) && version == spellinferno::recordVersion
                   && readInt(file, fireballCount) && readInt(file, fireballTimer) && readInt(file, spare)
                   && skipWords(file, 4)
               ? 1
               : 0;
}
