// What an NPC placed on a map keeps with its body in the NPC item store (map 0) while its live item
// stands on the loaded map: the things it carries, and its tag when it leaves the map.

#include <gtest/gtest.h>

#include "npc/NPCRecord.h"
#include "tests/npc/NpcWorld.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/Item.h"
#include "world/ItemSearch.h"
#include "world/MapItemStore.h"

namespace {

constexpr int CarrierNpc = 20;
constexpr int CarriedBagType = 2342;
constexpr int CarriedToolType = 1386;
constexpr int CarriedTongsType = 3717;
constexpr int HandSlot = 1;

class NpcCarriedItemsTest : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        ASSERT_TRUE(placeNpc(CarrierNpc, 2000, 3000, 12));
        npcs->onMapLoaded(*map);
        ASSERT_NE(npcs->liveItem(CarrierNpc), nullptr);
        possessions = maps->findMap(0)->itemStore();
    }

    // A new item of the type given by the loaded map into the container (the NPC's live item or a
    // bag it carries); answers the record in the NPC item store.
    Item* giveInto(Item* container, int type)
    {
        Item* made = make(*map->itemStore(), type, 2000, 3000);
        return made ? map->itemStore()->addToContainer(container, made, nullptr, false) : nullptr;
    }

    MapItemStore* possessions = nullptr;
};

TEST_F(NpcCarriedItemsTest, EnsuringAnItemFindsTheOneCarriedInABagInTheNpcItemStore)
{
    Item* bag = giveInto(npcs->liveItem(CarrierNpc), CarriedBagType);
    ASSERT_NE(bag, nullptr);
    Item* tool = giveInto(bag, CarriedToolType);
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(possessions->ownsRecord(tool));
    const std::uint32_t toolOffset = possessions->full().offsetOf(tool);

    Item* found = npcTable[CarrierNpc].ensureHasItem(CarriedToolType);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(possessions->ownsRecord(found)) << "found where the NPC's things are";
    EXPECT_EQ(possessions->full().offsetOf(found), toolOffset) << "the carried tool, not a new one";
    EXPECT_EQ(possessions->findContentOfTypeDeep(npcs->bodyItem(CarrierNpc), CarriedToolType), tool);
}

TEST_F(NpcCarriedItemsTest, EquippingTakesTheItemOutOfItsBagAndDropsWhatTheSlotHeld)
{
    NPCRecord& npc = npcTable[CarrierNpc];
    Item* tongs = giveInto(npcs->liveItem(CarrierNpc), CarriedTongsType);
    ASSERT_NE(tongs, nullptr);
    npc.equipItem(HandSlot, tongs);
    ASSERT_EQ(npc.getEquipped(HandSlot), tongs);
    Item* bag = giveInto(npcs->liveItem(CarrierNpc), CarriedBagType);
    ASSERT_NE(bag, nullptr);
    const std::uint32_t bagOffset = possessions->full().offsetOf(bag);
    ASSERT_NE(giveInto(bag, CarriedToolType), nullptr);

    npc.equipItem(HandSlot, possessions->findContentOfTypeDeep(bag, CarriedToolType));

    Item* held = npc.getEquipped(HandSlot);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->type(), CarriedToolType);
    Item* body = npcs->bodyItem(CarrierNpc);
    EXPECT_EQ(possessions->full().itemAt(held->containerOffset()), body) << "in the NPC's hand, out of the bag";
    EXPECT_EQ(possessions->findContentOfTypeDeep(possessions->full().itemAt(bagOffset), CarriedToolType), nullptr);
    EXPECT_EQ(possessions->findContentOfTypeDeep(body, CarriedTongsType), nullptr) << "what the hand held is dropped";
    Item* dropped[4] = {};
    EXPECT_EQ(collectItemsOfTypeInMap(dropped, 4, Loaded, WorldPoint(2000, 3000, 0), 256, CarriedTongsType, 0), 1)
        << "beside the NPC on its map";
}

TEST_F(NpcCarriedItemsTest, ATagSetOnTheMapStaysWithTheNpcWhenItLeavesTheMap)
{
    constexpr int GroupTag = 77;
    npcs->liveItem(CarrierNpc)->setTag(GroupTag);
    ASSERT_EQ(npcs->moveNpc(CarrierNpc, 0, {10, 20, 0}), nullptr);
    EXPECT_EQ(npcs->bodyItem(CarrierNpc)->tag(), GroupTag) << "kept by the body";
    Item* back = npcs->moveNpc(CarrierNpc, Loaded, {2500, 2600, 5});
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->tag(), GroupTag) << "and shown again on the map";
}

} // namespace
