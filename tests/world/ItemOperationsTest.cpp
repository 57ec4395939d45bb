/*
 * Checks item operations on a small built world: where carried things are, what containers accept,
 * how gifts to an NPC move between stores, and how handles fare. An NPC's possessions normally
 * hang under a body item in map 0, while its world item on the current map shows the same chain;
 * the NPC record ties both together. The fixture installs stores, type names and record sources as
 * globals, and teardown clears them. Tests poke raw record fields to choose a case. After a move
 * they go on with the returned pointer, because the item may now live in another record or store.
 */
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/detail/LittleEndian.h"
#include "tests/support/TypeFileWriter.h"
#include "tests/world/FastAreaWorld.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemProperty.h"
#include "world/ItemSearch.h"
#include "world/MapItemStore.h"
#include "world/NpcRecords.h"
#include "world/Type.h"
#include "world/TypeDataWriter.h"
#include "world/TypeNameManager.h"
#include "world/fastarea/FastArea.h"

namespace {

// The number serves twice: as the type of the NPC's items and as the index of its record, so an
// item of type 5 uses npcRecord(5).
constexpr int Npc = 5;
constexpr std::uint16_t Bag = 2342;
constexpr std::uint16_t Coin = 1310;
constexpr std::uint16_t Gold = 908;
// SetUp writes no name entry for this type, which is what makes canAccept refuse it.
constexpr std::uint16_t Unnamed = 1311;

std::array<std::uint8_t, NpcRecords::count * NpcRecords::recordSize> npcTable{};
std::array<Item*, NpcRecords::count> npcWorldItems{};

// Record n starts n * recordSize bytes into the table. There is no range check, so n must be from
// 0 to count - 1.
std::uint8_t* npcRecord(int n)
{
    return npcTable.data() + std::size_t(n) * NpcRecords::recordSize;
}

// Map 0 holds the NPCs' possessions; map 7 is the current map. NPC 5 keeps its possessions in
// map 0 and stands at (300, 400, 12).
class ItemOperationsTest : public ::testing::Test, protected FastAreaWorld {
protected:
    // The order matters: the type files must be written before they are loaded, and the world must
    // exist before its store can become the current one. Tests rely on the tables being zeroed
    // here, because both arrays outlive a single test.
    void SetUp() override
    {
        buildWorld({0, FirstMap}, 64);
        ASSERT_FALSE(HasFatalFailure());
        // 2400 entries cover the highest type used, Bag at 2342.
        std::vector<Type> types = testsupport::selfBasedTypes(2400);
        types[Bag].flags |= Type::flagContainer;
        types[1312].flags |= Type::flagContainer;
        testsupport::writeTypesFile(folder.file("types.dat"), types);
        ASSERT_TRUE(Type::init(folder.file("types.dat")));
        std::vector<std::vector<std::uint8_t>> names(2400);
        // Types left out of this list keep an empty entry. 1311 is one of them, while its
        // neighbours 1310 and 1312 get names.
        for (int type : {0, Npc, int(Bag), int(Coin), int(Gold), 1312})
            names[std::size_t(type)] = TypeDataWriter::typeNameEntry(type, 100, "thing");
        ASSERT_TRUE(TypeDataWriter::writeTypeNames(folder.file("typename.flx"), names));
        typeNames = std::make_unique<TypeNameManager>(folder.file("typename.flx"));
        ASSERT_TRUE(typeNames->open(false));
        typeNameManager = typeNames.get();

        npcTable.fill(0);
        npcWorldItems.fill(nullptr);
        // The second source reads npcWorldItems at call time, so a test can assign a world item
        // later without setting the sources again.
        NpcRecords::setSources(npcRecord, [](int n) { return npcWorldItems[std::size_t(n)]; });
        // The record holds x at byte 92 and y at 96 as 32-bit values, and z at 100 as a 16-bit
        // one.
        detail::storeU32(npcRecord(Npc) + 92, 300);
        detail::storeU32(npcRecord(Npc) + 96, 400);
        detail::storeU16(npcRecord(Npc) + 100, 12);
        currentItemStore = maps[FirstMap]->itemStore();
        // Handles resolve through the current store, so it is set together with currentItemStore;
        // changing one alone would leave the two disagreeing.
        ItemHandleTable::setCurrentStore(currentItemStore);
    }

