/*
 * Checks a map's item store from creation to saving: items are created on an unplaced list, placed
 * into sub-cell lists, relocated between pages when they change store cell, put into containers,
 * counted, destroyed and written to files. Relocation gives an item a new record, so the tests
 * hold handles across calls that may move it and compare what the handle resolves to. The fixture
 * writes a small flat map and a types file to a temporary folder and loads a real map from them.
 * Placement acts on the head of the unplaced list and takes no item, so the order of create,
 * unlink and place calls matters throughout.
 */
#include "world/MapItemStore.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/WorldView.h"

#include "core/Quaternion.h"
#include "tests/support/TempDir.h"
#include "tests/support/TerrainWriter.h"
#include "tests/support/TypeFileWriter.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/GoldAndArrows.h"
#include "world/ItemGumpSink.h"
#include "world/ItemHandleTable.h"
#include "world/ItemProperty.h"
#include "world/Type.h"

namespace mapitemstoretest {

using testsupport::TerrainWriter;

// A tile is 128 units wide, so the map measures 16384 by 8192 units, and one store cell covers 32
// tiles or 4096 units.
constexpr int MapNumber = 5;
constexpr int WidthTiles = 128; // 4 store cells across
constexpr int HeightTiles = 64; // 2 down
constexpr std::uint16_t GoldType = 1000;   // base type 908
constexpr std::uint16_t BagType = 1100;    // a container type
constexpr std::uint16_t KeyType = 1200;    // base type 1201
constexpr std::uint16_t PlainType = 1300;

class MapItemStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TerrainDataWriter terrain = TerrainWriter::fromHeights(WidthTiles, HeightTiles, [](int, int) { return 0; });
        TerrainWriter::write(folder.path(), MapNumber, terrain);
        // The same terrain is written a second time as map 6, now with wrapping on; the flag must
        // not be set before map 5 has been written.
        terrain.flags = GameMap::FlagWraps;
        TerrainWriter::write(folder.path(), MapNumber + 1, terrain);
        std::filesystem::create_directories(folder.path() + "/savegame");
        std::filesystem::create_directories(folder.path() + "/RUNTIME");

        std::vector<Type> types = testsupport::selfBasedTypes(1400);
        types[GoldType].baseType = MapItemStore::goldBaseType;
        // Two more pile types that share the gold base type; 1280 is used to check a pile's
        // nominal count.
        for (int pile : {1279, 1280})
            types[pile].baseType = MapItemStore::goldBaseType;
        types[KeyType].baseType = KeyType + 1;
        types[BagType].flags = Type::flagContainer;
        const std::string typesPath = folder.file("types.dat");
        testsupport::writeTypesFile(typesPath, types);
        ASSERT_TRUE(Type::init(typesPath));

        map = std::make_unique<GameMap>(MapNumber, GameMapContext{folder.path(), &mode, false});
        ASSERT_TRUE(map->load());
        ItemHandleTable::setStoreLookup([this](int number, bool) -> ItemHandleStore* {
            // Answers for map 5 alone. The test on map also covers teardown: unique_ptr::reset()
            // clears the pointer before it deletes the object, so a lookup made while the map is
            // being destroyed gets null.
            return number == MapNumber && map ? map->itemStore() : nullptr;
        });
        store().setView(&view);
    }

    void TearDown() override
    {
        // The map goes first, while the lookup, the handle table and the types its store may use
        // are still there. The lookup captures this and so must not outlast the fixture.
        map.reset();
        ItemHandleTable::setStoreLookup({});
        ItemHandleTable::destroy();
        Type::shutdown();
    }

    MapItemStore& store() { return *map->itemStore(); }

    Item* make(std::uint16_t type, std::int32_t x, std::int32_t y, std::uint32_t flags = 0)
    {
        Item* item = store().createItem(type, 7, x, y, 0, flags);
        // placeItem() takes whatever heads the unplaced list, which is the item just created.
        // Callers must use the returned pointer. The result is null when no record could be made
        // or placed, and one test relies on this to fill a cell.
        return item ? store().placeItem(x, y, 3, nullptr) : nullptr;
    }

    bool inSubCell(const Item* item)
    {
        const ItemPagePool& pool = store().poolOf(item);
        // Sub-cells are 1024 units on a side, so four by four of them make up a store cell. An
        // item at x 9000 is in column 8.
        const std::int32_t sx = store().worldX(item) / 1024;
        const std::int32_t sy = store().worldY(item) / 1024;
        // Bounds the walk, so a list that loops back on itself ends in a failed check and not in a
        // hang.
        int steps = 100000;
        for (Item* at = store().firstInSubCell(pool, sx, sy); at && steps--; at = pool.itemAt(at->next()))
            if (at == item)
                return true;
        return false;
    }

    testsupport::TempDir folder;
    int mode = 0;
    WorldView view;
    std::unique_ptr<GameMap> map;
};

