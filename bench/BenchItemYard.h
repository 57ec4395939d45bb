/*
 * Writes a 64 x 64 terrain into a folder of its own, loads map 1 from there and makes that map's
 * item store the one the item handle table works on. item() then fills the store. The handle table
 * is shared by the whole program, so only one yard can be in force at a time, and the destructor
 * empties the table again.
 */
#pragma once
// A one-map game folder with a loaded item store, for benchmarks that need real item records;
// removed on destruction.

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/TerrainDataWriter.h"

class BenchItemYard {
public:
    explicit BenchItemYard(const std::string& name)
    {
        folder = "/tmp/q7-" + name + "-" + std::to_string(getpid());
        std::filesystem::create_directories(folder + "/static");
        std::filesystem::create_directories(folder + "/savegame");
        std::filesystem::create_directories(folder + "/RUNTIME");
        TerrainDataWriter(64, 64).writeFile(folder + "/static/terrain.1");
        map = std::make_unique<GameMap>(1, GameMapContext{folder, &mode, false});
        map->load();
        ItemHandleTable::setStoreLookup([this](int, bool) -> ItemHandleStore* { return map->itemStore(); });
        ItemHandleTable::setCurrentStore(map->itemStore());
    }
    ~BenchItemYard()
    {
        // The table is cleared first: its lookup captures this yard and its current store belongs
        // to the map, so both would dangle once the map is gone.
        ItemHandleTable::setCurrentStore(nullptr);
        ItemHandleTable::setStoreLookup({});
        ItemHandleTable::destroy();
        map.reset();
        std::filesystem::remove_all(folder);
    }
    BenchItemYard(const BenchItemYard&) = delete;
    BenchItemYard& operator=(const BenchItemYard&) = delete;

    // A new shown item of the type at (x, y).
    Item* item(int type, std::int32_t x, std::int32_t y)
    {
        MapItemStore& store = *map->itemStore();
        store.createItem(static_cast<std::uint16_t>(type), 1, x, y, 0, 0);
        Item* made = store.placeItem(x, y, 0, nullptr);
        made->setFlags(made->flags() | Item::flagShown);
        return made;
    }

    std::string folder;
    // The map's context holds a pointer to this.
    int mode = 1;
    std::unique_ptr<GameMap> map;
};