    // The globals are cleared before the objects they point to are destroyed, so nothing can reach
    // a name manager or store that is gone.
    void TearDown() override
    {
        ItemHandleTable::setCurrentStore(nullptr);
        currentItemStore = nullptr;
        typeNameManager = nullptr;
        typeNames.reset();
        NpcRecords::setSources(nullptr, nullptr);
        tearDownWorld();
    }

    MapItemStore& store(int number) { return *maps[number]->itemStore(); }

    // placeItem is not told which item to place: it takes the one createItem has just made. The
    // two calls must stay adjacent and work on the same store. The result may be null, which some
    // tests assert on.
    Item* place(int number, std::uint16_t type, std::int32_t x, std::int32_t y, std::int32_t z = 0)
    {
        store(number).createItem(type, 0, x, y, 0, 0);
        return store(number).placeItem(x, y, z, nullptr);
    }

    // Puts item into the container of the same store; in map 0 the link carries the map-0 bit.
    Item* putInto(int number, Item* container, Item* item)
    {
        // The returned pointer is the item to use from here on; the one passed in may no longer be
        // the contained item.
        Item* inside = store(number).addToContainer(container, item, nullptr, false);
        if (inside && number == 0)
            inside->setContainer(inside->containerOffset(), true);
        return inside;
    }

    // Owns the manager; the global typeNameManager only borrows it.
    std::unique_ptr<TypeNameManager> typeNames;
};

TEST_F(ItemOperationsTest, ACoinInABagCarriedByAnNpcIsWhereTheNpcIs)
{
    Item* body = place(0, Npc, 5000, 5000);
    // The first field of the record is the body's offset in the map 0 store. Without it the body
    // is not known as the holder of this NPC's possessions.
    detail::storeU32(npcRecord(Npc), store(0).full().offsetOf(body));
    Item* bag = putInto(0, body, place(0, Bag, 5000, 5000));
    Item* coin = putInto(0, bag, place(0, Coin, 5000, 5000));
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->holdingStore(), &store(0));
    EXPECT_EQ(coin->getContainer(), bag);
    EXPECT_EQ(coin->getOutermostContainer(), body);
    EXPECT_TRUE(coin->isInNpcInventory());
    // The position comes from the top of the chain: coin, bag, body, and then the NPC's record.
    // The body lies at (5000, 5000), yet the coin reports (300, 400, 12).
    EXPECT_EQ(coin->getWorldPosition(), WorldPoint(300, 400, 12));
    // The body itself stands where it lies; its carrier position is the NPC's.
    EXPECT_EQ(body->getWorldPosition(), WorldPoint(5000, 5000, 0));
    EXPECT_EQ(body->getCarrierPosition(), WorldPoint(300, 400, 12));
    coin->setProperty(ItemProperty::quantity, 7);
    EXPECT_EQ(store(0).getProperty(coin, ItemProperty::quantity), 7);

    // The NPC's world item on the current map shows the body's possessions.
    Item* worldItem = place(FirstMap, Npc, 1000, 1000);
    // Once the record source returns this item, its contents are read from the body in map 0, so
    // the bag found here is the very item put there above.
    npcWorldItems[Npc] = worldItem;
    EXPECT_EQ(worldItem->getFirstContent(), bag);
    EXPECT_TRUE(bag->hasContent(coin));
    EXPECT_EQ(bag->findContentOfType(Coin), coin);
    EXPECT_EQ(coin->getNextSibling(), nullptr);