TEST_F(MapItemStoreTest, CreatedItemWaitsOnTheUnplacedListUntilPlaced)
{
    // The flags asked for are not taken as they are: 0x10 and 0x20 are dropped, 0x8 survives and
    // the unplaced flag is added.
    Item* item = store().createItem(PlainType, 9, 100, 200, 0, 0x10 | 0x20 | 0x8);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(store().getUnplacedHead(), store().linkOf(item));
    EXPECT_EQ(item->flags(), 0xFFC00000u | Item::flagUnplaced | 0x8);
    EXPECT_EQ(item->appearance(), 9);
    EXPECT_EQ(item->getOrientation().w, Quaternion::identity.w);

    Item* compact = store().createItem(PlainType, 0, 100, 200, 0, Item::flagCompact);
    ASSERT_NE(compact, nullptr);
    // One list serves both pools, and the sign of a link tells them apart: positive for a full
    // record, negative for a compact one, 0 for the end.
    EXPECT_LT(store().getUnplacedHead(), 0);

    // The list works as a stack, so the compact item, created last, is placed first. Once it is
    // empty, placing returns null.
    EXPECT_EQ(store().placeItem(10, 20, 30, nullptr), compact);
    EXPECT_EQ(store().placeItem(40, 50, 60, nullptr), item);
    EXPECT_EQ(store().getUnplacedHead(), 0);
    EXPECT_EQ(store().placeItem(1, 1, 1, nullptr), nullptr);
    EXPECT_FALSE(item->flags() & Item::flagUnplaced);
    EXPECT_TRUE(inSubCell(item));
    EXPECT_TRUE(inSubCell(compact));
    EXPECT_EQ(item->z(), 60);
}

TEST_F(MapItemStoreTest, PlacementClampsWrapsAndMovesAcrossStoreCells)
{
    struct Case {
        const char* name;
        bool wrappingMap;
        int gameMode;
        std::int32_t createX, createY, placeX, placeY;
        std::int32_t worldX, worldY;
        std::uint16_t offsetX, offsetY;
    };
    const std::int32_t sizeX = WidthTiles * 128;
    // World positions are clamped to the map or wrapped around it, and the record keeps the offset
    // within its 4096-unit cell. For example, x = 16434 is clamped to 16383, which is 4095 past
    // the last cell's start at 12288. Wrapping turns -5 into 16379, offset 4091, and needs both
    // the wrapping map and a nonzero mode; otherwise -5 is clamped to 0.
    const std::vector<Case> cases = {
        {"clamped low", false, 1, 10, 10, -5, 10, 0, 10, 0, 10},
        {"clamped high", false, 1, 10, 10, sizeX + 50, 10, sizeX - 1, 10, 4095, 10},
        {"wrapped during play", true, 1, 10, 10, -5, 10, sizeX - 5, 10, 4091, 10},
        {"no wrap without play", true, 0, 10, 10, -5, 10, 0, 10, 0, 10},
        {"moved to the next cell", false, 1, 10, 10, 5000, 10, 5000, 10, 904, 10},
        {"same cell", false, 1, 100, 100, 4000, 4000, 4000, 4000, 4000, 4000},
        {"made off the map", false, 1, 10, -30000, 5000, -30000, 5000, 0, 904, 0},
    };
    for (const Case& c : cases) {
        mode = c.gameMode;
        const int number = c.wrappingMap ? MapNumber + 1 : MapNumber;
        // A new map for each case, so its store holds the one item and the sub-cell check at the
        // end can expect it at the head. The map is given the address of mode, which is why mode
        // is set beforehand.
        GameMap other(number, GameMapContext{folder.path(), &mode, false});
        ASSERT_TRUE(other.load()) << c.name;
        MapItemStore& s = *other.itemStore();
        ASSERT_NE(s.createItem(PlainType, 0, c.createX, c.createY, 0, 0), nullptr) << c.name;
        Item* placed = s.placeItem(c.placeX, c.placeY, 0, nullptr);
        ASSERT_NE(placed, nullptr) << c.name;
        EXPECT_EQ(s.worldX(placed), c.worldX) << c.name;
        EXPECT_EQ(s.worldY(placed), c.worldY) << c.name;
        EXPECT_EQ(placed->x(), c.offsetX) << c.name;
        EXPECT_EQ(placed->y(), c.offsetY) << c.name;
        // A move to another cell copies the record, so the type shows whether its contents came
        // along.
        EXPECT_EQ(placed->type(), PlainType) << c.name;
        EXPECT_EQ(s.firstInSubCell(s.full(), c.worldX / 1024, c.worldY / 1024), placed) << c.name;
    }
}

