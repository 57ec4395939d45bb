#pragma once
// Requests to every active combatant of the combat system, and the queries the usecode and the
// physics ground test put to it.

class Combatant;
class CombatSystem;
class Item;

// CombatSystem::requestCombat (argument 0) for every active combatant.
void requestCombatForAll(CombatSystem& combat);
// Every active combatant withdraws (the avatar never does); clearWithdrawAll drops the marks.
void withdrawAll(CombatSystem& combat);
void clearWithdrawAll(CombatSystem& combat);
// Whether the NPC's combatant finds a foe within its sight; false without a combatant.
bool hasCandidates(CombatSystem& combat, int npc);
// For the physics ground test: true with height -1 while contactCheckEnabled is 0, for an index
// outside 0..511 or an NPC without a combatant. Otherwise false when another active combatant is
// in contact with it, height then at least its own top (world units); a contact whose body item has
// the type the NPC's shown body watches for marks that body's physics object (flag 0x80000).
bool contactTopHeight(const CombatSystem& combat, int npc, float& height);
// The first active combatant other than excluded met by a sphere of radius 1 at the item, moved
// up to count times by step units along the item's heading; null when none.
Combatant* findCombatantAhead(const CombatSystem& combat, const Item* item, const Combatant* excluded, float step,
                              int count);
// Whether the avatar's combatant exists and its movement controller is player controlled.
bool isAvatarPlayerControlled(const CombatSystem& combat);
