/*
 * Runs the usecode world singleton over a real GameMap, loaded from flat terrain and a type table
 * written to a temporary folder. SetUp writes the files, loads the types and then the map, and
 * points the handle lookup and the global world at them; TearDown takes these apart again. One
 * test compares square searches with a plain scan of item positions, the other follows tags,
 * placing, scale and weight through the store and checks that records of a second map are refused.
 * The damage tally and gameMode are globals, so the fixture clears the one and restores the other.
 */
#include "shell/GameUsecodeWorld.h"

#include "core/GameState.h"
#include "core/Random.h"
#include "scene/WorldView.h"
#include "tests/support/TempDir.h"
#include "tests/support/TerrainWriter.h"
#include "tests/support/TypeFileWriter.h"
#include "usecode/AreaDamage.h"
#include "usecode/ItemMotion.h"
#include "usecode/UsecodeTables.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/Type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// The store lookup answers for this number alone. SetUp also writes terrain for the number after
// it, so that a second map can be loaded beside the first.
constexpr int MapNumber = 5;
constexpr std::uint16_t PlainType = 1300;
constexpr std::uint16_t MarkerType = 1134;

// Damage calls per item. It outlives each fixture, so SetUp clears it.
std::map<const Item*, int> damaged;
void recordDamage(UsecodeArgs* args)
{
    ++damaged[args->item.get()];
}

// The usecode world over a real map's item store.
class GameUsecodeWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using testsupport::TerrainWriter;
        TerrainDataWriter terrain = TerrainWriter::fromHeights(128, 64, [](int, int) { return 0; });
        TerrainWriter::write(folder.path(), MapNumber, terrain);
        TerrainWriter::write(folder.path(), MapNumber + 1, terrain);
        std::vector<Type> types = testsupport::selfBasedTypes(1400);
        // Only the plain type is given a weight. The weight checks depend on this: a crate must
        // weigh more than 1, a marker exactly 1.
        types[PlainType].weight = 64;
        const std::string typesPath = folder.file("types.dat");
        testsupport::writeTypesFile(typesPath, types);
        ASSERT_TRUE(Type::init(typesPath));
        map = std::make_unique<GameMap>(MapNumber, GameMapContext{folder.path(), &mode, false});
        ASSERT_TRUE(map->load());
        // The lookup answers null for other map numbers and while there is no map. It captures the
        // fixture, so TearDown has to replace it before the fixture goes.
        ItemHandleTable::setStoreLookup([this](int number, bool) -> ItemHandleStore* {
            return number == MapNumber && map ? map->itemStore() : nullptr;
        });
        map->itemStore()->setView(&view);
        setUsecodeWorld(&world);
        previousMode = ::gameMode;
        ::gameMode = 1;
        damaged.clear();
    }
    void TearDown() override
    {
        ::gameMode = previousMode;
        setUsecodeWorld(nullptr);
        map.reset();
        ItemHandleTable::setStoreLookup({});
        ItemHandleTable::destroy();
        Type::shutdown();
    }

    MapItemStore& store() { return *map->itemStore(); }
    // Creates a record at height 0 and then places it at height 3, where it is found later. The
    // result of createItem is only tested, not passed on, so the two calls belong directly
    // together. Null means the record could not be created.
    Item* make(std::uint16_t type, std::int32_t x, std::int32_t y, std::uint32_t flags = 0)
    {
        return store().createItem(type, 7, x, y, 0, flags) ? store().placeItem(x, y, 3, nullptr) : nullptr;
    }

    testsupport::TempDir folder;
    // The map context gets the address of mode and the store that of view. Both are declared
    // before map and so outlive it.
    int mode = 0;
    int previousMode = 0;
    WorldView view;
    std::unique_ptr<GameMap> map;
    GameUsecodeWorld& world = GameUsecodeWorld::instance();
};

