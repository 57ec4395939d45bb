// Kept items going back to their owner: nothing without marks, bags offered first, the backpack
// and the tool belt by each item's list, new bags making room, and the ground for what is left.

#include "npc/KeptItems.h"

#include "core/Vector3.h"

#include "tests/npc/NpcWorld.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemDragHost.h"
#include "world/ItemHandle.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "tests/support/NullItemDragHost.h"

namespace {

constexpr int BagType = 2342;

// What was laid down on the ground, and where.
struct LaidDown {
    int type;
    Vector3 point;
};
std::vector<LaidDown> laidDown;
void layDown(Item* item, const Vector3& point)
{
    laidDown.push_back({item->type(), point});
}

// An inventory whose backpack and tool belt take a set number of items into the avatar item.
class Inventory : public NullItemDragHost {
public:
    Item* avatarItem() override { return avatar; }
    bool takeIntoBackpack(Item* item) override { return take(item, backpackRoom, "pack"); }
    bool toolbeltTake(Item* item) override { return take(item, beltRoom, "belt"); }

    bool take(Item* item, int& room, const char* where)
    {
        offers.push_back(std::string(where) + ":" + std::to_string(item->type()));
        if (room <= 0 || !avatar->addContent(item))
            return false;
        --room;
        return true;
    }

    Item* avatar = nullptr;
    int backpackRoom = 0;
    int beltRoom = 0;
    std::vector<std::string> offers;
};

class KeptItemsTest : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        holder = make(1400);
        receiver = make(1401);
        ASSERT_NE(holder, nullptr);
        ASSERT_NE(receiver, nullptr);
        holderHandle = ItemHandle(holder);
        receiverHandle = ItemHandle(receiver);
        inventory.avatar = receiver;
        laidDown.clear();
    }
    void TearDown() override
    {
        holderHandle.release();
        receiverHandle.release();
        NpcWorld::TearDown();
    }

    Item* make(int type) { return NpcWorld::make(*map->itemStore(), type, 4000, 4000); }
    // An item inside the holder, kept (property 10) unless told otherwise, on the belt with 112.
    ItemHandle keep(int type, bool kept = true, bool belt = false)
    {
        Item* item = make(type);
        EXPECT_NE(item, nullptr);
        holder = holderHandle.get();
        Item* inside = holder->addContent(item);
        EXPECT_NE(inside, nullptr);
        ItemHandle handle(inside);
        handle.setProperty(10, kept ? 1 : 0);
        handle.setProperty(112, belt ? 1 : 0);
        return handle;
    }
    void run()
    {
        returnKeptItems(holderHandle.get(), receiverHandle.get(), inventory, layDown);
    }

    Item* holder = nullptr;
    Item* receiver = nullptr;
    ItemHandle holderHandle;
    ItemHandle receiverHandle;
    Inventory inventory;
};

} // namespace

TEST_F(KeptItemsTest, AHolderWithoutMarkedItemsChangesNothing)
{
    ItemHandle plain = keep(1500, false);
    inventory.backpackRoom = 5;
    run();
    EXPECT_TRUE(inventory.offers.empty());
    EXPECT_TRUE(plain.get()->isContained());
}

TEST_F(KeptItemsTest, BagsAreOfferedFirstAndEachListGoesToItsOwnPlace)
{
    ItemHandle sword = keep(1500);
    ItemHandle torch = keep(574, true, true);
    ItemHandle bag = keep(BagType);
    inventory.backpackRoom = 5;
    inventory.beltRoom = 5;
    run();
    ASSERT_GE(inventory.offers.size(), 3u);
    EXPECT_EQ(inventory.offers[0], "pack:2342");
    EXPECT_EQ(inventory.offers[1], "pack:1500");
    EXPECT_EQ(inventory.offers[2], "belt:574");
    for (ItemHandle* item : {&sword, &torch, &bag}) {
        ASSERT_TRUE(Item::isLive(item->get()));
        EXPECT_EQ(item->get()->getContainer(), receiverHandle.get());
        EXPECT_EQ(item->getProperty(10), 0);
    }
}

TEST_F(KeptItemsTest, WhatNothingTakesLiesBesideTheReceiverUnmarked)
{
    ItemHandle sword = keep(1500);
    ItemHandle torch = keep(574, true, true);
    run();
    // The backpack, then the belt, then the bags were asked (no bag, and none to displace).
    EXPECT_EQ(inventory.offers,
              (std::vector<std::string>{"pack:1500", "belt:574", "pack:1500", "belt:1500", "pack:574", "belt:574"}));
    for (ItemHandle* item : {&sword, &torch}) {
        ASSERT_TRUE(Item::isLive(item->get()));
        EXPECT_FALSE(item->get()->isContained());
        EXPECT_EQ(item->getProperty(10), 0);
    }
    // Both are laid down (random heading, pushed out) from above the receiver, in list order.
    ASSERT_EQ(laidDown.size(), 2u);
    Vector3 above;
    above = receiverHandle.get()->getWorldPosition();
    above.z = 30000.0f;
    EXPECT_EQ(laidDown[0].type, 1500);
    EXPECT_EQ(laidDown[1].type, 574);
    for (const LaidDown& l : laidDown)
        EXPECT_EQ(l.point, above) << l.type;
}

TEST_F(KeptItemsTest, ANewBagDisplacesABackpackItemAndTakesWhatIsLeft)
{
    // The receiver's backpack already holds a belt item and a plain one.
    Item* beltItem = make(575);
    receiver = receiverHandle.get();
    ItemHandle onBelt(receiver->addContent(beltItem));
    onBelt.setProperty(112, 1);
    ItemHandle plain(receiverHandle.get()->addContent(make(1600)));
    ItemHandle sword = keep(1500);
    inventory.backpackRoom = 0;
    run();
    // The plain item was displaced and a new bag offered to the backpack (refused: it is full).
    EXPECT_FALSE(plain.get()->isContained());
    EXPECT_TRUE(onBelt.get()->isContained());
    int bagsOffered = 0;
    for (const std::string& o : inventory.offers)
        bagsOffered += o == "pack:2342";
    EXPECT_EQ(bagsOffered, 1);
    EXPECT_FALSE(sword.get()->isContained());
}