    // With its NPC flag 0x800 the NPC keeps its possessions in its own map.
    detail::storeU32(npcRecord(Npc) + 72, NpcRecords::flagBelongsToMap);
    Item* chest = place(FirstMap, Npc, 2000, 2000);
    Item* local = store(FirstMap).addToContainer(chest, place(FirstMap, Coin, 2000, 2000), nullptr, false);
    // With the flag set the chain ends at the item on this map, so the coin reports the chest's
    // own place and not one taken from the record.
    EXPECT_EQ(local->getWorldPosition(), WorldPoint(2000, 2000, 0));
    EXPECT_EQ(chest->getFirstContent(), local);
}

// While a game runs, an NPC's record follows its item wherever the item is placed on a map; the
// map-0 store, which only holds what NPCs carry, and a store outside a game leave it alone.
TEST_F(ItemOperationsTest, PlacingAnNpcsItemTakesItsRecordAlong)
{
    // Gathers what a placement writes to the record: the map at byte 88 and the position from 92
    // on. z is read back as signed 16-bit, so negative heights would survive.
    const auto recordAt = [](int npc) {
        const std::uint8_t* record = npcRecord(npc);
        return std::make_pair(static_cast<int>(detail::loadU32(record + 88)),
                              WorldPoint(static_cast<std::int32_t>(detail::loadU32(record + 92)),
                                         static_cast<std::int32_t>(detail::loadU32(record + 96)),
                                         static_cast<std::int16_t>(detail::loadU16(record + 100))));
    };
    Item* body = place(0, Npc, 5000, 5000);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(recordAt(Npc), std::make_pair(0, WorldPoint(300, 400, 12))) << "a body in map 0 is no place";

    Item* standing = place(FirstMap, Npc, 1000, 1100, 5);
    ASSERT_NE(standing, nullptr);
    EXPECT_EQ(recordAt(Npc), std::make_pair(FirstMap, WorldPoint(1000, 1100, 5)));
    ItemHandle handle(standing);
    // x goes from 1000 to 5000 and so passes 4096, the width of a store cell. The handle is still
    // usable for the placement further down.
    ASSERT_TRUE(handle.place(WorldPoint(5000, 2100, 7), Quaternion(), false));
    EXPECT_EQ(recordAt(Npc), std::make_pair(FirstMap, WorldPoint(5000, 2100, 7))) << "across a store cell";

    mode = 0;
    // The placement itself succeeds; only the update of the record is left out, so it still shows
    // the previous position.
    ASSERT_TRUE(handle.place(WorldPoint(200, 300, 0), Quaternion(), false));
    EXPECT_EQ(recordAt(Npc), std::make_pair(FirstMap, WorldPoint(5000, 2100, 7))) << "no game runs";
    mode = 1;
}

