/*
 * Starts the storm effect in the first step and from then on only watches it. run() steps through
 * result and stage, while the cast animation's hooks move it on through released(). createdItem
 * ties the steps together: once that item is no longer live, the spell ends itself through fail().
 */
#include "magic/spells/SpellFrostStorm.h"

#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/PlainSpellRecord.h"
#include "magic/spells/SpellMaker.h"
#include "world/Item.h"

SpellFrostStorm::SpellFrostStorm(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation,
                                 int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellFrostStorm");
}

SpellFrostStorm::SpellFrostStorm()
{
    procType = ProcType;
    setName("SpellFrostStorm");
}

void SpellFrostStorm::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellFrostStorm>, []() -> Spell* { return new SpellFrostStorm; });
}

void SpellFrostStorm::released()
{
    stage = 2;
    result = 1;
    fireEndCallback();
}

void SpellFrostStorm::onCastContact(int, int)
{
    released();
}

void SpellFrostStorm::onCastAnimationEnd(int)
{
    // Without a pending end callback this does nothing, as released() would set stage back to 2
    // and the pose would be held a second time.
    if (hasEndCallback())
        released();
}

void SpellFrostStorm::run()
{
    Item* casterItem = casterOrEnd();
    if (!casterItem)
        return;
    if (result == 0 && stage == 2) {
        if (playCastAnimation())
            stage = 3;
        else
            released();
        // Reached on both paths above: without an animation released() has already set result 1
        // and stage 2, yet the storm still starts in this step.
        const int words[4] = {rollDamage(), StormTicks, -1, -1};
        Item* storm = SpellEffectStarter::atItem(SpellNumber, 2, casterItem, words);
        if (!Item::isLive(storm)) {
            fail();
            return;
        }
        createdItem = storm;
    } else if (result == 1 && stage == 2) {
        holdCastPose();
        stage = 3;
    } else if (result == 1 && stage == 3 && !Item::isLive(createdItem.get())) {
        fail();
    }
}

int SpellFrostStorm::save(std::FILE* file)
{
    return plainspellrecord::save(*this, file);
}

int SpellFrostStorm::load(std::FILE* file)
{
    return plainspellrecord::load(*this, file);
}
