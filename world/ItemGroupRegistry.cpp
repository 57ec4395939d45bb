/*
 * Keeps short-lived items in keyed groups and destroys them when their time is up. Callers create
 * a group and spawn items into it by key, and update ages the groups by the elapsed milliseconds.
 * An item's age is a property of the item itself, while the step, the lifetime and the leftover
 * time belong to its group. A group is erased as soon as update finds it empty, so the first spawn
 * has to come before the next update; later its key finds nothing.
 */
#include "world/ItemGroupRegistry.h"

#include "scene/Element.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastAreaEntry.h"

#include <cmath>

ItemGroupRegistry* itemGroupRegistry = nullptr;

namespace {

// The cast is unchecked: the handle must belong to a MapItemStore.
MapItemStore* storeOf(const ItemHandle& handle)
{
    return static_cast<MapItemStore*>(handle.getStore());
}

Element* elementOf(MapItemStore& store, const Item* item)
{
    FastAreaEntry* entry = store.getFastAreaEntry(item);
    return entry ? entry->element : nullptr;
}

WorldPoint positionOf(MapItemStore& store, const Item* item)
{
    return WorldPoint(store.worldX(item), store.worldY(item), item->z());
}

// The scale of a shown item: its element's, and during play also kept in properties 73 to 75 (in
// hundredths).
void applyScale(MapItemStore& store, Item* item, const Vector3& scale)
{
    Element* element = elementOf(store, item);
    if (!element)
        return;
    // Adding 0.5 rounds a positive scale to the nearest hundredth: 0.756 becomes 76.1 and is
    // stored as 76. The element gets the unrounded scale.
    if (store.playing()) {
        store.setProperty(item, 73, static_cast<std::int32_t>(scale.x * 100.0f + 0.5f));
        store.setProperty(item, 74, static_cast<std::int32_t>(scale.y * 100.0f + 0.5f));
        store.setProperty(item, 75, static_cast<std::int32_t>(scale.z * 100.0f + 0.5f));
    }
    element->setScale(scale);
}

} // namespace

void ItemGroupRegistry::Group::addItem(int type, const WorldPoint& position, const Quaternion& orientation,
                                       const Vector3& scale, std::int32_t startAge)
{
    ItemHandle handle = createItemAt(type, position, orientation, static_cast<std::uint32_t>(itemFlags) | GroupItemFlags);
    if (Item* item = handle.get()) {
        MapItemStore& store = *storeOf(handle);
        store.setProperty(item, AgeProperty, startAge);
        if (Element* element = elementOf(store, item))
            element->flags |= GroupElementFlag;
        applyScale(store, handle.get(), scale);
    }
    // Newest first, which spawnAt relies on to find where a trail starts. A null handle from a
    // failed creation goes in too, and age clears it out.
    items.push_front(std::move(handle));
}

bool ItemGroupRegistry::Group::age(std::uint32_t stepMs)
{
    // Time is counted in units of 64 ms and the rest is carried over. With a remainder of 40 and a
    // step of 100, t is 140: 2 units pass and 12 ms remain, so an ageStep of 10 adds 20 to each
    // age.
    const std::uint32_t t = static_cast<std::uint32_t>(timeRemainder) + stepMs;
    timeRemainder = static_cast<std::int32_t>(t % 64);
    const std::uint32_t units = t >> 6;
    if (units == 0)
        return items.empty();
    for (auto it = items.begin(); it != items.end();) {
        Item* item = it->get();
        MapItemStore* store = item ? storeOf(*it) : nullptr;
        // An item that has vanished starts one past the lifetime, so its handle is erased below
        // and the else branch does not meet a null store. An age equal to the lifetime still
        // survives.
        std::uint32_t age = store ? static_cast<std::uint32_t>(store->getProperty(item, AgeProperty))
                                  : static_cast<std::uint32_t>(lifetime) + 1;
        age += units * static_cast<std::uint32_t>(ageStep);
        if (age > static_cast<std::uint32_t>(lifetime)) {
            if (store)
                store->destroyItem(item, true);
            it = items.erase(it);
        } else {
            store->setProperty(item, AgeProperty, static_cast<std::int32_t>(age));
            ++it;
        }
    }
    return items.empty();
}

ItemGroupRegistry::ItemGroupRegistry()
{
    itemGroupRegistry = this;
}

ItemGroupRegistry::~ItemGroupRegistry()
{
    // Another registry may have taken over the global since, and then it must stay set.
    if (itemGroupRegistry == this)
        itemGroupRegistry = nullptr;
    groups_.clear();
}

