// An item's collision body beyond its moves: rebuilding it, its item-motion record, and the item's
// footprint on the fast area's span lists.
#include "world/Item.h"
#include "world/ItemHandle.h"

#include "scene/Element.h"
#include "world/ItemBodyOps.h"
#include "world/MapItemStore.h"
#include "world/PhysicsBodySink.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"

namespace {

constexpr int PropertyFootprint = 76;

// The body the handle's item has now in its store (none is made), or null.
void* existingBody(const ItemHandle& handle)
{
    Item* item = handle.get();
    MapItemStore* store = handle.itemStore();
    FastAreaEntry* entry = Item::isLive(item) && store ? store->getFastAreaEntry(item) : nullptr;
    return entry && entry->element ? entry->element->collisionBody : nullptr;
}

} // namespace

void ItemHandle::rebuildPhysicsBody(bool keepShape)
{
    Item* item = get();
    MapItemStore* store = itemStore();
    if (FastAreaEntry* entry = Item::isLive(item) && store ? store->getFastAreaEntry(item) : nullptr)
        entry->rebuildBody(*store, keepShape);
}

bool ItemHandle::copyRegionFrom(const ItemHandle& other)
{
    void* to = existingBody(*this);
    void* from = existingBody(other);
    const ItemBodyOps& ops = ItemBodyOps::get();
    return to && from && ops.copyRegion && ops.copyRegion(to, from);
}

bool Item::hasMotionRecordItem()
{
    if (!(flags() & flagShown))
        return false;
    void* body = findBody();
    const ItemBodyOps& ops = ItemBodyOps::get();
    return body && ops.motionItem && isLive(ops.motionItem(body));
}

void Item::updateFootprint()
{
    if (flags() & flagSpansCells)
        return;
    setProperty(PropertyFootprint, 1);
    if (currentItemStore && currentItemStore->ownsRecord(this))
        currentItemStore->updateFootprint(this);
}

void Item::clearFootprint()
{
    if ((flags() & flagSpansCells) && fastArea && currentItemStore && currentItemStore->ownsRecord(this))
        fastArea->removeSpans(this);
    setProperty(PropertyFootprint, 0);
}
