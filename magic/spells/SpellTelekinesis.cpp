/*
 * Spreads the spell over two runs, with stage as the step counter: at 2 it plays the cast
 * animation and starts the effect, at 3 it uses the target, fires the end callback and ends
 * through fail(). Saving and loading are left to the shared plain record.
 */
#include "magic/spells/SpellTelekinesis.h"

#include "magic/SpellEffectStarter.h"
#include "magic/spells/PlainSpellRecord.h"
#include "world/Item.h"

namespace spelltelekinesis {

constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr int FirstItemType = 512;

} // namespace spelltelekinesis

SpellTelekinesis::SpellTelekinesis(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation,
                                   int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellTelekinesis");
}

SpellTelekinesis::SpellTelekinesis()
{
    procType = ProcType;
    setName("SpellTelekinesis");
}

void SpellTelekinesis::run()
{
    if (stage == 2) {
        stage = 3;
        playCastAnimation();
        upkeepMs = 0;
        SpellEffectStarter::itemToItem(SpellNumber, 3, caster.get(), target.get(), spelltelekinesis::noWords);
    } else if (stage == 3) {
        // The target is fetched again because it may have gone since the last run; type 511 is
        // skipped, 512 is used.
        if (Item* item = target.get(); Item::isLive(item) && item->type() >= spelltelekinesis::FirstItemType)
            item->use(caster.get());
        fireEndCallback();
        fail();
    }
}

int SpellTelekinesis::save(std::FILE* file)
{
    return plainspellrecord::save(*this, file);
}

int SpellTelekinesis::load(std::FILE* file)
{
    return plainspellrecord::load(*this, file);
}