std::int32_t ItemGroupRegistry::createGroup(std::int32_t ageStep, std::int32_t lifetime, std::int32_t itemFlags)
{
    Group group;
    group.ageStep = ageStep;
    group.lifetime = lifetime;
    group.itemFlags = itemFlags;
    group.key = nextKey_++;
    groups_.push_front(std::move(group));
    return groups_.front().key;
}

ItemGroupRegistry::Group* ItemGroupRegistry::findGroup(std::int32_t key)
{
    for (Group& group : groups_) {
        if (group.key == key)
            return &group;
    }
    return nullptr;
}

void ItemGroupRegistry::spawnAtPose(std::int32_t key, int type, const WorldPoint& position,
                                    const Quaternion& orientation, const Vector3& scale, std::int32_t startAge)
{
    if (Group* group = findGroup(key))
        group->addItem(type, position, orientation, scale, startAge);
}

void ItemGroupRegistry::spawnAtItem(std::int32_t key, ItemHandle item, const Vector3& scale, std::int32_t startAge,
                                    bool trail)
{
    const Item* record = item.get();
    if (!record)
        return;
    // The type is read before the handle is moved into the call.
    const int type = record->type();
    spawnAt(key, std::move(item), type, scale, startAge, trail);
}

void ItemGroupRegistry::spawnAt(std::int32_t key, ItemHandle item, int type, const Vector3& scale,
                                std::int32_t startAge, bool trail)
{
    Item* record = item.get();
    if (!record)
        return;
    MapItemStore& store = *storeOf(item);
    const WorldPoint p = positionOf(store, record);
    const Quaternion o = record->getOrientation();
    Group* group = findGroup(key);
    // A trail fills the gap between the group's newest item and the new place, spaced by the
    // diagonal of the newest item's bounds. If that item has no element, size stays 0 and no
    // points are added.
    if (trail && group && !group->items.empty()) {
        const ItemHandle& newest = group->items.front();
        if (Item* last = newest.get()) {
            MapItemStore& lastStore = *storeOf(newest);
            float size = 0.0f;
            if (const Element* element = elementOf(lastStore, last))
                size = (element->maximum - element->minimum).length();
            // The points are worked out once, before the loop, so the items it adds do not shift
            // the trail's start.
            for (const WorldPoint& at : trailPoints(positionOf(lastStore, last), p, size))
                group->addItem(type, at, o, scale, startAge);
        }
    }
    if (group)
        group->addItem(type, p, o, scale, startAge);
    item.release();
}

std::vector<WorldPoint> ItemGroupRegistry::trailPoints(const WorldPoint& from, const WorldPoint& to, float size)
{
    std::vector<WorldPoint> points;
    const std::int32_t dx = to.x - from.x, dy = to.y - from.y;
    const std::int16_t dz = static_cast<std::int16_t>(to.z - from.z);
    const float length =
        std::sqrt(static_cast<float>(dx) * dx + static_cast<float>(dy) * dy + static_cast<float>(dz) * dz);
    // Past this test size is at least 1 and below length, so count is at least 1 and the divisions
    // are defined.
    if (!(size < length) || size < 1.0f)
        return points;
    // From (0, 0, 0) to (100, 0, 0) with size 30, count is 3 and the step 33, giving x = 33, 66
    // and 99. The start is left out, and the caller adds the exact end itself.
    const int count = static_cast<int>(length / size);
    const std::int32_t sx = dx / count, sy = dy / count;
    const std::int16_t sz = static_cast<std::int16_t>(dz / count);
    WorldPoint at = from;
    for (int k = 1; k <= count; ++k) {
        at.x += sx;
        at.y += sy;
        at.z = static_cast<std::int16_t>(at.z + sz);
        points.push_back(at);
    }
    return points;
}

void ItemGroupRegistry::spawnCopy(std::int32_t key, ItemHandle item, std::int32_t startAge)
{
    Item* record = item.get();
    Group* group = findGroup(key);
    if (!record || !group)
        return;
    MapItemStore& store = *storeOf(item);
    // An item without an element is copied at scale 1.
    Vector3 scale(1.0f, 1.0f, 1.0f);
    if (const Element* element = elementOf(store, record))
        scale = element->getScale();
    group->addItem(record->type(), positionOf(store, record), record->getOrientation(), scale, startAge);
    item.release();
}

void ItemGroupRegistry::update(std::uint32_t stepMs)
{
    for (auto it = groups_.begin(); it != groups_.end();) {
        if (it->age(stepMs))
            it = groups_.erase(it);
        else
            ++it;
    }
}