TEST_F(MapItemStoreTest, HandleFollowsTheItemAcrossRelocationAndIsSharedPerFullRecord)
{
    mode = 1; // empty pages are recycled
    Item* item = make(PlainType, 100, 100);
    ASSERT_NE(item, nullptr);
    store().setProperty(item, 30, 1234);
    std::uint8_t wide[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ItemProperty::setWide(store().full(), item, 200, wide);
    ItemHandle first(item);
    ItemHandle second(item);
    // A full record remembers its row, so a second handle on it reuses that row.
    EXPECT_EQ(first.getIndex(), second.getIndex());
    EXPECT_NE(first.getIndex(), 0u);

    store().unlinkItem(item);
    // From cell (0, 0) to cell (2, 1): the record has to move to a page of the new cell, taking
    // its short and wide properties and its handle row with it.
    Item* moved = store().placeItem(9000, 5000, 0, nullptr);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, item);
    EXPECT_EQ(first.get(), moved);
    EXPECT_EQ(store().getProperty(moved, 30), 1234);
    EXPECT_EQ(store().getHandleRow(moved), first.getIndex());
    const std::uint8_t* copied = ItemProperty::getWide(store().full(), moved, 200);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(std::memcmp(copied, wide, 12), 0);
    // The old pointer is used just to see that the abandoned record was marked as freed.
    EXPECT_EQ(item->type(), Item::freedType);
    EXPECT_TRUE(inSubCell(moved));

    ItemHandle again(moved);
    EXPECT_EQ(again.getIndex(), first.getIndex());

    Item* compact = make(PlainType, 10, 10, Item::flagCompact);
    ItemHandle c1(compact);
    ItemHandle c2(compact);
    // A compact record cannot hold properties, and each handle made for it gets a row of its own.
    EXPECT_NE(c1.getIndex(), c2.getIndex());
}

// The gumps over an item bound to them hide while it is off its cell and show once it is placed,
// also when a move places it without unlinking it first; other items tell the interface nothing.
std::vector<std::pair<char, const Item*>> gumpCalls;

TEST_F(MapItemStoreTest, ItemsBoundToGumpsHideTheirGumpsOffTheirCellAndShowThemWhenPlaced)
{
    // The lambdas have no captures and record into the global list: 'h' for hide, 's' for show.
    ItemGumpSink::install({[](Item* item) { gumpCalls.emplace_back('h', item); },
                           [](Item* item) { gumpCalls.emplace_back('s', item); }});
    gumpCalls.clear();
    Item* plain = make(PlainType, 100, 100);
    Item* bound = make(PlainType, 200, 100);
    ASSERT_TRUE(plain && bound);
    // Bound after it was first placed, so that placement is not in the record.
    bound->setFlags(bound->flags() | Item::flagGumpsBound);
    ItemHandle handle(bound);

    store().unlinkItem(plain);
    store().placeItem(150, 150, 0, nullptr);
    store().unlinkItem(bound);
    Item* relocated = store().placeItem(9000, 5000, 0, nullptr);
    ASSERT_EQ(relocated, handle.get());
    // Stays within the same sub-cell and is not unlinked first, so a show is expected without a
    // hide before it.
    Item* moved = store().moveItem(relocated, WorldPoint(9100, 5000, 0), nullptr);
    // Removed before the checks, so that the hooks do not stay installed for later tests.
    ItemGumpSink::uninstall();

    // The pointers serve as identities and are not followed; the first one names a record that the
    // relocation has since given up.
    const std::vector<std::pair<char, const Item*>> expected = {{'h', bound}, {'s', relocated}, {'s', moved}};
    EXPECT_EQ(gumpCalls, expected);
}

