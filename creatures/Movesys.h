#pragma once
// The movement controller of a character's item: made when its body enters the fast area, found
// again for a controller read back with a saved game, and ended when the body leaves. The item's
// fast-area entry (current map's store) holds a MovementCon, which holds the controller.

#include "motion/movement/MovementCon.h"

class Item;
class QOMovementCon;

// The class (and process name) of the controller of a movement type; null outside 0..37. Types whose
// class is not built yet run the common controller.
const char* movesysClassName(int movementType);
// The walking, humanoid-like, ghost and daemon types: building one gives the NPC LoiterSounds.
bool isLoiteringMovementType(int movementType);

// Makes the holder and the controller of the movement type for the shown item and binds the item:
// an entry's existing controller is answered as it is; the Element's animation controller is made
// when missing. A loitering type sets the NPC's LoiterSounds (item type 269 always clears it).
// Null, with a line to the log hook, without an entry, for type -1 or a type outside 0..37, or when
// the item cannot be bound; the entry then holds no controller.
QOMovementCon* createMovesys(int movementType, Item* item);
// Whether a saved process of this procType is a movement controller (82 to 97, 102, 155, 156,
// 164, 166 to 168, 170 to 178, 183 to 186, 199 to 201, 211).
bool isMovementControllerProcType(int procType);
// Binds a loaded movement controller whose item is this item to it and keeps it in the entry: the
// first unbound process of the process table with a movement-controller procType that names the
// item. Null, with a line to the log hook naming the type's search type, when there is none.
QOMovementCon* attachMovementCon(Item* item);
// Ends the item's holder and with it its controller (the scheduler deletes them) and clears the
// entry's word.
void destroyMovementCon(Item* item);
// Sets or clears the fire-footed flag of the item's two-footed controller (the Avatar's, the
// townsfolk's and the other humanoid ones); false, changing nothing, when it moves by no such one.
bool setItemFireFooted(Item* item, bool on);