TEST_F(ItemOperationsTest, ContainersTakeWhatTheirCapacityAllows)
{
    Item* avatar = place(FirstMap, 0, 3000, 3000);
    Item* bag = place(FirstMap, Bag, 3000, 3000);
    Item* npc = place(FirstMap, Npc, 3100, 3000);
    Item* coin = place(FirstMap, Coin, 3200, 3000);
    // Adds count fresh coins to the container. A nonzero property is set to 1 on each of them,
    // which lets the caller add items the capacity check passes over.
    auto fill = [&](Item* container, int count, int property = 0) {
        for (int i = 0; i < count; ++i) {
            Item* content = store(FirstMap).addToContainer(container, place(FirstMap, Coin, 3000, 3000), nullptr, false);
            if (property)
                content->setProperty(property, 1);
        }
    };
    // Starts as true so that the check below proves canAccept writes false on a refusal and does
    // not just leave the variable alone.
    bool merged = true;
    EXPECT_FALSE(bag->canAccept(place(FirstMap, Bag, 10, 10), merged)) << "a bag in a bag";
    EXPECT_FALSE(merged);
    EXPECT_FALSE(bag->canAccept(place(FirstMap, Unnamed, 10, 10), merged)) << "no gump shape";
    EXPECT_FALSE(coin->canAccept(bag, merged)) << "not a container";

    // Here the avatar and the NPC keep their possessions in the current map.
    detail::storeU32(npcRecord(0) + 72, NpcRecords::flagBelongsToMap);
    // Without this flag the contents would be looked up in map 0, and the coins added to these two
    // on the current map would not be counted.
    detail::storeU32(npcRecord(Npc) + 72, NpcRecords::flagBelongsToMap);
    const struct {
        Item* container;
        int capacity;
    } cases[] = {{avatar, 20}, {bag, 9}, {npc, 10}};
    for (const auto& c : cases) {
        // For the bag, capacity 9: 8 counted coins plus 2 with property 116 make 10 items, and one
        // more is still accepted. The ninth counted coin fills it, and the next is refused.
        fill(c.container, c.capacity - 1);
        fill(c.container, 2, 116);   // not counted
        EXPECT_TRUE(c.container->canAccept(coin, merged)) << c.capacity;
        fill(c.container, 1);
        EXPECT_FALSE(c.container->canAccept(coin, merged)) << c.capacity;
    }
    // The bag is still full from the loop, so only property 112 on the coin can explain the
    // acceptance.
    coin->setProperty(112, 1);
    EXPECT_TRUE(bag->canAccept(coin, merged)) << "accepted by any container";

    // Gold joins the avatar's pile while the pile is below 9999.
    Item* gold = place(FirstMap, Gold, 3000, 3000);
    // The avatar already holds its 20 counted items, so gold can get in only by joining the pile.
    // At 9999 the pile takes no more and the gold is refused; at 50 it is accepted and merged
    // reports the join.
    gold->setProperty(ItemProperty::quantity, 9999);
    store(FirstMap).addToContainer(avatar, gold, nullptr, false);
    EXPECT_FALSE(avatar->canAccept(place(FirstMap, Gold, 10, 10), merged));
    avatar->findContentOfType(Gold)->setProperty(ItemProperty::quantity, 50);
    EXPECT_TRUE(avatar->canAccept(place(FirstMap, Gold, 10, 10), merged));
    EXPECT_TRUE(merged);
}

} // namespace

namespace {

// Gives NPC 5 both halves of its inventory: a body in map 0 that holds the possessions and a world
// item on the current map that shows them.
class NpcPossessionsTest : public ItemOperationsTest {
protected:
    void SetUp() override
    {
        ItemOperationsTest::SetUp();
        body = place(0, Npc, 9000, 9000);
        detail::storeU32(npcRecord(Npc), store(0).full().offsetOf(body));
        detail::storeU32(npcRecord(Npc) + 88, FirstMap);
        // Placing the world item also moves the record to (1000, 1000, 0), which is where carried
        // things are expected later.
        worldItem = place(FirstMap, Npc, 1000, 1000);
        npcWorldItems[Npc] = worldItem;
    }

    // Follows the raw offsets from firstContent through next() until 0. Offsets count from the
    // start of one store's full pool, so s must be the store that holds the chain. The NPC's world
    // item mirrors an offset of map 0, so pass the body with store 0 instead.
    std::vector<Item*> contentsOf(MapItemStore& s, const Item* container)
    {
        std::vector<Item*> items;
        for (auto offset = static_cast<std::uint32_t>(s.getProperty(container, ItemProperty::firstContent)); offset;) {
            Item* item = s.full().itemAt(offset);
            items.push_back(item);
            offset = item->next();
        }
        return items;
    }