TEST_F(MapItemStoreTest, ContainersHoldContentsAndDestroyThemDepthFirst)
{
    mode = 1; // empty pages are recycled
    Item* chest = make(BagType, 5000, 5000);
    // Handles are needed here because adding to a container can relocate a record and leave plain
    // pointers behind.
    ItemHandle chestHandle(chest);
    // A bag and a key made in another store cell move into the chest's cell.
    Item* bag = make(BagType, 100, 100);
    bag = store().addToContainer(chestHandle.get(), bag, nullptr, false);
    ASSERT_NE(bag, nullptr);
    ItemHandle bagHandle(bag);
    Item* key = make(KeyType, 200, 200);
    ASSERT_NE(key, nullptr);
    key->setTag(77);
    key = store().addToContainer(bagHandle.get(), key, nullptr, false);
    ASSERT_NE(key, nullptr);
    ItemHandle keyHandle(key);
    EXPECT_TRUE(key->isContained());
    // The key was made in the cell at origin 0; its page now starts at 4096, the chest's column.
    // Contents share a cell with their container, which lets the container be stored as a pool
    // offset.
    EXPECT_EQ(store().full().pageField(store().full().offsetOf(key) & ~4095u, ItemPagePool::fieldOriginX), 4096u);

    // The key is two levels down, chest to bag to key, so the deep search is the one that reaches
    // it. It matches on the base type, 1201, and not on the key's own type, 1200.
    EXPECT_EQ(store().findContentOfBaseTypeAndTagDeep(chestHandle.get(), KeyType + 1, 77), keyHandle.get());
    EXPECT_EQ(store().findContentOfBaseTypeAndTag(chestHandle.get(), KeyType + 1, 78), nullptr);
    EXPECT_EQ(store().findContentOfTypeDeep(chestHandle.get(), KeyType), keyHandle.get());
    // Compact records cannot be contained. The refusal returns null, so the item is fetched
    // through the head of the unplaced list to be destroyed below.
    EXPECT_EQ(store().addToContainer(chestHandle.get(), make(PlainType, 1, 1, Item::flagCompact), nullptr, false),
              nullptr);
    store().destroyItem(store().recordAtLink(store().getUnplacedHead()), true);

    // Moving the chest moves its contents with it; they keep their places in its gump.
    keyHandle.get()->setX(31);
    keyHandle.get()->setY(47);
    store().unlinkItem(chestHandle.get());
    ASSERT_NE(store().placeItem(100, 9000, 0, nullptr), nullptr);
    ASSERT_NE(keyHandle.get(), nullptr);
    EXPECT_EQ(store().findContentOfTypeDeep(chestHandle.get(), KeyType), keyHandle.get());
    // The bag got a new record in the move as well, so the offset stored in the key must have been
    // updated to match.
    EXPECT_EQ(store().full().itemAt(keyHandle.get()->containerOffset()), bagHandle.get());
    EXPECT_EQ(keyHandle.get()->x(), 31);
    EXPECT_EQ(keyHandle.get()->y(), 47);

    Item* out = store().removeFromContainer(keyHandle.get(), true, true);
    EXPECT_FALSE(out->isContained());
    EXPECT_EQ(store().findContentOfTypeDeep(chestHandle.get(), KeyType), nullptr);
    // The key goes back into the bag, so that destroying the chest has to work through both
    // levels.
    out = store().addToContainer(bagHandle.get(), out, nullptr, false);
    ASSERT_NE(out, nullptr);

    store().destroyItem(chestHandle.get(), true);
    // Checking through handles shows that each destroyed item also released its row.
    EXPECT_EQ(chestHandle.get(), nullptr);
    EXPECT_EQ(bagHandle.get(), nullptr);
    EXPECT_EQ(keyHandle.get(), nullptr);
    EXPECT_EQ(store().firstInSubCell(store().full(), 0, 8), nullptr);
}

