/*
 * Plays a healing effect on the caster, starts the cast animation partway through it and restores
 * the hit points when the effect item is gone. run() drives all of this by result and stage, with
 * upkeepMs as the clock for the delay and createdItem as the sign that the effect still lives.
 */
#include "magic/spells/SpellFullHeal.h"

#include "magic/SpellEffectStarter.h"
#include "magic/spells/PlainSpellRecord.h"
#include "npc/NPCRecord.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

namespace spellfullheal {

constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr int CastVariant = 2;

} // namespace spellfullheal

SpellFullHeal::SpellFullHeal(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    // Replaces the target passed in, so the effect below runs from the caster to itself.
    target = caster;
    procType = ProcType;
    setName("SpellFullHeal");
}

SpellFullHeal::SpellFullHeal()
{
    procType = ProcType;
    setName("SpellFullHeal");
}

void SpellFullHeal::run()
{
    UsecodeWorld* world = usecodeWorld();
    upkeepMs += world ? world->frameStep() : 0;
    Item* casterItem = casterOrEnd();
    if (!casterItem)
        return;
    if (result == 0 && stage == 2) {
        createdItem = SpellEffectStarter::itemToItem(SpellNumber, spellfullheal::CastVariant, casterItem, target.get(), spellfullheal::noWords);
        if (!Item::isLive(createdItem.get())) {
            fail();
            return;
        }
        startSpellCameraOnTarget(casterItem);
        stage = 3;
        upkeepMs = 0;
    } else if (result == 0 && stage == 3) {
        // The delay must be exceeded, not just reached: with steps of 33 ms, 68 steps give 2244
        // and the 69th gives 2277, which starts the animation.
        if (static_cast<float>(upkeepMs) > castDelayMs) {
            playCastAnimation();
            result = 1;
        }
    } else if (result == 1 && !Item::isLive(createdItem.get())) {
        // Heals by the missing amount, so 35 of 100 hit points gives heal(65). A caster type of
        // 512 or more has no NPC record to heal.
        if (NPCRecord* record = casterItem->type() < 512 ? getNpcRecord(casterItem->type()) : nullptr)
            record->heal(record->maxHitPoints - record->hitPoints);
        fireEndCallback();
        fail();
    }
}

int SpellFullHeal::save(std::FILE* file)
{
    return plainspellrecord::save(*this, file);
}

int SpellFullHeal::load(std::FILE* file)
{
    return plainspellrecord::load(*this, file);
}