    Item* body = nullptr;
    Item* worldItem = nullptr;
};

TEST_F(NpcPossessionsTest, AGivenBagGoesToTheMapZeroStoreAndComesBackWhole)
{
    MapItemStore& here = store(FirstMap);
    Item* bag = place(FirstMap, Bag, 2000, 2000);
    std::vector<std::uint16_t> tags;
    for (std::uint16_t tag : {11, 12, 13}) {
        Item* coin = place(FirstMap, Coin, 2000, 2000);
        coin->setTag(tag);
        // Each coin goes in front, so the bag's chain runs 13, 12, 11. Giving the bag away walks
        // that chain and again puts each copy in front, which yields 11, 12, 13.
        here.addToContainer(bag, coin, nullptr, false);
    }
    here.setProperty(bag, ItemProperty::quantity, 3);
    ItemHandle bagHandle(bag);
    ASSERT_EQ(bagHandle.get(), bag);

    // Giving copies the bag and its contents into map 0 and frees the source records, which is why
    // the old handle resolves to null.
    Item* given = here.addToContainer(worldItem, bag, nullptr, false);
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->holdingStore(), &store(0));
    EXPECT_EQ(bagHandle.get(), nullptr) << "the handle of the source record";
    EXPECT_EQ(contentsOf(store(0), body), std::vector<Item*>{given});
    const std::vector<Item*> inside = contentsOf(store(0), given);
    ASSERT_EQ(inside.size(), 3u);
    // Each copy goes in front: the chain is reversed.
    EXPECT_EQ(inside[0]->tag(), 11);
    EXPECT_EQ(inside[2]->tag(), 13);
    EXPECT_EQ(store(0).getProperty(given, ItemProperty::quantity), 3);
    EXPECT_EQ(here.getProperty(worldItem, ItemProperty::firstContent), store(0).getProperty(body, ItemProperty::firstContent));
    // Carried things are where the NPC stands: its record followed its world item's placement.
    EXPECT_EQ(inside[1]->getWorldPosition(), WorldPoint(1000, 1000, 0));
    Item* found[8];
    EXPECT_EQ(collectItemsOfTypeInMap(found, 8, FirstMap, {2000, 2000, 0}, 100, Coin, 0), 0) << "nothing left here";

    // Unlike the handle to the source bag, this one follows its item back to the other store.
    ItemHandle held(given);
    Item* back = here.removeFromContainer(given, true, false);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->holdingStore(), &here);
    EXPECT_EQ(held.get(), back);
    // Only the cell is compared: 300 >> 12 is 0, as is 1000 >> 12, so the exact x is not tested.
    EXPECT_EQ(here.worldX(back) >> 12, 300 >> 12);
    const std::vector<Item*> returned = contentsOf(here, back);
    ASSERT_EQ(returned.size(), 3u);
    EXPECT_EQ(returned[0]->tag(), 11) << "the chain order is kept";
    EXPECT_EQ(returned[2]->tag(), 13);
    EXPECT_TRUE(contentsOf(store(0), body).empty());
    // The mirrored offset must be cleared with the body's; a leftover would point the world item
    // at a record no longer in the chain.
    EXPECT_EQ(here.getProperty(worldItem, ItemProperty::firstContent), 0);
}

TEST_F(NpcPossessionsTest, AnNpcOfItsMapKeepsWhatItIsGivenThere)
{
    // The body in map 0 exists here too, so the flag alone decides that the coin stays on this
    // map.
    detail::storeU32(npcRecord(Npc) + 72, NpcRecords::flagBelongsToMap);
    Item* coin = store(FirstMap).addToContainer(worldItem, place(FirstMap, Coin, 1000, 1000), nullptr, false);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->holdingStore(), &store(FirstMap));
    EXPECT_EQ(worldItem->getFirstContent(), coin);
    EXPECT_TRUE(contentsOf(store(0), body).empty());
}

// An NPC without a body item in the map-0 store keeps what it is given as its world item's own
// contents, where its inventory is then found.
TEST_F(ItemOperationsTest, AnNpcWithoutABodyInMapZeroKeepsWhatItIsGivenOnItsWorldItem)
{
    Item* worldItem = place(FirstMap, Npc, 1000, 1000);
    // The record's body offset is still 0 from SetUp, which means the NPC has no body.
    npcWorldItems[Npc] = worldItem;
    Item* coin = store(FirstMap).addToContainer(worldItem, place(FirstMap, Coin, 1000, 1000), nullptr, false);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->holdingStore(), &store(FirstMap));
    EXPECT_EQ(worldItem->getFirstContent(), coin);
    EXPECT_EQ(coin->getNextSibling(), nullptr);
}

} // namespace

