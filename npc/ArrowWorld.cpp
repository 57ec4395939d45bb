/*
 * Holds the single table of game hooks that arrow code calls through.
 */
#include "npc/ArrowWorld.h"

ArrowWorld& ArrowWorld::get()
{
    static ArrowWorld world;
    return world;
}
