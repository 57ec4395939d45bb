#pragma once
// Items that vanish and reappear. A disappeared item (flags 0x40000 and 0x100) stays in its store,
// invisible; it can appear again in place (action 10) or serve as an egg that copies are spawned
// from (action 12); actions 9 (conceal) and 11 (destroy) make an item vanish. The style word:
// bits 0-1 fade (1: 4000 ms, 2: 2000 ms), bits 2-3 grow or shrink (1: 4000 ms, 2: 2000 ms), bits
// 4-7 a sound 1 to 8, bits 14-15 for appearing the placement (1 no test, 2 wait until the place is
// free, 0 or 3 test once).

class Item;
class Quaternion;
class WorldPoint;

// Shows the disappeared item again (10), or a copy of it (12).
void appearStep(int action, int style, Item* item);
// Whether the disappeared item has room at its place: always for an item that is not solid.
bool hasRoomToAppear(Item* item, const WorldPoint& at, const Quaternion& orientation);
// Conceals (9) or destroys (11) the item; argument is the style of the transition that has just
// ended when a fade, shrink or wait calls back, 0 from the trigger action itself.
void disappearStep(int action, int style, Item* item, int argument);
