/*
 * Finds an item's world position, by hook or stored coordinates, and holds the shared hook table.
 */
#include "talk/TalkWorld.h"

#include "world/Item.h"

Vector3 TalkWorld::position(Item* item) const
{
    if (!item)
        return Vector3::zero;
    if (itemPosition)
        return itemPosition(item);
    return Vector3(item->x(), item->y(), item->z());
}

TalkWorld& TalkWorld::get()
{
    static TalkWorld world;
    return world;
}
