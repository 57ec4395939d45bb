#pragma once
// The creature layer's makers of combatants and movement controllers, which the npc layer reaches
// through its CreatureMakers table.

class Combatant;

// A new combatant of the creature type's class for the NPC (owned by the caller): the AvatarCombatant
// for type 0, the plain Combatant for the types without a class of their own.
Combatant* makeCreatureCombatant(int creatureType, int npc);
// Fills CreatureMakers with this layer's makers; the game calls it at start.
void installCreatureMakers();
