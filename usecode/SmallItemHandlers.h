#pragma once
// Item handlers that act at once: eating and drinking, signs, the pressure plate that counts the
// items on it, the contact trap and the object that breaks in two steps.

#include "world/UsecodeArgs.h"

#include <span>

// Food heals the avatar by 1 to 5 (nothing for a compact item record), drink likewise; both are
// consumed. 3126 heals 1, 3125 heals 5 to 10, consumed without a sound. 4881 poisons the avatar.
void eatFood(UsecodeArgs* args);
void drink(UsecodeArgs* args);
void eatRestorative(UsecodeArgs* args);
void eatPoison(UsecodeArgs* args);
// Type 3155: the book text of property 77 over the sign; then trigger 0.
void readSign(UsecodeArgs* args);
// The maps (5373-5376, 5507, 5599-5601, 5705-5713): the world map opens on the map's record.
void useMap(UsecodeArgs* args);
// The record of a map type; -1 for another type.
int mapRecordOfType(int type);
// Characters that react to being used (their combatant's onUsed).
void useCharacter(UsecodeArgs* args);
// Type 3183: trigger 0.
void useTrigger0(UsecodeArgs* args);
// Type 1723: property 61 counts the items on the plate; the first presses it (material frame 1,
// trigger 0), the last to leave releases it (frame 0, trigger 1). Entering the fast area empties
// the count.
void plateContact(UsecodeArgs* args);
void plateFastArea(UsecodeArgs* args);
// Type 1255, the ambient sound: while in the fast area (unless flags 0x40000 and 0x100 are both
// set) the looping positional sound property 146 - 1 (none for 0) plays at the item with the
// distances of properties 144 and 145 and the volume of property 148 (100 for 0); property 147
// keeps its handle.
void ambientSoundFastArea(UsecodeArgs* args);
// Type 3441: a touch that begins hurts the toucher by the low byte of property 16 (10 for 0).
void trapContact(UsecodeArgs* args);
// The water body (1011): whatever touches it floats at the top of its collision bounds.
void waterBodyContact(UsecodeArgs* args);
// Type 2996 and its kind: the "Hit" sound, then 2996 -> 5402, 1345 -> 5401, 5401 -> 5400 and
// 5402 -> 5403 (the last two no longer solid).
void breakableDamage(UsecodeArgs* args);

// The food and drink types.
std::span<const int> foodTypes();
std::span<const int> drinkTypes();