TEST_F(MapItemStoreTest, GoldMergesIntoTheAvatarsPile)
{
    // Type 0 stands for the avatar in these tests.
    Item* avatar = make(0, 300, 300);
    ItemHandle avatarHandle(avatar);
    Item* bag = store().addToContainer(avatar, make(BagType, 300, 300), nullptr, false);
    ASSERT_NE(bag, nullptr);
    Item* gold = make(GoldType, 300, 300);
    store().setProperty(gold, ItemProperty::quantity, 20);
    bool merged = false;
    // There is no pile to join yet, but the call still reports a merge: the gold turns from type
    // 1000 into the base type and keeps its quantity of 20.
    Item* pile = store().addToContainer(avatarHandle.get(), gold, &merged, true);
    ASSERT_NE(pile, nullptr);
    EXPECT_TRUE(merged);
    EXPECT_EQ(pile->type(), MapItemStore::goldBaseType);
    EXPECT_EQ(store().getProperty(pile, ItemProperty::quantity), 20);
    // The pile moves into the bag; more gold still finds it there.
    ItemHandle pileHandle(pile);
    pile = store().removeFromContainer(pile, true, true);
    // The bag is looked up again rather than reused, since its record may have changed in the
    // meantime.
    ASSERT_NE(store().addToContainer(store().findContentOfTypeDeep(avatarHandle.get(), BagType), pile, nullptr, false),
              nullptr);
    gold = make(GoldType, 300, 300);
    store().setProperty(gold, ItemProperty::quantity, 30);
    pile = store().addToContainer(avatarHandle.get(), gold, &merged, true);
    EXPECT_TRUE(merged);
    // The gold was added to the avatar, yet it joins the pile inside the bag: 20 + 30 = 50 on the
    // same record.
    EXPECT_EQ(pile, pileHandle.get());
    EXPECT_EQ(store().getProperty(pile, ItemProperty::quantity), 50);
}

// A pile counts 0 or 1 as its type's nominal count (100 for type 908), the avatar's gold counts
// property 17 as it is: gold taken out of the avatar and given back keeps its coins, and a pile
// without a count joins the supply with its nominal count.
TEST_F(MapItemStoreTest, GoldLeavingTheAvatarAndComingBackKeepsItsCoins)
{
    for (std::int32_t coins : {1, 250}) {
        ItemHandle avatar(make(0, 300, 300));
        Item* gold = store().addToContainer(avatar.get(), make(MapItemStore::goldBaseType, 300, 300), nullptr, false);
        ASSERT_NE(gold, nullptr);
        // One coin needs no write, because property 17 already reads 1 when it is absent.
        if (coins != 1)
            store().setProperty(gold, ItemProperty::quantity, coins);
        Item* out = store().removeFromContainer(gold, true, false);
        ASSERT_NE(out, nullptr);
        // The single coin is the hard case: type 908 with quantity 1 would count as 100, so the
        // item taken out must have a type and quantity that together count as 1.
        EXPECT_EQ(pileCountOf(out->type(), store().getProperty(out, ItemProperty::quantity)), static_cast<std::uint32_t>(coins));
        Item* back = store().addToContainer(avatar.get(), out, nullptr, true);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->type(), MapItemStore::goldBaseType);
        EXPECT_EQ(store().getProperty(back, ItemProperty::quantity), coins);
    }
    ItemHandle avatar(make(0, 600, 600));
    Item* five = store().addToContainer(avatar.get(), make(1280, 600, 600), nullptr, true);
    ASSERT_NE(five, nullptr);
    // No quantity was set on this pile, so the nominal count of type 1280, which is 5, becomes the
    // avatar's coins.
    EXPECT_EQ(store().getProperty(five, ItemProperty::quantity), 5);
}

