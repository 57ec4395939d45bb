// An NPC walking a highway off screen on a map that is not in memory: a map whose items were saved
// in play is loaded at its next step, and the NPC's world item found there follows the record.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "npc/ActivityWorld.h"
#include "npc/HighwayManager.h"
#include "tests/npc/NpcWorld.h"
#include "tools/HighwayWriter.h"
#include "world/ItemPoolFiles.h"

namespace {

constexpr int Walker = 20;

class HighwayMapLoadTest : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        ASSERT_TRUE(highways.network().read(
            HighwayWriter::bytes({{1, 1000, 1000}, {2, 4000, 1000}}, {{1, 2, 3000, {2}}}), "highway.dat"));
        ActivityWorld::get() = ActivityWorld{};
        NPCRecord& r = npcTable[Walker];
        r.mapNumber = Unloaded;
        r.positionX = 1000;
        r.positionY = 1000;
        r.hitPoints = 10;
        r.flags |= NPCFlag::OnHighway;
    }
    void TearDown() override
    {
        ActivityWorld::get() = ActivityWorld{};
        NpcWorld::TearDown();
    }

    // The unloaded map's pools as play saves them, the walker's item standing at (x, y): written
    // from the loaded map's store (of the same size), the item taken out again afterwards.
    void saveUnloadedMap(std::int32_t x, std::int32_t y)
    {
        MapItemStore& store = *map->itemStore();
        // Placing the item takes the walker's record to the loaded map; it stays on the unloaded one.
        const NPCRecord kept = npcTable[Walker];
        Item* item = make(store, Walker, x, y);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(store.savePools(false));
        store.destroyItem(item, false);
        npcTable[Walker] = kept;
        namespace fs = std::filesystem;
        for (const auto& [folderName, name] : {std::pair{"savegame/", ItemPoolFiles::nonfixedName(Loaded)},
                                               std::pair{"static/", ItemPoolFiles::fixedName(Loaded)}}) {
            std::string other = name;
            other.replace(other.rfind('.') + 1, std::string::npos, std::to_string(Unloaded));
            fs::rename(folder.file(folderName + name), folder.file(folderName + other));
        }
    }

    HighwayManager highways;
};

} // namespace

TEST_F(HighwayMapLoadTest, AWalkerWithoutItemLoadsItsSavedMapAndTakesItsItemAlong)
{
    saveUnloadedMap(1000, 1000);
    ASSERT_GE(highways.startWalk(Walker, 1, 2, 0, false), 0);
    GameMap* loaded = maps->findMap(Unloaded);
    ASSERT_TRUE(loaded && loaded->loaded) << "the first step loads the map";
    Item* item = npcs->liveItem(Walker);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(loaded->itemStore()->ownsRecord(item));
    EXPECT_EQ(npcTable[Walker].positionX, 1512);
    EXPECT_EQ(item->getWorldPosition(), WorldPoint(1512, 1000, 0));
}

TEST_F(HighwayMapLoadTest, WithoutASavedPoolTheMapStaysOutAndOnlyTheRecordMoves)
{
    ASSERT_GE(highways.startWalk(Walker, 1, 2, 0, false), 0);
    EXPECT_FALSE(maps->findMap(Unloaded) && maps->findMap(Unloaded)->loaded);
    EXPECT_EQ(npcs->liveItem(Walker), nullptr);
    EXPECT_EQ(npcTable[Walker].positionX, 1512);
}
