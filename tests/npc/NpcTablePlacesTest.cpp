// The saved NPC table is refused, and the table in memory kept, when a record in use is placed where
// no map can hold it (named as npc.flx names it) or the player character stands on the NPC item
// store, on a map without terrain, or where its map's terrain does not reach.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/CrashBox.h"
#include "core/SaveStream.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "tests/npc/NpcWorld.h"

namespace {

using NpcTablePlaces = NpcWorld;

TEST_F(NpcTablePlaces, ATableWithARecordOutsideTheWorldOrThePlayerCharacterOffTheTerrainIsRefused)
{
    // Maps 0, 5 and 6 are 64 x 64 tiles (8192 world units a side); map 7 has no terrain file.
    struct Case {
        const char* what;
        int npc;
        std::uint32_t body; // the record's body item offset; 0 leaves the record unused
        std::int32_t map, x, y;
        std::string fault; // the logged line; empty when the table loads
    };
    const Case cases[] = {
        {"on the loaded map", 0, 0, Loaded, 100, 8191, ""},
        {"on a map with terrain, not loaded", 0, 0, Unloaded, 8191, 0, ""},
        {"an unused record anywhere", 7, 0, 300, -5, 0x7fffffff, ""},
        {"zeroed: on the NPC item store", 0, 0, 0, 0, 0,
         "NPC table: the player character is placed on map 0 at 0, 0, the NPC item store"},
        {"past the terrain's width", 0, 0, Unloaded, 8192, 100,
         "NPC table: the player character is placed on map 6 at 8192, 100, where no terrain lies"},
        {"past the loaded terrain's height", 0, 0, Loaded, 100, 8192,
         "NPC table: the player character is placed on map 5 at 100, 8192, where no terrain lies"},
        {"on a map without terrain", 0, 0, 7, 100, 100,
         "NPC table: the player character is placed on map 7 at 100, 100, where no terrain lies"},
        {"player character off the maps", 0, 0, 0x7fffffff, 100, 100,
         "NPC table: NPC 0 is placed on map 2147483647 at 100, 100, outside the world"},
        {"map below 0", 7, 3, -1, 100, 100, "NPC table: NPC 7 is placed on map -1 at 100, 100, outside the world"},
        {"x below 0", 7, 3, Loaded, -1, 100, "NPC table: NPC 7 is placed on map 5 at -1, 100, outside the world"},
        {"y past every map", 7, 3, Loaded, 100, 0x7fffffff,
         "NPC table: NPC 7 is placed on map 5 at 100, 2147483647, outside the world"},
    };
    npcTable[0].mapNumber = Loaded;
    npcTable[0].positionX = 300;
    npcTable[0].positionY = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NPCRecord kept = npcTable[c.npc];
        npcTable[c.npc].bodyItemOffset = c.body;
        npcTable[c.npc].mapNumber = c.map;
        npcTable[c.npc].positionX = c.x;
        npcTable[c.npc].positionY = c.y;
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        {
            SaveStreamScope scope(file);
            ASSERT_TRUE(npcs->saveTable());
        }
        npcTable[c.npc] = kept;
        std::rewind(file);
        const int avatarMap = npcs->avatarMap();
        std::vector<std::string> log;
        const LogSink previous = setLogSink([&](const char* text) { log.emplace_back(text); });
        bool loaded = false;
        {
            SaveStreamScope scope(file);
            loaded = npcs->loadTable();
        }
        setLogSink(previous);
        std::fclose(file);
        EXPECT_EQ(loaded, c.fault.empty());
        if (c.fault.empty()) {
            EXPECT_EQ(npcTable[c.npc].mapNumber, c.map);
            EXPECT_EQ(npcTable[c.npc].positionX, c.x);
            npcTable[c.npc] = kept;
            continue;
        }
        EXPECT_EQ(log, std::vector<std::string>{c.fault});
        EXPECT_EQ(npcTable[c.npc].mapNumber, kept.mapNumber) << "a refused table is kept as it was";
        EXPECT_EQ(npcTable[c.npc].positionX, kept.positionX);
        EXPECT_EQ(npcs->avatarMap(), avatarMap);
    }
}

} // namespace