TEST_F(MapItemStoreTest, QuantityChanges)
{
    struct Case {
        std::int32_t quantity, amount, expected;
        bool destroyed;
    };
    // Reaching 0 destroys the item, even when the change itself is 0. The upper limit is
    // 0x10000000: 0x0FFFFFFF + 5 would be 0x10000004 and is cut back to it.
    const std::vector<Case> cases = {
        {5, -5, 0, true}, {5, -4, 1, false}, {5, 3, 8, false}, {0x0FFFFFFF, 5, 0x10000000, false},
        {5, 0, 5, false}, {0, 0, 0, true},
    };
    for (const Case& c : cases) {
        Item* item = make(PlainType, 10, 10);
        store().setProperty(item, ItemProperty::quantity, c.quantity);
        ItemHandle handle(item);
        EXPECT_EQ(store().addQuantity(item, c.amount), c.expected) << c.quantity << " " << c.amount;
        EXPECT_EQ(handle.get() == nullptr, c.destroyed) << c.quantity << " " << c.amount;
        // Survivors are removed so that the next case starts without them.
        if (handle.get())
            store().destroyItem(handle.get(), true);
    }
    Item* item = make(PlainType, 10, 10);
    store().setProperty(item, ItemProperty::quantity, 2);
    ItemHandle handle(item);
    EXPECT_EQ(store().decrementQuantity(item), 1);
    // The plain pointer is still good for the second call, because the first one left the item at
    // quantity 1 in place.
    EXPECT_EQ(store().decrementQuantity(item), 0);
    EXPECT_EQ(handle.get(), nullptr);
}

TEST_F(MapItemStoreTest, RelocationIntoAFullCellFailsAndKeepsTheChain)
{
    // A tiny pool, so that filling one cell can use up its pages and make relocation fail.
    store().reset(ItemPagePool::commitStep * 2); // 8 pages per pool
    store().setView(&view);
    Item* item = make(PlainType, 100, 100);
    for (int id = 20; id < 30; ++id)
        store().setProperty(item, id, id * 3);
    ItemHandle handle(item);
    const int blocks = ItemProperty::countBlocks(store().full(), item);
    // A block holds three values, so ten of them need at least four blocks.
    ASSERT_GE(blocks, 4);
    // Every page left goes to cell (1, 0) and is filled.
    std::vector<Item*> fillers;
    // Ends when make() returns null, with no record slot left for this cell.
    while (Item* filler = make(PlainType, 5000, 100))
        fillers.push_back(filler);
    ASSERT_FALSE(fillers.empty());

    // After a failed placement the item must still be waiting on the unplaced list with its old
    // record, handle and properties. Placing it back at its old spot comes last, because it takes
    // the item off that list and readies it for the next attempt.
    auto expectUnchanged = [&](const char* what) {
        EXPECT_EQ(handle.get(), item) << what;
        EXPECT_EQ(store().getUnplacedHead(), store().linkOf(item)) << what;
        EXPECT_EQ(ItemProperty::countBlocks(store().full(), item), blocks) << what;
        for (int id = 20; id < 30; ++id)
            EXPECT_EQ(store().getProperty(item, id), id * 3) << what;
        EXPECT_EQ(store().placeItem(100, 100, 0, nullptr), item) << what;
        EXPECT_TRUE(inSubCell(item)) << what;
    };
    store().unlinkItem(item);
    EXPECT_EQ(store().placeItem(5000, 100, 0, nullptr), nullptr);
    expectUnchanged("no record slot");

    // One record slot free again: room for the record, none for its property blocks.
    store().destroyItem(fillers.back(), false);
    store().unlinkItem(item);
    EXPECT_EQ(store().placeItem(5000, 100, 0, nullptr), nullptr);
    expectUnchanged("no block");
    EXPECT_NE(make(PlainType, 5000, 100), nullptr) << "the reserved slot was given back";
}

