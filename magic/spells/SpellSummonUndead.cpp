/*
 * Raises the creature in the casting constructor and holds it in summonedCreature until it is
 * charmed and released. run() starts the effect in stage 2, then either goes on to stage 4 by
 * itself or waits in stage 3 for one of the two cast animation callbacks to move it there. While
 * the handle is set the creature belongs to the spell, and terminate() destroys it; after stage 4
 * has released it, the world keeps it.
 */
#include "magic/spells/SpellSummonUndead.h"

#include "core/Random.h"
#include "magic/MagicManager.h"
#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/PlainSpellRecord.h"
#include "magic/spells/SpellMaker.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

namespace {

constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr std::uint32_t TransientFlag = 0x400;
constexpr int TransparencyProperty = 32;
constexpr int CharmSpell = 17;

} // namespace

SpellSummonUndead::SpellSummonUndead(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation,
                                     int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellSummonUndead");
    summon();
}

SpellSummonUndead::SpellSummonUndead()
{
    procType = ProcType;
    setName("SpellSummonUndead");
}

void SpellSummonUndead::registerClass()
{
    SpellClasses::set(
        SpellNumber, makeSpell<SpellSummonUndead>, []() -> Spell* { return new SpellSummonUndead; },
        [](Item*, Item*) { return true; });
}

// A null process or one of another class fails the cast and gives an empty handle, as does a
// summoning that has already released its creature.
ItemHandle SpellSummonUndead::summonedBy(Process* spell)
{
    auto* summoning = dynamic_cast<SpellSummonUndead*>(spell);
    return summoning ? summoning->summonedCreature : ItemHandle();
}

void SpellSummonUndead::summon()
{
    UsecodeWorld* world = usecodeWorld();
    Item* at = target.get();
    Item* casterItem = caster.get();
    if (!world || !Item::isLive(at) || !Item::isLive(casterItem))
        return;
    // The upper 16 bits name the creature: castFlags 0x00CB0001 gives 0xCB, which is 203, the
    // skeleton. With those bits at 0, one of the two types is drawn at random.
    int type = static_cast<int>(castFlags >> 16);
    if (type == 0)
        type = randomInRange(0, 1) == 1 ? Skeleton : Zombie;
    const Vector3 place = Vector3::fromPosition(world->position(at));
    Item* creature = world->createItem(type, WorldPoint(place), world->orientation(casterItem), TransientFlag);
    // The handle stays empty here, which makes the first run() end the spell.
    if (!Item::isLive(creature))
        return;
    summonedCreature = creature;
    if (type == Skeleton)
        world->element(creature);
    creature->setFlagWord(creature->flags() | CreatureFlags);
    world->setProperty(creature, TransparencyProperty, 255);
    if (QOMovementCon* controller = QOMovementCon::controllerOf(summonedCreature))
        controller->cacheIn(place, controller->getYaw(), false);
    freeze(true);
}

void SpellSummonUndead::freeze(bool on)
{
    Item* creature = summonedCreature.get();
    // Like the lookup itself, the limit goes by item type; a type of 512 or more taken from
    // castFlags is never frozen.
    if (combatSystem && Item::isLive(creature) && creature->type() < 512)
        if (Combatant* combatant = combatSystem->getCombatant(creature->type()))
            freezeCombatant(combatant, on, true);
}

void SpellSummonUndead::run()
{
    if (!Item::isLive(summonedCreature.get())) {
        fail();
        return;
    }
    Item* casterItem = casterOrEnd();
    if (!casterItem || result != 0)
        return;
    switch (stage) {
    case 2: {
        const bool animating = playCastAnimation();
        SpellEffectStarter::itemToItem(SpellNumber, stage, casterItem, summonedCreature.get(), noWords);
        // Stage 3 has no case in this switch, so only a callback can leave it. It is chosen just
        // for a caster of type 0 whose animation did start; with anyone else no callback is waited
        // for, and the creature is freed on the next run.
        stage = casterItem->type() == 0 && animating ? 3 : 4;
        break;
    }
    case 4:
        holdCastPose();
        // Unfreezing and charming both read the handle, so the release has to follow them, and it
        // has to precede fail() so that terminate() finds nothing to destroy.
        freeze(false);
        if (magicManager)
            magicManager->castSpell(casterItem, CharmSpell, summonedCreature.get(), InstantCast, -1, 0);
        // Released: the creature is the world's from now on.
        summonedCreature.release();
        fireEndCallback();
        fail();
        break;
    default: break;
    }
}

void SpellSummonUndead::terminate()
{
    // Covers a spell that ends while it still holds the creature, and does nothing once the
    // process is marked ended or terminated.
    if (!ended && !hasFlag(FlagTerminated))
        if (Item* creature = summonedCreature.get(); Item::isLive(creature)) {
            freeze(false);
            destroyItem(creature);
        }
    Spell::terminate();
}

int SpellSummonUndead::save(std::FILE* file)
{
    return plainspellrecord::saveWithItem(*this, summonedCreature, file);
}

int SpellSummonUndead::load(std::FILE* file)
{
    return plainspellrecord::loadWithItem(*this, summonedCreature, file);
}

// Only moves the stage; the creature is freed by the next run().
void SpellSummonUndead::onCastContact(int, int)
{
    fireEndCallback();
    stage = 4;
}

// A second way out of stage 3, taken when the animation ends while an end callback is held.
void SpellSummonUndead::onCastAnimationEnd(int)
{
    if (hasEndCallback()) {
        fireEndCallback();
        stage = 4;
    }
}
