/*
 * Casts in two runs and then gives the result away: stage 2 plays the animation and the cast
 * effect, and stage 3 starts the ring, creates the watcher that takes it over and ends the spell.
 */
#include "magic/spells/SpellRingOfFire.h"

#include "magic/SpellEffectStarter.h"
#include "magic/spells/FireRingWatcher.h"
#include "magic/spells/PlainSpellRecord.h"
#include "world/Item.h"

namespace spellringoffire {

constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr int CastVariant = 2;
constexpr int RingVariant = 3;

} // namespace spellringoffire

SpellRingOfFire::SpellRingOfFire(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellRingOfFire");
}

SpellRingOfFire::SpellRingOfFire()
{
    procType = ProcType;
    setName("SpellRingOfFire");
}

void SpellRingOfFire::run()
{
    Item* casterItem = casterOrEnd();
    if (!casterItem || result != 0)
        return;
    if (stage == 2) {
        playCastAnimation();
        // The effect is not kept, so stage 3 follows on the next run without waiting for it to
        // finish.
        SpellEffectStarter::atItem(SpellNumber, spellringoffire::CastVariant, casterItem, spellringoffire::noWords);
        stage = 3;
    } else if (stage == 3) {
        Item* ring = SpellEffectStarter::atItem(SpellNumber, spellringoffire::RingVariant, casterItem, spellringoffire::noWords);
        // Without a live ring the spell ends here, with no watcher made and no end callback fired.
        if (!Item::isLive(ring)) {
            fail();
            return;
        }
        new FireRingWatcher(ring, casterItem, spellId);
        fireEndCallback();
        stage = 5;
        fail();
    } else if (stage == 5 && !Item::isLive(createdItem.get())) {
        fail();
    }
}

int SpellRingOfFire::save(std::FILE* file)
{
    return plainspellrecord::save(*this, file);
}

int SpellRingOfFire::load(std::FILE* file)
{
    return plainspellrecord::load(*this, file);
}
