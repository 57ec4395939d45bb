#include "world/fastarea/FastAreaEntry.h"

#include "world/MapItemStore.h"

Item* FastAreaEntry::getItem(const MapItemStore& store) const
{
    return itemOffset ? store.recordAtLink(itemOffset) : nullptr;
}
