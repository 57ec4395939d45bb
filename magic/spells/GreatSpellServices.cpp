/*
 * Gives the great spells one replaceable table of game services, plus direct readings of time and
 * position from the usecode world. Spells fetch the table with get, or go through targetsOf, which
 * checks both the caster and the returned count. The table is shared by all spells, so an install
 * affects those already running.
 */
#include "magic/spells/GreatSpellServices.h"

#include "npc/CombatSystem.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

namespace greatspellservices {

int combatTargets(Item* caster, Item** out, int capacity)
{
    // The caster is checked here as well as in targetsOf, since a caller can reach this function
    // directly through get.
    return combatSystem && Item::isLive(caster) ? combatSystem->collectTargets(caster->type(), out, capacity) : 0;
}

GreatSpellServices installed = GreatSpellServices::defaults();

} // namespace greatspellservices

GreatSpellServices GreatSpellServices::defaults()
{
    GreatSpellServices s;
    s.collectTargets = greatspellservices::combatTargets;
    return s;
}

void GreatSpellServices::install(const GreatSpellServices& services)
{
    greatspellservices::installed = services;
}

const GreatSpellServices& GreatSpellServices::get()
{
    return greatspellservices::installed;
}

int GreatSpellServices::targetsOf(Item* caster, Item** out, int capacity)
{
    if (!greatspellservices::installed.collectTargets || !Item::isLive(caster))
        return 0;
    const int n = greatspellservices::installed.collectTargets(caster, out, capacity);
    // Callers index their arrays by this count, so it is held to 0 through capacity: with room for
    // 32, an answer of 40 becomes 32 and -1 becomes 0.
    return n < 0 ? 0 : (n > capacity ? capacity : n);
}

std::uint32_t GreatSpellServices::gameStepMs()
{
    UsecodeWorld* world = usecodeWorld();
    return world ? world->frameStep() : 0;
}

std::uint32_t GreatSpellServices::realStepMs()
{
    UsecodeWorld* world = usecodeWorld();
    return world ? world->unstoppedFrameStep() : 0;
}

Vector3 GreatSpellServices::positionOf(const Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    // Without a world the item itself is asked, so it must not be null.
    return Vector3::fromPosition(world ? world->position(item) : item->getWorldPosition());
}
