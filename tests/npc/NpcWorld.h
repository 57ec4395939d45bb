#pragma once
// Maps 0 (the NPC item store) and 5 loaded, map 6 with terrain but not loaded, types 0 to 5999,
// the handle table over the maps' stores and an NPC data manager: the world NPC tests place their
// characters in.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "tests/support/TempDir.h"
#include "tests/support/TerrainWriter.h"
#include "tests/support/TypeFileWriter.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/NpcRecords.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"

class NpcWorld : public ::testing::Test {
public:
    static constexpr int Loaded = 5;
    static constexpr int Unloaded = 6;

protected:
    void SetUp() override
    {
        using testsupport::TerrainWriter;
        for (int number : {0, Loaded, Unloaded})
            TerrainWriter::write(folder.path(), number, TerrainWriter::fromHeights(64, 64, [](int, int) { return 0; }));
        std::filesystem::create_directories(folder.path() + "/savegame");
        std::filesystem::create_directories(folder.path() + "/RUNTIME");
        testsupport::writeTypesFile(folder.file("types.dat"), testsupport::selfBasedTypes(6000));
        ASSERT_TRUE(Type::init(folder.file("types.dat")));
        maps = std::make_unique<GameMapTable>(GameMapContext{folder.path(), &mode, false, nullptr});
        ASSERT_NE(maps->getMap(0), nullptr);
        map = maps->getMap(Loaded);
        ASSERT_NE(map, nullptr);
        ItemHandleTable::setStoreLookup([this](int number, bool) -> ItemHandleStore* {
            GameMap* found = maps->findMap(number);
            return found ? found->itemStore() : nullptr;
        });
        currentItemStore = map->itemStore();
        ItemHandleTable::setCurrentStore(currentItemStore);
        npcs = std::make_unique<NPCDataManager>();
        // The world reads the records as the game gives them to it.
        NpcRecords::setSources([](int npc) { return npcData ? npcData->record(npc) : nullptr; },
                               [](int npc) { return npcData ? npcData->liveItem(npc) : nullptr; });
    }

    void TearDown() override
    {
        NpcRecords::setSources(nullptr, nullptr);
        npcs.reset();
        resetNpcTable();
        currentItemStore = nullptr;
        ItemHandleTable::setCurrentStore(nullptr);
        // The handle rows go before the stores they name.
        ItemHandleTable::setStoreLookup({});
        ItemHandleTable::destroy();
        maps.reset();
        Type::shutdown();
    }

    // Makes the NPC's body in the NPC item store and places the NPC on map 5 at the point; its
    // live item appears when the map is next loaded (npcs->onMapLoaded).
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
        record.mapNumber = Loaded;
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
        for (int number : {0, Loaded})
            if (maps->findMap(number)->itemStore()->ownsRecord(item))
                return maps->findMap(number)->itemStore();
        return nullptr;
    }

    testsupport::TempDir folder;
    int mode = 1;
    std::unique_ptr<GameMapTable> maps;
    GameMap* map = nullptr;
    std::unique_ptr<NPCDataManager> npcs;
};
