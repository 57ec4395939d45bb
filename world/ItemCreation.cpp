#include "world/ItemCreation.h"

#include "core/Quaternion.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"

ItemHandle createItemOfType(int type, const WorldPoint& position, std::uint32_t flags)
{
    return createItemAt(type, position, Quaternion::identity, flags);
}

ItemHandle createItemAt(int type, const WorldPoint& position, const Quaternion& orientation, std::uint32_t flags)
{
    const Type* record = Type::get(type);
    if (!currentItemStore || !record)
        return ItemHandle();
    Item* made = currentItemStore->createItem(static_cast<std::uint16_t>(type), record->defaultAppearance, position.x,
                                              position.y, position.z, flags);
    if (!made)
        return ItemHandle();
    Item* placed = currentItemStore->placeItem(position.x, position.y, position.z, &orientation);
    if (!placed) {
        // The record is still the head of the unplaced list, where placing left it.
        currentItemStore->destroyItem(made, true);
        return ItemHandle();
    }
    return ItemHandle(placed);
}