namespace {

TEST_F(ItemOperationsTest, HandleOperationsActOnTheItemInItsStore)
{
    ItemHandle pile(place(FirstMap, Coin, 500, 500));
    pile.setProperty(ItemProperty::quantity, 5);
    EXPECT_EQ(pile.addQuantity(-4), 1);
    // 1 + 0x7FFFFFFF does not fit a signed 32-bit value; the result stops at 0x10000000.
    EXPECT_EQ(pile.addQuantity(0x7FFFFFFF), 0x10000000);
    pile.setProperty(ItemProperty::quantity, 5);
    // Reaching 0 destroys the item. The handle then reads as null, and destroy reports 0 for it
    // just as it does for an empty handle.
    EXPECT_EQ(pile.addQuantity(-5), 0);
    EXPECT_EQ(pile.get(), nullptr);
    EXPECT_EQ(pile.destroy(), 0);
    EXPECT_EQ(ItemHandle().destroy(), 0);

    ItemHandle scroll(place(FirstMap, Coin, 600, 600));
    scroll.setSpellLow(0x1234);
    // The number is written after the low part and must leave it as it was; both are read back to
    // show that.
    scroll.setSpellNumber(38);
    EXPECT_EQ(scroll.getSpellNumber(), 38);
    EXPECT_EQ(scroll.getSpellLow(), 0x1234);
    // A coin is no NPC but still gets a record: 222, or 215 once property 89 is set. For an NPC's
    // item the type selects the record.
    EXPECT_EQ(scroll.getNpcRecord(), npcRecord(222));
    scroll.setProperty(89, 1);
    EXPECT_EQ(scroll.getNpcRecord(), npcRecord(215));
    EXPECT_EQ(scroll.get()->getNpcRecord(), npcRecord(215));
    ItemHandle npc(place(FirstMap, Npc, 700, 700));
    EXPECT_EQ(npc.getNpcRecord(), npcRecord(Npc));

    Item* bag = place(FirstMap, Bag, 800, 800);
    store(FirstMap).addToContainer(bag, place(FirstMap, Coin, 800, 800), nullptr, false);
    ItemHandle bagHandle(bag);
    // Destroying the container takes its contents along, so the search below finds no coin.
    EXPECT_EQ(bagHandle.destroy(), 1);
    Item* left[4];
    EXPECT_EQ(collectItemsOfTypeInMap(left, 4, FirstMap, {800, 800, 0}, 10, Coin, ItemSearch::exactType), 0);
}

} // namespace

namespace {

TEST_F(ItemOperationsTest, AnItemTakenOutOfItsContainerIsPlacedInTheWorld)
{
    Item* bag = place(FirstMap, Bag, 2000, 2000);
    Item* coin = bag->addContent(place(FirstMap, Coin, 2000, 2000));
    ASSERT_NE(coin, nullptr);
    coin->setContentGumpPosition(40, 25);
    std::int32_t x = 0;
    std::int32_t y = 0;
    coin->getContentGumpPosition(x, y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 25);
    // coin must not be used after this call; out is the item as it stands in the world.
    Item* out = coin->moveOutOfContainer({2600, 2700, 5});
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(out->isContained());
    EXPECT_EQ(bag->getFirstContent(), nullptr);
    EXPECT_EQ(out->getWorldPosition(), WorldPoint(2600, 2700, 5));
    Item* found[4];
    // The range is 0 and the search point has z 0, yet the coin at z 5 is found, so the heights
    // need not match.
    ASSERT_EQ(collectItemsOfTypeInMap(found, 4, FirstMap, {2600, 2700, 0}, 0, Coin, ItemSearch::exactType), 1);
    EXPECT_EQ(found[0], out);
    destroyItemInMap(out, 0);
    EXPECT_EQ(collectItemsOfTypeInMap(found, 4, FirstMap, {2600, 2700, 0}, 0, Coin, ItemSearch::exactType), 0);
}

} // namespace
