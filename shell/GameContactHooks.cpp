#include "shell/GameContactHooks.h"

#include "motion/collision/CollisionObject.h"
#include "npc/CombatSystem.h"
#include "npc/CombatSystemQueries.h"
#include "world/Item.h"

void installGameContactHooks()
{
    // A character's item type is its NPC number (types above 511 are no characters).
    CollisionObject::setStandingOnCharacter([](Item* character, float& height) {
        return combatSystem && !contactTopHeight(*combatSystem, character->type(), height);
    });
}