TEST_F(GameUsecodeWorldTest, SearchesFindExactlyTheItemsInTheirArea)
{
    // A fixed seed gives the same layout on each run.
    seedRandom(21);
    std::vector<ItemHandle> items;
    for (int n = 0; n < 400; ++n) {
        // Every fifth item gets a type from 20 to 26, for instance 20 for n = 0, 25 for n = 5 and
        // 23 for n = 10. The others are plain.
        const std::uint16_t type = n % 5 == 0 ? static_cast<std::uint16_t>(20 + n % 7) : PlainType;
        Item* item = make(type, randomBetween(0, 16383), randomBetween(0, 8191), n % 3 == 0 ? Item::flagCompact : 0);
        ASSERT_NE(item, nullptr);
        items.emplace_back(item);
    }
    EXPECT_EQ(world.currentMap(), MapNumber);

    // The last square is centred outside the map at x = -500 and reaches in only as far as x =
    // 100. The second and third hang over opposite corners.
    const struct {
        float x, y, half;
    } squares[] = {{3000, 3000, 1280}, {0, 0, 700}, {16383, 8191, 2000}, {8000, 4000, 5000}, {-500, 100, 600}};
    for (const auto& square : squares) {
        std::vector<Item*> found;
        // The limit of 100000 is far above the 400 items, so it cannot cut a result short.
        world.collectInSquare(Vector3(square.x, square.y, 0), square.half, found, 100000);
        std::set<const Item*> expected;
        for (const ItemHandle& handle : items) {
            const WorldPoint p = world.position(handle.get());
            if (std::fabs(p.x - square.x) <= square.half && std::fabs(p.y - square.y) <= square.half)
                expected.insert(handle.get());
        }
        EXPECT_EQ(std::set<const Item*>(found.begin(), found.end()), expected) << square.x << "," << square.y;
        // The sets would hide an item reported twice; comparing the sizes shows it.
        EXPECT_EQ(found.size(), expected.size());
    }

    // Area damage reaches only items shown in the fast area, which this map has none of.
    const UsecodeHandlerRow rows[] = {{PlainType, usecodeEvent::Damage, 0, recordDamage}, {0, 0, 0, nullptr}};
    const std::span<const UsecodeHandlerRow> tables[] = {rows};
    const std::vector<UsecodeHandler> shared = buildUsecodeTablesFrom(tables);
    EXPECT_FALSE(applyAreaDamage(1500, 10, Vector3(6000, 3000, 3), 1, ItemHandle(), 1));
    EXPECT_TRUE(damaged.empty());
}

TEST_F(GameUsecodeWorldTest, PlacingTaggingAndScalingGoThroughTheStore)
{
    ItemHandle crate(make(PlainType, 1000, 1000));
    ItemHandle marker(make(MarkerType, 5000, 2000));
    marker.get()->setTag(9);
    EXPECT_EQ(world.findItemWithTag(MapNumber, MarkerType, 9), marker.get());
    EXPECT_EQ(world.findItemWithTag(MapNumber, MarkerType, 8), nullptr);
    // The marker lies 500 from this centre, within 1280. From the next centre it is 4000 away in x
    // alone.
    EXPECT_EQ(world.findItemOfTypeWithTag(MapNumber, 9, MarkerType, {4500, 2000, 0}, 1280), marker.get());
    EXPECT_EQ(world.findItemOfTypeWithTag(MapNumber, 9, MarkerType, {1000, 1000, 0}, 1280), nullptr);

    EXPECT_TRUE(world.place(crate.get(), {5000, 2000, 40}, Quaternion(), true));
    EXPECT_EQ(world.position(crate.get()), WorldPoint(5000, 2000, 40));
    // A solid item's fit test needs loaded fast-area cells, which this map has none of: it stays.
    ItemHandle block(make(PlainType, 2000, 2000, Item::flagSolid));
    EXPECT_FALSE(world.place(block.get(), {2500, 2000, 40}, Quaternion(), true));
    EXPECT_EQ(world.position(block.get()), WorldPoint(2000, 2000, 3));
    // The same move with the last argument false skips the fit test and succeeds.
    EXPECT_TRUE(world.place(block.get(), {2500, 2000, 40}, Quaternion(), false));
    EXPECT_EQ(world.position(block.get()), WorldPoint(2500, 2000, 40));
    // Three different factors, so that mixed-up axes would show. The property reads 150 for the x
    // factor of 1.5, a percentage.
    world.setScale(crate.get(), Vector3(1.5f, 1.0f, 0.5f), true);
    EXPECT_EQ(world.getProperty(crate.get(), 73), 150);
    EXPECT_FLOAT_EQ(world.scale(crate.get()).z, 0.5f);
    EXPECT_GT(world.totalWeight(crate.get()), 1.0f);
    EXPECT_EQ(world.totalWeight(marker.get()), 1.0f); // weight class 0: 10^0

    EXPECT_EQ(terrainHeightAt(700, 900), map->getHeight(700, 900));
    EXPECT_EQ(waterHeightAt(700.0f, 900.0f), map->getWaterHeight(700.0f, 900.0f));
    EXPECT_FALSE(isCurrentMapMode1());

    // A record of another map's store is not read through the current one.
    GameMap other(MapNumber + 1, GameMapContext{folder.path(), &mode, false});
    ASSERT_TRUE(other.load());
    Item* elsewhere = other.itemStore()->createItem(PlainType, 7, 300, 300, 0, 0);
    ASSERT_NE(elsewhere, nullptr);
    // The value is written through the record's own store, so the 0 read below comes from the
    // refusal and not from an unset property.
    other.itemStore()->setProperty(elsewhere, 60, 5);
    EXPECT_EQ(world.getProperty(elsewhere, 60), 0);
    EXPECT_EQ(world.position(elsewhere), WorldPoint());
    EXPECT_FALSE(world.place(elsewhere, {10, 10, 0}, Quaternion(), false));
}

} // namespace
