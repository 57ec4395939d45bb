/*
 * Forwards to the current usecode world and answers null when there is none.
 */
#include "usecode/ItemMessage.h"

#include "usecode/UsecodeWorld.h"

Gump* showItemMessage(Item* item, const char*, const char* text, int displaySeconds, bool acceptAllKeys)
{
    UsecodeWorld* world = usecodeWorld();
    return world ? world->showItemMessage(item, text, displaySeconds, acceptAllKeys) : nullptr;
}
