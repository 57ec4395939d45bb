#pragma once
// Chairs (types 551 and 1981) and beds (546): used while free (no item flag 0x4000), the item is
// triggered with 0 and the avatar's control walks the avatar there to sit or lie down.

#include "world/UsecodeArgs.h"

void useChair(UsecodeArgs* args);
void useBed(UsecodeArgs* args);
