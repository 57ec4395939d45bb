/*
 * Hangs a light on the companion's body item at every combat reset and takes it off in the
 * destructor. Death runs the base handling first, then flags the item and starts its fade.
 */
#include "creatures/monsters/LightBearerCombatant.h"

#include "npc/NPCRecord.h"
#include "world/Item.h"

LightBearerCombatant::LightBearerCombatant(int npc) : MonsterCombatant(npc) {}

LightBearerCombatant::~LightBearerCombatant()
{
    Item* body = bodyItem();
    if (body && lights.remove)
        lights.remove(body);
}

void LightBearerCombatant::resetCombatState()
{
    Item* body = bodyItem();
    if (body && lights.attach)
        lights.attach(body, Red, Green, Blue, Falloff, Radius, LightFlags, LightOffset);
    // Or-ed in, so the record's other flags stay.
    record().flags |= NPCFlag::Invulnerable;
}

void LightBearerCombatant::die()
{
    Combatant::die();
    setItemFlags(FadingFlag | Marked, true);
    if (itemFades.fadeOut && bodyItem())
        itemFades.fadeOut(5, 0, bodyItem(), 70, 0, 40);
}

void LightBearerCombatant::markItem()
{
    setItemFlags(Marked, true);
}
