/*
 * Gives the light manager its view of the items, the water and the terrain, then sets the row
 * counting for light sources. Lights name an item by handle number, and the number is looked up
 * again at every call, so no item pointer is kept between calls.
 */
#include "shell/GameLightHooks.h"

#include "core/WorldPoint.h"
#include "scene/Element.h"
#include "scene/LightManager.h"
#include "shell/GameApp.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/fastarea/FastArea.h"

namespace {

// Null unless the handle leads to a live item that is also flagged as shown, so to the lights a
// hidden item counts as not live.
Item* shownItem(std::uint32_t handle)
{
    Item* item = ItemHandleTable::getItem(handle);
    return Item::isLive(item) && (item->flags() & Item::flagShown) ? item : nullptr;
}

} // namespace

void installGameLightHooks(LightManager& manager)
{
    LightItemHooks hooks;
    hooks.isLive = [](std::uint32_t handle) { return shownItem(handle) != nullptr; };
    hooks.position = [](std::uint32_t handle) {
        const Item* item = shownItem(handle);
        if (!item)
            return Vector3();
        const WorldPoint at = item->getWorldPosition();
        return Vector3(static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z));
    };
    hooks.orientation = [](std::uint32_t handle) {
        const Item* item = shownItem(handle);
        return item ? item->getOrientation() : Quaternion();
    };
    hooks.elementItemType = [](const Element& element) {
        // -1 marks an element without a live item.
        return Item::isLive(element.item) ? static_cast<int>(element.item->type()) : -1;
    };
    // The current map's water surface, its waves included; no water without a map.
    hooks.waterLevelAt = [](const Vector3& point, float& level) {
        GameMap* map = gameApp ? gameApp->currentMap : nullptr;
        // Without a map the caller's level stays untouched.
        if (!map)
            return false;
        level = map->getWaterSurface(point.x, point.y);
        return true;
    };
    // The terrain cells read the manager's new colour scale themselves.
    hooks.terrainColourScale = [](const float*) {
        if (fastArea)
            fastArea->refreshLighting();
    };
    manager.setItemHooks(hooks);
    LightSource::RowCounting counting;
    // Only a live row gains a reference; for any other, take answers 0.
    counting.take = [](std::uint32_t row) { return ItemHandleTable::isLive(row) ? ItemHandleTable::addRef(row) : 0u; };
    counting.drop = ItemHandleTable::release;
    LightSource::setRowCounting(counting);
}
