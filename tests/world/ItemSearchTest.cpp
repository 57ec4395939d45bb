/*
 * Checks the searches over a map's items against answers worked out independently: rectangles,
 * types, tags, spheres around shown elements, and the helpers that thin a list of items. A search
 * is a cursor object: a start call returns the first hit and the matching next call continues
 * until null. The collectors write hits into a caller's array and end it with a null, so an array
 * of n takes n - 1 items. Placement, the visible area and the element radii come from the shared
 * fixture.
 */
#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "tests/world/FastAreaTestFixture.h"
#include "world/ItemSearch.h"

namespace fastareatest {
namespace {

class ItemSearchTest : public FastAreaTest {
protected:
    // Drains a search that has already been started, with first as its first hit. An item returned
    // twice fails the test, which comparing sets alone would hide.
    std::set<Item*> found(ItemSearch& search, Item* first)
    {
        std::set<Item*> items;
        for (Item* item = first; item; item = search.next())
            EXPECT_TRUE(items.insert(item).second) << "found twice";
        return items;
    }

    // The fixed seed gives the same layout in each run, so a failure can be repeated.
    std::mt19937 random{7};
};

TEST_F(ItemSearchTest, RectangleAndTypeSearchesFindWhatAScanOfTheStoreFinds)
{
    std::uniform_int_distribution<int> coordinate(0, 16 * 1024 - 1);
    std::vector<Item*> all;
    // Of the 400 items, 134 are PlainB and 100 are compact; the two patterns overlap at each
    // twelfth index, so both types occur in both pools.
    for (int i = 0; i < 400; ++i)
        all.push_back(place(FirstMap, i % 3 ? PlainA : PlainB, coordinate(random), coordinate(random),
                            i % 4 ? 0 : Item::flagCompact));
    ASSERT_EQ(std::count(all.begin(), all.end(), nullptr), 0);
    MapItemStore& s = store(FirstMap);
    const struct {
        WorldPoint centre;
        // A negative ry means the same reach as rx. The type search takes a single radius, so it
        // runs for those rows alone.
        std::int32_t rx, ry;
        int flags;
    } searches[] = {
        {{5000, 5000, 0}, 1500, -1, 0},
        {{100, 16000, 0}, 3000, 500, 0},        // reaches past two edges
        {{8000, 8000, 0}, 20000, -1, 0},        // the whole map
        {{9000, 3000, 0}, 700, 2500, ItemSearch::fullOnly},
        {{9000, 3000, 0}, 700, 2500, ItemSearch::compactOnly},
    };
    for (const auto& c : searches) {
        const std::int32_t ry = c.ry < 0 ? c.rx : c.ry;
        std::set<Item*> expected;
        std::set<Item*> expectedOfType;
        for (Item* item : all) {
            // The low two flag bits pick the pool: 0 accepts both, 1 accepts full records, and the
            // other setting used here accepts compact ones.
            const bool pool = (c.flags & 3) == 0 || ((c.flags & 3) == 1) != item->isCompact();
            if (pool && std::abs(s.worldX(item) - c.centre.x) <= c.rx && std::abs(s.worldY(item) - c.centre.y) <= ry) {
                expected.insert(item);
                if (item->type() == PlainB)
                    expectedOfType.insert(item);
            }
        }
        ItemSearch search;
        EXPECT_EQ(found(search, search.startInRectInMap(FirstMap, c.centre, c.rx, c.flags, c.ry)), expected) << c.rx;
        if (c.ry < 0) {
            std::set<Item*> ofType;
            for (Item* item = search.startForTypeInMap(FirstMap, c.centre, c.rx, PlainB, c.flags); item;
                 item = search.nextOfType())
                ofType.insert(item);
            EXPECT_EQ(ofType, expectedOfType) << c.rx;
        }
    }
    // Full records come before every compact one.
    ItemSearch search;
    bool seenCompact = false;
    for (Item* item = search.startAllInMap(FirstMap, 0); item; item = search.nextAny()) {
        EXPECT_FALSE(seenCompact && !item->isCompact());
        seenCompact = seenCompact || item->isCompact();
    }
    // Without a compact item the order check above would pass while proving nothing.
    EXPECT_TRUE(seenCompact);
}

TEST_F(ItemSearchTest, BoundsAreInclusiveAndCollectorsKeepRoomForTheEnd)
{
    Item* edge = place(FirstMap, PlainA, 3000 + 250, 3000);
    place(FirstMap, PlainA, 3000 + 251, 3000);
    ItemSearch search;
    // With ry 0 the y must match exactly, and x = 3250 lies on the edge of the 250 reach while
    // 3251 is just outside.
    EXPECT_EQ(found(search, search.startInRectInMap(FirstMap, {3000, 3000, 0}, 250, 0)), std::set<Item*>{edge});

    for (int i = 0; i < 10; ++i)
        place(FirstMap, PlainB, 7000 + i, 7000);
    Item* out[4] = {};
    // Ten items match, but an array of four holds three and the closing null.
    EXPECT_EQ(collectItemsOfTypeInMap(out, 4, FirstMap, {7000, 7000, 0}, 100, PlainB, 0), 3);
    EXPECT_EQ(out[3], nullptr);
    Item* tagged[11] = {};
    // Tags one of the ten, reached through its pool offset, so the tag searches below have a
    // single right answer.
    store(FirstMap).full().itemAt(store(FirstMap).full().offsetOf(out[1]))->setTag(44);
    EXPECT_EQ(collectItemsWithTagInMap(tagged, 11, FirstMap, {7000, 7000, 0}, 100, 44), 1);
    EXPECT_EQ(findItemOfTypeWithTag(FirstMap, 44, PlainB, {7000, 7000, 0}, 100), out[1]);
    EXPECT_EQ(findItemOfTypeWithTag(FirstMap, 44, PlainA, {7000, 7000, 0}, 100), nullptr);
    ItemSearch cursor;
    EXPECT_EQ(findItemWithTag(cursor, FirstMap, 44, PlainB), out[1]);
}

TEST_F(ItemSearchTest, ShownItemsAreCollectedWithinTheArraysSize)
{
    for (int i = 0; i < 12; ++i)
        place(FirstMap, PlainA, 5000 + 40 * i, 5000);
    lookAt(5000.0f, 5000.0f, true);
    Item* all[64] = {};
    const int shown = collectShownItemsWithFlags(all, 64, FirstMap, Item::flagShown, 0);
    EXPECT_EQ(shown, 12);
    Item* few[5];
    // The marker pointer is compared and never followed. The array has five places but the call is
    // told four, so the last must keep its marker.
    std::fill(std::begin(few), std::end(few), reinterpret_cast<Item*>(1));
    EXPECT_EQ(collectShownItemsWithFlags(few, 4, FirstMap, Item::flagShown, 0), 3);
    EXPECT_EQ(few[3], nullptr);
    EXPECT_EQ(few[4], reinterpret_cast<Item*>(1)) << "written past the array";
    // The first mask lists flags an item must have, the second flags it must not have; asking for
    // and excluding the same flag matches nothing.
    EXPECT_EQ(collectShownItemsWithFlags(all, 64, FirstMap, Item::flagShown, Item::flagShown), 0);
}

TEST_F(ItemSearchTest, ASphereFindsElementsReachingInFromFarCells)
{
    Item* large = place(FirstMap, PlainA, 5000, 5000);
    Item* small = place(FirstMap, PlainA, 6500, 6500);
    lookAt(5000.0f, 5500.0f, true);
    ASSERT_TRUE(large->flags() & Item::flagShown);
    giveBall(large, 1500.0f);
    giveBall(small, 10.0f);
    ItemSearch search;
    // 1400 units east of the large item: two cells away, inside its element.
    EXPECT_EQ(found(search, search.startInSphereInMap(FirstMap, Vector3(6400.0f, 5000.0f, 0.0f), 50.0f, 0)),
              std::set<Item*>{large});
    EXPECT_EQ(found(search, search.startInSphereInMap(FirstMap, Vector3(6500.0f, 6530.0f, 0.0f), 25.0f, 0)),
              std::set<Item*>{small});
    // The small item is 100 units away and the radii add up to 35, so it is missed; at 30 units,
    // above, it was found.
    EXPECT_EQ(found(search, search.startInSphereInMap(FirstMap, Vector3(6500.0f, 6600.0f, 0.0f), 25.0f, 0)),
              std::set<Item*>{});
}

TEST_F(ItemSearchTest, ThinningMovesTheLastEntryIntoTheGap)
{
    Item* a = place(FirstMap, PlainA, 100, 100);
    Item* b = place(FirstMap, PlainA, 200, 100);
    Item* c = place(FirstMap, PlainA, 300, 100);
    auto dormant = [](Item* item, bool on) {
        item->setFlags(on ? item->flags() | Item::flagDormant : item->flags() & ~Item::flagDormant);
    };
    const struct {
        Item* marked;
        // Order is given up for speed: with a marked, c moves into its place and the result is {c,
        // b}, not {b, c}.
        std::vector<Item*> expected;
    } cases[] = {{b, {a, c}}, {a, {c, b}}, {c, {a, b}}};
    for (const auto& k : cases) {
        for (Item* item : {a, b, c})
            dormant(item, item == k.marked);
        std::vector<Item*> list = {a, b, c};
        const int count = compactItemList(list.data(), 3);
        list.resize(static_cast<std::size_t>(count));
        EXPECT_EQ(list, k.expected);
    }
    // The item b is now both dying and dormant, so each of the removal functions has exactly one
    // item to take out.
    b->setFlags(b->flags() | Item::flagDying);
    dormant(a, false);
    dormant(b, true);
    dormant(c, false);
    Item* list[4] = {a, b, c, nullptr};
    EXPECT_EQ(removeDyingItems(list, 3), 2);
    // The dying item went in the previous call, so a second pass over the two left changes
    // nothing.
    EXPECT_EQ(removeItemsWithFlags(list, 2, Item::flagDying), 2);
    Item* withFlags[4] = {a, b, c, nullptr};
    EXPECT_EQ(removeItemsWithFlags(withFlags, 3, Item::flagDormant), 2);
    // The closing null moves down with the shortened list.
    EXPECT_EQ(withFlags[2], nullptr);
}

} // namespace
} // namespace fastareatest
