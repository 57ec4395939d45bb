#include "usecode/UsecodeWorld.h"

#include "world/Item.h"

namespace {
UsecodeWorld* installed = nullptr;
}

bool UsecodeWorld::isShown(const Item* item) const
{
    return item && (item->flags() & Item::flagShown);
}

UsecodeWorld* usecodeWorld()
{
    return installed;
}

void setUsecodeWorld(UsecodeWorld* world)
{
    installed = world;
}
