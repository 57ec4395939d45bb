// What an NPC placed on a map carries: its things hang under its body in the NPC item store (map 0)
// while its live item stands on the loaded map.

#include <gtest/gtest.h>

#include "npc/NPCRecord.h"
#include "tests/npc/NpcWorld.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/Item.h"
#include "world/MapItemStore.h"

namespace {

constexpr int CarrierNpc = 20;
constexpr int CarriedBagType = 2342;
constexpr int CarriedToolType = 1386;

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

} // namespace
