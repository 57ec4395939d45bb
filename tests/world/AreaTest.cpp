/*
 * Checks areas on two levels. First comes a single Area: containment and distance, the draw of a
 * type by weight, and its byte form. Then comes an AreaTable over an archive in a temporary
 * folder, which runs marker scripts as the avatar enters and leaves and spawns items into terrain
 * cells. The tests that move the avatar or spawn first open the archive and then call selectAreas,
 * which fills the near and spawn lists that the later calls work from.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Random.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"
#include "tests/world/MapTableWorld.h"
#include "world/Area.h"
#include "world/AreaTable.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/TerrainCell.h"

namespace {

// Left at 0, both heights make a flat box, which contains() treats as reaching 16383 up and down.
Area::Box box(int x0, int y0, int x1, int y1, int z0 = 0, int z1 = 0)
{
    return {WorldPoint(x0, y0, static_cast<std::int16_t>(z0)), WorldPoint(x1, y1, static_cast<std::int16_t>(z1))};
}

TEST(Area, ContainmentAndDistance)
{
    Area area;
    area.addBox(box(0, 0, 100, 100));
    area.addBox(box(500, 500, 600, 600, 10, 100));
    const struct {
        WorldPoint p;
        bool inside;
    } cases[] = {
        {{100, 50, 0}, true},      {{101, 50, 0}, false},     {{50, 50, 16383}, true}, // flat box: +-16383
        {{50, 50, 16384}, false},  {{550, 550, 50}, true},    {{550, 550, 101}, false},
        {{550, 550, Area::AnyHeight}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(area.contains(c.p), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;

    // Inside, the result is minus the distance to the nearest edge: x 10 is 10 from the edge at 0.
    // Outside, it is the straight-line distance: (103, 104) is 3 and 4 past the corner, which
    // gives 5.
    EXPECT_DOUBLE_EQ(area.distanceTo({10, 60, 0}), -10.0);
    EXPECT_DOUBLE_EQ(area.distanceTo({130, 50, 0}), 30.0);
    EXPECT_DOUBLE_EQ(area.distanceTo({103, 104, 0}), 5.0);
    EXPECT_EQ(area.getCentre(), WorldPoint(50, 50, 0));
    EXPECT_EQ(area.getSize(), 100);

    // Two boxes are there already, so this fills the area to MaxBoxes and the next add is refused.
    // Removing box 0 moves the others down, which brings the box at 500 to the front.
    for (int i = 2; i < Area::MaxBoxes; ++i)
        EXPECT_TRUE(area.addBox(box(0, 0, 1, 1)));
    EXPECT_FALSE(area.addBox(box(0, 0, 1, 1)));
    EXPECT_TRUE(area.removeBox(0));
    EXPECT_EQ(area.boxCount, 7);
    EXPECT_EQ(area.boxes[0].a.x, 500);
}

TEST(Area, WeightedTypeDraw)
{
    Area area;
    area.entryCount = 2;
    area.entries[0] = {10, 3};
    area.entries[1] = {20, 1};
    // Weights 3 and 1 split the range 0 to 3: 0, 1 and 2 fall to type 10, 3 falls to type 20, and
    // 4 is past the total and gives -1.
    const int expected[] = {10, 10, 10, 20, -1};
    for (int w = 0; w < 5; ++w)
        EXPECT_EQ(area.typeForWeight(w), expected[w]) << w;
}

// Box 0 covers terrain cell (1, 1), and a chance of 100 lets every draw from 0 to 99 pass.
// totalWeight repeats the sum of the entry weights; tests that replace the entry keep its weight
// of 5 so that the two still agree.
Area spawningArea(int number, int map)
{
    Area area;
    area.number = number;
    area.mapNumber = map;
    area.flags = Area::FlagSpawning;
    area.chance = 100;
    area.entryCount = 1;
    area.entries[0] = {1400, 5};
    area.totalWeight = 5;
    area.spawnExtra = 0x1234;
    area.addBox(box(1024, 1024, 2047, 2047));
    area.addBox(box(4000, 4000, 4100, 4100, -5, 900));
    return area;
}

TEST(Area, StoredEntriesRoundTripAndDamagedOnesAreRefused)
{
    const Area area = spawningArea(12, 3);
    const std::vector<std::uint8_t> bytes = area.serialize();
    // 102 fixed bytes and 24 for each box: 150 here.
    ASSERT_EQ(bytes.size(), 102u + 2 * 24u);
    Area back;
    ASSERT_TRUE(back.deserialize(bytes.data(), bytes.size()));
    EXPECT_EQ(back.serialize(), bytes);
    EXPECT_EQ(back.boxes[1].a.z, -5);

    std::vector<std::uint8_t> tooManyBoxes = bytes;
    // One past the limit of 8 boxes. Byte 98 holds the box count, byte 32 the entry count and byte
    // 0 the kind.
    tooManyBoxes[98] = 9;
    std::vector<std::uint8_t> tooManyEntries = bytes;
    tooManyEntries[32] = 13;
    std::vector<std::uint8_t> otherKind = bytes;
    otherKind[0] = 2;
    for (const auto* damaged : {&tooManyBoxes, &tooManyEntries, &otherKind})
        EXPECT_FALSE(back.deserialize(damaged->data(), damaged->size()));
    // Every shorter length, 0 to 149, must be refused, including cuts inside the box list.
    for (std::size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(back.deserialize(bytes.data(), size)) << size;
}

// An area archive in the map's folder and the table over it.
class AreaTableTest : public MapTableWorld {
protected:
    void TearDown() override
    {
        table.reset();
        MapTableWorld::TearDown();
    }

    void open(const std::vector<Area>& areas)
    {
        ASSERT_TRUE(AreaTable::createAreaArchive(folder.file("areas.flx"), areas));
        table = std::make_unique<AreaTable>(folder.file("areas.flx"));
        ASSERT_TRUE(table->isOpen());
        table->avatarPosition = [this] { return avatar; };
        table->runMarkerScript = [this](Item* marker, int script) { scripts.push_back({marker->tag(), script}); };
    }

    std::unique_ptr<AreaTable> table;
    WorldPoint avatar{0, 0, 0};
    std::vector<std::pair<int, int>> scripts; // marker tag, script
};

TEST_F(AreaTableTest, AnchoredAreaRunsItsMarkerScriptsOnEnteringAndLeaving)
{
    Area anchored;
    anchored.number = 42;
    anchored.mapNumber = MapNumber;
    anchored.flags = Area::FlagAnchored;
    anchored.addBox(box(1000, 1000, 1200, 1200));
    Area elsewhere = anchored;
    elsewhere.number = 43;
    elsewhere.mapNumber = MapNumber + 1;
    open({anchored, elsewhere});

    MapItemStore& store = this->store();
    ASSERT_NE(store.createItem(MarkerType, 0, 1100, 1100, 0, 0), nullptr);
    Item* marker = store.placeItem(1100, 1100, 0, nullptr);
    ASSERT_NE(marker, nullptr);
    // The tag equals the area's number, which ties the marker to the area.
    marker->setTag(42);

    avatar = {970, 1100, 0}; // 30 units from the area's nearest edge
    // Near but not yet inside, so the update at x 1020 counts as entering and runs script 0, and
    // the one at 1300 runs script 1. The area on the next map stays out of the list, though its
    // box is the same.
    table->selectAreas(MapNumber);
    ASSERT_EQ(table->nearList().size(), 1u);
    avatar = {1020, 1100, 0};
    table->update();
    avatar = {1050, 1100, 0};
    table->update(); // still inside: nothing more
    avatar = {1300, 1100, 0};
    table->update();
    EXPECT_EQ(scripts, (std::vector<std::pair<int, int>>{{42, 0}, {42, 1}}));
    EXPECT_TRUE(table->testArea({1100, 1100, 0}, 42));
    EXPECT_FALSE(table->testArea({1100, 1100, 0}, 7)); // not loaded: false, not a crash
    // Room for one number while two areas match gives -1 rather than a shortened list.
    int found[1];
    EXPECT_EQ(table->findAreasAt({1100, 1100, 0}, found, 1), -1); // 42 and 43 both hold it
}

TEST_F(AreaTableTest, SpawningAreaFillsEachCellByChance)
{
    Area never = spawningArea(9, MapNumber);
    never.chance = 0;
    never.entries[0] = {1401, 5};
    open({spawningArea(8, MapNumber), never});
    table->selectAreas(MapNumber);
    ASSERT_EQ(table->spawnList().size(), 2u);
    EXPECT_EQ(table->spawnList().front()->number, 9);

    seedRandom(1);
    for (int i = 0; i < 200; ++i)
        table->spawnInCell(1, 1); // the cell's centre (1536, 1536) lies in box 0
    table->spawnInCell(2, 2);     // outside both areas
    EXPECT_EQ(itemsOfType(1400), 200);
    EXPECT_LT(itemsOfType(1401), 200); // chance 0 spawns only on a draw of 0

    // Reading an area again drops the old record from the lists.
    EXPECT_EQ(table->loadArea(8), 0);
    EXPECT_EQ(table->spawnList().size(), 1u);
}

// An area spawns unless the draw from 0 to 99 is above its chance.
TEST_F(AreaTableTest, SpawningAreaSpawnsUnlessTheDrawIsAboveItsChance)
{
    const struct {
        int chance;
        int draw;
        bool spawns;
    } cases[] = {{0, 0, true}, {0, 1, false}, {40, 39, true}, {40, 40, true}, {40, 41, false}, {100, 99, true}};
    // A new type for each case, so that items spawned by earlier cases are not counted.
    int type = 1410;
    for (const auto& c : cases) {
        Area area = spawningArea(8, MapNumber);
        area.chance = c.chance;
        area.entries[0] = {static_cast<std::uint16_t>(type), 5};
        open({area});
        table->selectAreas(MapNumber);
        // A seed whose first draw below 100 is the case's.
        std::uint32_t seed = 1;
        for (seedRandom(seed); randomBelow(100) != c.draw; seedRandom(++seed)) {
        }
        // The search used up the draw, so the seed is set again. The case holds only while the
        // chance is the first number spawnInCell draws.
        seedRandom(seed);
        table->spawnInCell(1, 1);
        EXPECT_EQ(itemsOfType(type), c.spawns ? 1 : 0) << "chance " << c.chance << ", draw " << c.draw;
        ++type;
    }
}

TEST_F(AreaTableTest, TerrainCellsBuiltDuringPlaySpawnEach)
{
    Area wide = spawningArea(8, MapNumber);
    // Widened to x 0, so that the box covers cell (0, 1) as well as (1, 1).
    wide.boxes[0] = box(0, 1024, 2047, 2047);
    open({wide});
    table->selectAreas(MapNumber);
    TerrainCell::Context context;
    context.map = map;
    {
        TerrainCell left(0, 1, context);
        TerrainCell right(1, 1, context);
        mode = 3; // building the game: no spawning
        TerrainCell later(1, 1, context);
    }
    EXPECT_EQ(itemsOfType(1400), 2);
}

TEST_F(AreaTableTest, DamagedEntriesAreSkipped)
{
    Area good = spawningArea(3, MapNumber);
    std::vector<std::uint8_t> bytes = good.serialize();
    std::string shortEntry(reinterpret_cast<const char*>(bytes.data()), 80);
    std::string manyBoxes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    manyBoxes[98] = 100;
    // Copied from manyBoxes, so this entry has both another kind and a box count of 100.
    std::string kindTwo = manyBoxes;
    kindTwo[0] = 2;
    ASSERT_TRUE(testsupport::ArchiveWriter(AreaTable::Capacity)
                    .entry(3, std::string(bytes.begin(), bytes.end()))
                    .entry(4, shortEntry)
                    .entry(5, manyBoxes)
                    .entry(6, kindTwo)
                    .entry(7, std::string(8, '\0'))
                    .entry(8, std::string(3, '\1'))
                    .writeTo(folder.file("areas.flx")));
    AreaTable loaded(folder.file("areas.flx"));
    // Only entry 3 counts, and the last index is 3 too, although the archive holds entries up to
    // 8.
    EXPECT_EQ(loaded.countAreas(), 1);
    EXPECT_EQ(loaded.lastIndex(), 3);
    // Loaded, damaged (short, too many boxes, another kind, too short for its kind), kind 0, empty.
    const std::pair<int, int> answers[] = {{3, 0}, {4, -2}, {5, -2}, {6, -2}, {8, -2}, {7, -1}, {9, -1}};
    // -2 marks an entry with unusable data, -1 one with nothing in it: entry 7 has a zero kind and
    // entry 9 was never written.
    for (const auto& [entry, answer] : answers)
        EXPECT_EQ(loaded.loadArea(entry), answer) << "entry " << entry;
    EXPECT_EQ(areaTable, &loaded);

    // A missing archive is created empty; one that cannot be created leaves the table unpublished.
    AreaTable created(folder.file("static/new-areas.flx"));
    EXPECT_TRUE(created.isOpen());
    AreaTable impossible(folder.file("no-such-folder/areas.flx"));
    EXPECT_FALSE(impossible.isOpen());
}

} // namespace
