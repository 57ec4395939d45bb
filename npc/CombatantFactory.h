#pragma once
// The behaviour class of each creature type (0 to 63). A class not built yet is made as its plain
// base, the common Combatant; the avatar's type 0 is the AvatarCombatant. Types 16, 18, 35, 37 and
// every value outside the table are the plain Combatant by design.

class Combatant;

constexpr int creatureTypeCount = 64;

// The class name of the creature type ("Combatant" for the plain types and values outside 0..63).
const char* combatantClassName(int creatureType);
// A new combatant of the creature type's class for the NPC (owned by the caller), made by the
// installed CreatureMakers; the plain Combatant while none is installed.
Combatant* buildCombatant(int creatureType, int npc);