TEST_F(MapItemStoreTest, PoolsRoundTripThroughTheirFiles)
{
    // Pools are saved under savegame, and that folder is read back while mode is nonzero. With
    // mode 0 the load looks in RUNTIME, which is why the last check finds no file.
    mode = 1;
    ASSERT_NE(make(PlainType, 50, 60, Item::flagCompact), nullptr);
    Item* full = make(PlainType, 9000, 5000);
    store().setProperty(full, 40, -7);
    std::uint8_t wide[12] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};
    ItemProperty::setWide(store().full(), full, 210, wide);
    Item* bag = make(BagType, 9100, 5100);
    ASSERT_NE(store().addToContainer(bag, make(KeyType, 9100, 5100), nullptr, false), nullptr);
    // One unplaced item from each pool, so the saved state includes a mixed unplaced list. The
    // compact one is its head, and its link is negative.
    ASSERT_NE(store().createItem(PlainType, 3, 12000, 100, 0, 0), nullptr);
    ASSERT_NE(store().createItem(PlainType, 3, 12000, 100, 0, Item::flagCompact), nullptr);

    ASSERT_TRUE(store().savePools(false));
    // The images are taken after saving, so anything the save changes in the pools is part of the
    // comparison.
    std::vector<std::uint8_t> compactBefore, fullBefore;
    store().compact().appendImage(compactBefore);
    store().full().appendImage(fullBefore);
    const std::int32_t headBefore = store().getUnplacedHead();

    GameMap reloaded(MapNumber, GameMapContext{folder.path(), &mode, false});
    ASSERT_TRUE(reloaded.load());
    MapItemStore& copy = *reloaded.itemStore();
    std::vector<std::uint8_t> compactAfter, fullAfter;
    copy.compact().appendImage(compactAfter);
    copy.full().appendImage(fullAfter);
    EXPECT_EQ(copy.getUnplacedHead(), headBefore);
    // Records refer to each other by offset and not by address, so a reloaded pool can be compared
    // byte for byte.
    EXPECT_EQ(compactAfter, compactBefore);
    EXPECT_EQ(fullAfter, fullBefore);
    EXPECT_TRUE(MapItemStore::nonfixedFileExists(reloaded.context(), MapNumber));
    mode = 0;
    EXPECT_FALSE(MapItemStore::nonfixedFileExists(reloaded.context(), MapNumber));
}

TEST_F(MapItemStoreTest, MissingOrDamagedPoolFilesLeaveTheStoreEmpty)
{
    // Nothing has been saved yet, so this is the case of missing files; the junk below gives the
    // damaged ones.
    EXPECT_FALSE(store().loadPools());
    testsupport::writeWholeFile(folder.file("static/fixed.5"), "junk");
    testsupport::writeWholeFile(folder.file("RUNTIME/nonfixed.5"), "junk");
    EXPECT_FALSE(store().loadPools());
    EXPECT_EQ(store().getUnplacedHead(), 0);
    // A failed load must leave a store that still accepts new items.
    EXPECT_NE(make(PlainType, 10, 10), nullptr);

    // A sound fixed.5 beside a damaged nonfixed.5: the compact pool it held goes too.
    ASSERT_NE(make(PlainType, 50, 60, Item::flagCompact), nullptr);
    ASSERT_TRUE(store().savePools(false));
    testsupport::writeWholeFile(folder.file("RUNTIME/nonfixed.5"), "junk");
    EXPECT_FALSE(store().loadPools());
    EXPECT_EQ(store().getUnplacedHead(), 0);
    // Nothing committed in either pool: items from one file without the other would leave links
    // between the pools pointing at nothing.
    EXPECT_EQ(store().compact().getCommitted(), 0u);
    EXPECT_EQ(store().full().getCommitted(), 0u);
}

