/*
 * Builds the single shared table of hooks on first use.
 */
#include "npc/ActivityWorld.h"

ActivityWorld& ActivityWorld::get()
{
    static ActivityWorld world;
    return world;
}
