/*
 * Carries a stone from hand effect to flight to impact, with result and stage read as a pair: (0,
 * 2) starts the cast, (0, 3) waits for the contact or launches an instant cast, (1, 2) fires the
 * end callback, (1, 3) follows the flight and then deals the damage. onCastContact() leads from
 * the hand to the flight and may be reached from the animation, its end or run() itself.
 * createdItem holds first the hand effect and then the flight; lastPosition follows the flight, so
 * the impact has a centre once the item is gone.
 */
#include "magic/spells/StoneSpell.h"

#include "core/Random.h"
#include "core/SaveFields.h"
#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "magic/SpellInfo.h"
#include "magic/spells/SpellBigStone.h"
#include "magic/spells/SpellStone.h"
#include "npc/NPCRecord.h"
#include "usecode/AreaDamage.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemCreation.h"

#include <algorithm>

namespace stonespell {

Vector3 positionOf(Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    return world ? Vector3::fromPosition(world->position(item)) : Vector3::fromPosition(item->getWorldPosition());
}

} // namespace stonespell

StoneSpell::StoneSpell(const Kind& kind, int spell, Item* casterItem, Item* targetItem, std::uint32_t flags,
                       int animation, int callbackIndex)
    : Spell(spell, casterItem, targetItem, flags, animation, callbackIndex)
{
    setKind(kind);
    // Gives the damage a centre even if the flight is gone before a run has sampled it.
    if (Item::isLive(targetItem))
        lastPosition = stonespell::positionOf(targetItem);
}

StoneSpell::StoneSpell(const Kind& kind)
{
    setKind(kind);
}

StoneSpell::~StoneSpell()
{
    stoneItem.release();
}

void StoneSpell::setKind(const Kind& kind)
{
    procType = kind.procType;
    setName(kind.name);
    big = kind.big;
}

void StoneSpell::effectWords(int (&words)[4]) const
{
    std::fill(std::begin(words), std::end(words), -1);
    if (big)
        words[0] = spellParam;
}

bool StoneSpell::startFlight(Item* from)
{
    int words[4];
    effectWords(words);
    PoofEmitter* flight = createSpellEffectItemToItem(spellId, 3, from, target.get(), words);
    if (!flight)
        return false;
    createdItem = flight->item;
    return true;
}

void StoneSpell::run()
{
    if (result == 0 && stage == 2) {
        // Set before the branch: an instant cast launches on the next run, the others wait at this
        // stage for the contact.
        stage = 3;
        if (instant())
            return;
        const bool started = playCastAnimation();
        int words[4];
        effectWords(words);
        PoofEmitter* hand = createSpellEffectItemToItem(spellId, 2, caster.get(), target.get(), words);
        if (!hand) {
            fail();
            return;
        }
        createdItem = hand->item;
        launchPoint = hand->position;
        // With no animation no contact will come, so it is called by hand; Big Stone must pass its
        // own animation id to get past the check there.
        if (!started)
            onCastContact(big ? castAnimation : -1, -1);
        return;
    }
    if (result == 0 && stage == 3 && instant()) {
        if (!startFlight(caster.get())) {
            fail();
            return;
        }
        result = 1;
        return;
    }
    if (result == 1 && stage == 2) {
        if (!instant())
            holdCastPose();
        fireEndCallback();
        stage = 3;
        return;
    }
    if (result == 1 && stage == 3) {
        if (Item* flight = createdItem.get(); Item::isLive(flight)) {
            lastPosition = stonespell::positionOf(flight);
            return;
        }
        damageAround();
        if (big)
            fail();
        else
            stage = 5;
        return;
    }
    if (result == 1 && stage == 5 && !big)
        fail();
}

void StoneSpell::damageAround()
{
    int radius = SpellBigStone::DamageRadius;
    int amount = 0;
    if (big) {
        amount = rollDamage();
    } else {
        radius = SpellStone::DamageRadius;
        const SpellInfo* row = info();
        amount = row ? randomInRange(row->minDamage, row->maxDamage) : 0;
        // For a row of 10 to 20, a roll of 14 and intelligence 5, the clamp gives 3 and the amount
        // is 17; a negative intelligence adds 0.
        if (Item* c = caster.get(); Item::isLive(c) && c->type() < 512)
            if (const NPCRecord* record = getNpcRecord(c->type()))
                amount += std::clamp(record->intelligence, 0, 3);
    }
    applyAreaDamage(radius, amount, lastPosition, DamageBits, caster, 3);
}

void StoneSpell::onCastContact(int animationId, int)
{
    if (big && animationId != castAnimation)
        return;
    // The hand effect must go first, because startFlight() overwrites createdItem and the handle
    // to it would be lost.
    destroyItem(createdItem.get());
    createdItem.release();
    Item* from = caster.get();
    if (!big) {
        stoneItem = createItemOfType(StoneItemType, WorldPoint(launchPoint), 0);
        if (!Item::isLive(target.get())) {
            fail();
            return;
        }
        // A stone item the map had no room for leaves the flight to start from the caster.
        if (Item::isLive(stoneItem.get()))
            from = stoneItem.get();
    }
    if (!startFlight(from)) {
        fail();
        return;
    }
    result = 1;
    stage = 2;
}

void StoneSpell::onCastAnimationEnd(int animationId)
{
    // After a contact result is 1, so the end of the same animation does not launch a second
    // stone.
    if (result == 0 && stage == 3)
        onCastContact(animationId, -1);
}

int StoneSpell::save(std::FILE* file)
{
    using namespace savefields;
    // The chain stops at the first failed write; the order of the fields must match load().
    const bool written = Spell::save(file) == 1 && writeWord(file, recordVersion) && writeWord(file, stoneItem.save())
        && writeVector(file, lastPosition) && writeVector(file, launchPoint) && writeZeros(file, 4);
    return written ? 1 : 0;
}

int StoneSpell::load(std::FILE* file)
{
    using namespace savefields;
    if (Spell::load(file) != 1)
        return 0;
    // The fields are read into locals first, so a short record or one of another version leaves
    // these three members as they were.
    std::uint32_t version = 0, stoneRow = 0;
    Vector3 last, launch;
    if (!readWord(file, version) || version != recordVersion || !readWord(file, stoneRow) || !readVector(file, last)
        || !readVector(file, launch) || !skipWords(file, 4))
        return 0;
    stoneItem.load(stoneRow);
    lastPosition = last;
    launchPoint = launch;
    return 1;
}
