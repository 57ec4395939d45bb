/*
 * Heals on the first run and then waits, with result as the phase and createdItem as the clock:
 * once the effect item is no longer live, the end callback fires and fail() closes the spell.
 */
#include "magic/spells/SpellLightHeal.h"

#include "magic/SpellEffectStarter.h"
#include "magic/spells/PlainSpellRecord.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

namespace spelllightheal {

constexpr int noWords[4] = {-1, -1, -1, -1};

} // namespace spelllightheal

SpellLightHeal::SpellLightHeal(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellLightHeal");
    target = caster;
}

SpellLightHeal::SpellLightHeal()
{
    procType = ProcType;
    setName("SpellLightHeal");
}

void SpellLightHeal::run()
{
    if (result == 0) {
        if (!(castFlags & InstantCast))
            playCastAnimation();
        Item* effect =
            SpellEffectStarter::itemToItem(SpellNumber, 2, caster.get(), target.get(), spelllightheal::noWords);
        // The effect comes before the healing, so a cast whose effect cannot start ends without
        // restoring any points.
        if (!effect) {
            fail();
            return;
        }
        createdItem = effect;
        // Types below 512 are looked up as NPC records; a caster without a record still shows the
        // effect but gains nothing.
        if (Item* c = caster.get(); Item::isLive(c) && c->type() < 512)
            if (NPCRecord* record = getNpcRecord(c->type()))
                record->heal(HealPoints);
        result = 1;
    } else if (result == 1 && !Item::isLive(createdItem.get())) {
        fireEndCallback();
        fail();
    }
}

int SpellLightHeal::save(std::FILE* file)
{
    return plainspellrecord::save(*this, file);
}

int SpellLightHeal::load(std::FILE* file)
{
    return plainspellrecord::load(*this, file);
}