TEST_F(MapItemStoreTest, PoolFilesAreReplacedWhole)
{
    // A reader holding the old file keeps its bytes: the new file is written beside it and
    // renamed over it, not rewritten in place.
    const std::string nonfixed = folder.file("savegame/nonfixed.5");
    const std::string fixed = folder.file("static/fixed.5");
    testsupport::writeWholeFile(nonfixed, "old nonfixed");
    testsupport::writeWholeFile(fixed, "old fixed");
    // Opened before the save, so these streams stay on the old files even after the names lead to
    // new ones.
    std::FILE* heldNonfixed = std::fopen(nonfixed.c_str(), "rb");
    std::FILE* heldFixed = std::fopen(fixed.c_str(), "rb");
    ASSERT_NE(heldNonfixed, nullptr);
    ASSERT_NE(heldFixed, nullptr);
    ASSERT_NE(make(PlainType, 50, 60), nullptr);
    ASSERT_TRUE(store().savePools(false));
    for (std::FILE* held : {heldNonfixed, heldFixed}) {
        char start[3] = {};
        EXPECT_EQ(std::fread(start, 1, 3, held), 3u);
        EXPECT_EQ(std::string(start, 3), "old");
        std::fclose(held);
    }
    EXPECT_NE(testsupport::readWholeFile(nonfixed).substr(0, 3), "old");
    EXPECT_NE(testsupport::readWholeFile(fixed).substr(0, 3), "old");
    // The temporary files have to be gone after a successful save, wherever in the folder they
    // were written.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

// Moving records again and again inside a crowded sub-cell (as particles do) keeps each sub-cell
// list exactly as a model that files every moved record at the head of its new list.
TEST_F(MapItemStoreTest, RepeatedMovesKeepSubCellListsInOrder)
{
    struct Step {
        const char* name;
        int item;          // index into the items made, moved to (x, y)
        std::int32_t x, y; // sub-cell 0 below x 1024, sub-cell 1 from there
        int unlink = -1;   // when set, that index is unlinked instead
    };
    constexpr int Count = 6;
    // The steps aim at the places where a list is easily broken: the tail, the head, a middle
    // entry, and an item whose predecessor has just left. After the first step, 5 4 3 2 1 0 has
    // become 0 5 4 3 2 1.
    const std::vector<Step> steps = {
        {"oldest moves to the head", 0, 10, 10},
        {"next oldest", 1, 20, 10},
        {"every other in turn", 2, 30, 10},
        {"", 3, 40, 10},
        {"", 4, 50, 10},
        {"", 5, 60, 10},
        {"same order again", 0, 11, 11},
        {"", 1, 21, 11},
        {"head moves within its list", 1, 22, 12},
        {"leaves for the next sub-cell", 3, 1500, 10},
        {"", 4, 51, 12},
        {"comes back", 3, 41, 12},
        {"predecessor leaves, then its follower moves", 2, 1600, 10},
        {"", 1, 23, 13},
        {"", 0, 12, 13},
        {"unlinked from the middle", -1, 0, 0, 4},
        {"", 5, 61, 14},
        {"", 3, 42, 14},
    };
    std::vector<Item*> items;
    for (int i = 0; i < Count; ++i)
        items.push_back(make(PlainType, 100 + i, 100));
    // Links stay valid as identities because each target lies in the first store cell, so no move
    // relocates a record.
    auto link = [&](int i) { return store().linkOf(items[static_cast<std::size_t>(i)]); };
    // The model: links of each sub-cell list from head to tail.
    std::vector<std::int32_t> near, far;
    // Each new item is filed at the head, so the last one made comes first.
    for (int i = Count - 1; i >= 0; --i)
        near.push_back(link(i));
    auto listed = [&](std::int32_t sx) {
        std::vector<std::int32_t> out;
        // Keeps a looping list from hanging the test; the comparison then fails on its length.
        int guard = 1000;
        for (Item* at = store().firstInSubCell(store().full(), sx, 0); at && guard--; at = store().full().itemAt(at->next()))
            out.push_back(store().linkOf(at));
        return out;
    };
    auto erase = [](std::vector<std::int32_t>& list, std::int32_t l) { std::erase(list, l); };
    for (const Step& s : steps) {
        if (s.unlink >= 0) {
            const std::int32_t l = link(s.unlink);
            erase(near, l);
            erase(far, l);
            ASSERT_NE(store().unlinkItem(items[static_cast<std::size_t>(s.unlink)]), nullptr) << s.name;
        } else {
            const std::int32_t l = link(s.item);
            // The model does not track which list an item is in, so it is erased from both; the
            // absent one is unaffected.
            erase(near, l);
            erase(far, l);
            Item* moved = store().moveItem(items[static_cast<std::size_t>(s.item)], WorldPoint(s.x, s.y, 0), nullptr);
            // The same pointer must come back, since the links the model holds would otherwise be
            // stale.
            ASSERT_EQ(moved, items[static_cast<std::size_t>(s.item)]) << s.name;
            auto& list = s.x < 1024 ? near : far;
            list.insert(list.begin(), l);
        }
        // Both lists are compared after each step, so damage to a neighbour's link shows up at the
        // step that caused it.
        EXPECT_EQ(listed(0), near) << s.name;
        EXPECT_EQ(listed(1), far) << s.name;
    }
}

} // namespace mapitemstoretest
