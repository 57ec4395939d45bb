#pragma once
// The movement controller of a character's item: made when its body enters the fast area, found
// again for a controller read back with a saved game, and ended when the body leaves. The
// controller is kept in the item's fast-area entry (current map's store).

class Item;
class QOMovementCon;

// Movement types 0 to 37 have a controller; -1 is "none".
constexpr int movesysTypeCount = 38;

// Makes the controller of the movement type for the shown item and binds the item: the entry's
// controller (an existing one is answered as it is), the Element's animation controller made when
// missing. Null, with a line to the log hook, without an entry, for type -1 or a type outside
// 0..37, or when the item cannot be bound.
QOMovementCon* createMovesys(int movementType, Item* item);
// Binds a loaded movement controller whose item is this item to it and keeps it in the entry;
// null, with a line to the log hook, when no loaded controller names the item.
QOMovementCon* attachMovementCon(Item* item);
// Ends the item's controller (the scheduler deletes it) and clears the entry's word.
void destroyMovementCon(Item* item);
