#pragma once
// Map 0 (the NPC item store) and a loaded map with flat terrain, a further map with terrain but
// not loaded, and the handle table over the maps' stores: the world NPC and talk tests place their
// characters in. The types are the caller's, loaded before openWorld.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "tests/support/FixtureCheck.h"
#include "tests/support/TempDir.h"
#include "tests/support/TerrainWriter.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/NpcRecords.h"
#include "world/fastarea/FastArea.h"

class NpcWorldBase {
public:
    explicit NpcWorldBase(int loaded, int unloaded) : loadedNumber(loaded), unloadedNumber(unloaded) {}

    // Writes the maps and loads map 0 and the loaded map; the world reads the NPC records from
    // the NPC data manager there is (npcData). Item handles find their stores through the map
    // table, as in the game: one that names an item of a map not loaded may load it.
    void openWorld()
    {
        using testsupport::TerrainWriter;
        for (int number : {0, loadedNumber, unloadedNumber})
            TerrainWriter::write(folder.path(), number, TerrainWriter::fromHeights(64, 64, [](int, int) { return 0; }));
        std::filesystem::create_directories(folder.path() + "/savegame");
        std::filesystem::create_directories(folder.path() + "/RUNTIME");
        maps = std::make_unique<GameMapTable>(GameMapContext{folder.path(), &mode, false, nullptr});
        FIXTURE_ASSERT(maps->getMap(0) != nullptr);
        map = maps->getMap(loadedNumber);
        FIXTURE_ASSERT(map != nullptr);
        currentItemStore = map->itemStore();
        ItemHandleTable::setCurrentStore(currentItemStore);
        NpcRecords::setSources([](int npc) { return npcData ? npcData->record(npc) : nullptr; },
                               [](int npc) { return npcData ? npcData->liveItem(npc) : nullptr; });
    }

    void closeWorld()
    {
        NpcRecords::setSources(nullptr, nullptr);
        currentItemStore = nullptr;
        ItemHandleTable::setCurrentStore(nullptr);
        // The handle rows go before the stores they name.
        ItemHandleTable::setStoreLookup({});
        ItemHandleTable::destroy();
        maps.reset();
    }

    // Makes the NPC's body in the NPC item store and places the NPC on the loaded map at the point;
    // its live item appears when the map is next loaded (NPCDataManager::onMapLoaded).
    bool placeNpc(int npc, std::int32_t x, std::int32_t y, std::int32_t z)
    {
        MapItemStore& possessions = *maps->findMap(0)->itemStore();
        if (!possessions.createItem(static_cast<std::uint16_t>(npc), 0, 100 + npc, 100, 0, 0))
            return false;
        Item* body = possessions.placeItem(100 + npc, 100, 0, nullptr);
        if (!body)
            return false;
        NPCRecord& record = npcTable[npc];
        record.bodyItemOffset = possessions.full().offsetOf(body);
        record.mapNumber = loadedNumber;
        record.positionX = x;
        record.positionY = y;
        record.positionZ = z;
        return true;
    }

    // A new free item of the type in the store at (x, y).
    static Item* make(MapItemStore& store, int type, std::int32_t x, std::int32_t y)
    {
        if (!store.createItem(static_cast<std::uint16_t>(type), 0, x, y, 0, 0))
            return nullptr;
        return store.placeItem(x, y, 0, nullptr);
    }

    MapItemStore* storeHolding(const Item* item)
    {
        for (int number : {0, loadedNumber})
            if (maps->findMap(number)->itemStore()->ownsRecord(item))
                return maps->findMap(number)->itemStore();
        return nullptr;
    }

    int loadedNumber;
    int unloadedNumber;
    testsupport::TempDir folder;
    int mode = 1;
    std::unique_ptr<GameMapTable> maps;
    GameMap* map = nullptr;
};
