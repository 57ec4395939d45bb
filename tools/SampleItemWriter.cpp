/*
 * Fills one map item store from the sample map and saves it as the two pool files. The terrain is
 * loaded first because the store is built on it, then every item is placed together with its
 * contents, and on map 0 the characters' bodies join the same store. The pools are written last,
 * so that they include all of these. Placement works in memory, so an item that cannot be placed
 * stops the run before either pool file is written.
 */
#include "tools/SampleItemWriter.h"

#include <filesystem>
#include <system_error>

#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemPoolFiles.h"
#include "world/MapItemStore.h"
#include "world/Type.h"

namespace sampleitemwriter {

// An item may be compact only if nothing about it needs a full record: contents, tag, triggers,
// flags or properties. An unknown type is never compact.
bool isCompact(const SampleWorld& world, const SampleWorld::PlacedItem& item)
{
    const SampleWorld::ItemType* type = world.findType(item.type);
    const bool scripted = item.tag != 0 || item.triggers != std::array<int, 4>{} || item.flags != 0 || item.solid ||
                          item.hidden || !item.properties.empty();
    return type && type->weight == Type::weightImmovable && item.contents.empty() && !scripted;
}

// An unknown type gets appearance 0.
std::uint16_t appearanceOf(const SampleWorld& world, int type)
{
    const SampleWorld::ItemType* record = world.findType(type);
    return static_cast<std::uint16_t>(record ? record->appearance : 0);
}

// Puts the contents into the container at containerOffset of the full pool, depth first.
bool fill(const SampleWorld& world, MapItemStore& store, std::uint32_t containerOffset,
          const std::vector<SampleWorld::PlacedItem>& contents)
{
    // The container is passed as an offset and looked up again after createItem, so no pointer
    // from before that call is relied on.
    for (const SampleWorld::PlacedItem& content : contents) {
        const Item* container = store.full().itemAt(containerOffset);
        const std::int32_t x = store.worldX(container);
        const std::int32_t y = store.worldY(container);
        // Created at the container's own map position. The flags are 0, without flagCompact, so
        // contents of an immovable type are not requested as compact either.
        Item* created = store.createItem(static_cast<std::uint16_t>(content.type), appearanceOf(world, content.type),
                                         x, y, 0, 0);
        if (!created)
            return false;
        Item* inside = store.addToContainer(store.full().itemAt(containerOffset), created, nullptr, false);
        if (!inside)
            return false;
        if (content.tag != 0)
            inside->setTag(static_cast<std::uint16_t>(content.tag));
        if (!fill(world, store, store.full().offsetOf(inside), content.contents))
            return false;
    }
    return true;
}

// Creates the item, puts it on the map, then applies its settings and contents. False means that
// some step found no place; what was already stored stays there.
bool place(const SampleWorld& world, MapItemStore& store, const SampleWorld::PlacedItem& item)
{
    const std::uint32_t flags = isCompact(world, item) ? Item::flagCompact : 0;
    if (!store.createItem(static_cast<std::uint16_t>(item.type), appearanceOf(world, item.type), item.x, item.y,
                          item.z, flags))
        return false;
    // From here on the record that placeItem returns is used; the result of createItem is only
    // tested.
    Item* placed = store.placeItem(item.x, item.y, item.z, nullptr);
    if (!placed)
        return false;
    // A compact item loses nothing here, since isCompact admits only items without these settings.
    if (!placed->isCompact()) {
        placed->setTag(static_cast<std::uint16_t>(item.tag));
        // Added to the flags the record already has, so that those survive.
        placed->setFlags(placed->flags() | item.flags | (item.solid ? Item::flagSolid : 0u) |
                         (item.hidden ? Item::flagHidden : 0u));
        SampleItemWriter::setTriggers(store, placed, item.triggers);
        for (const auto& [number, value] : item.properties)
            store.setProperty(placed, number, value);
    }
    // An item with contents is never requested as compact, so its offset is taken in the full
    // pool.
    return item.contents.empty() || fill(world, store, store.full().offsetOf(placed), item.contents);
}

} // namespace sampleitemwriter

void SampleItemWriter::setTriggers(MapItemStore& store, Item* item, const std::array<int, 4>& triggers)
{
    // Each pair shares one 32-bit value: triggers 5, 0, 0, 7 store 5 in property 62 and 7 << 16 =
    // 458752 in property 59. Ids must fit 16 bits. A pair of zeros writes nothing.
    for (int pair = 0; pair < 2; ++pair) {
        const std::uint32_t ids = static_cast<std::uint32_t>(triggers[2 * pair]) |
                                  static_cast<std::uint32_t>(triggers[2 * pair + 1]) << 16;
        if (ids)
            store.setProperty(item, pair == 0 ? 62 : 59, static_cast<std::int32_t>(ids));
    }
}

bool SampleItemWriter::write(const SampleWorld& world, const SampleWorld::Map& map, const std::string& gameFolder,
                             std::string& failedPath)
{
    GameMap gameMap(map.number, GameMapContext{gameFolder});
    if (!gameMap.load()) {
        failedPath = gameMap.terrainPath();
        return false;
    }
    const std::string fixed = gameFolder + "/static/" + ItemPoolFiles::fixedName(map.number);
    const std::string runtime = gameFolder + "/RUNTIME";
    const std::string nonfixed = runtime + "/" + ItemPoolFiles::nonfixedName(map.number);
    std::error_code error;
    std::filesystem::create_directories(runtime, error);
    // A folder that already exists is no error; a plain file of that name is.
    if (error || !std::filesystem::is_directory(runtime, error)) {
        failedPath = runtime;
        return false;
    }

    MapItemStore store(gameMap);
    for (const SampleWorld::PlacedItem& item : map.items) {
        if (!sampleitemwriter::place(world, store, item)) {
            failedPath = nonfixed;
            return false;
        }
    }
    // The NPC item store keeps the characters' bodies; their records go into npc.flx.
    if (map.number == 0 && !world.npcs.empty()) {
        // Bodies must be placed before the pools are written. Their records come back in this
        // buffer for the archive.
        std::vector<std::uint8_t> records;
        const std::string archive = runtime + "/npc.flx";
        if (!SampleNpcs::placeBodies(world, store, records)) {
            failedPath = nonfixed;
            return false;
        }
        if (!SampleNpcs::writeArchive(archive, records)) {
            failedPath = archive;
            return false;
        }
    }
    if (!ItemPoolFiles::writeFixed(fixed.c_str(), store.compact())) {
        failedPath = fixed;
        return false;
    }
    // Written second, so a failure here leaves the new fixed file behind. The head of the unplaced
    // list is saved with the full pool.
    if (!ItemPoolFiles::writeNonfixed(nonfixed.c_str(), store.getUnplacedHead(), store.full())) {
        failedPath = nonfixed;
        return false;
    }
    return true;
}

