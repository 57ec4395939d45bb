#pragma once
// The roasting spit (type 859): item flag 0x4000 roasting; flags 0x8000 and 0x10000 choose the
// roast (neither 3545, 0x8000 3546, 0x10000 3547, both: none); property 61 the half-turn time in
// ms (5000 for 0). Starting it finds the roast on the spit, or makes one, and turns it for ever.

#include "world/UsecodeArgs.h"

#include <cstdint>

class Item;

// The roast type of the spit's flags; -1 when both choice flags are set.
int spitRoastType(std::uint32_t flags);
void startSpit(Item* spit);
void useSpit(UsecodeArgs* args);
void spitEnteredFastArea(UsecodeArgs* args);
