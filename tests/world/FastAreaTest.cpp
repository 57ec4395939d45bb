#include "world/fastarea/FastArea.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/WorldView.h"
#include "tests/support/TempDir.h"
#include "tests/world/FastAreaTestFixture.h"
#include "tests/world/FastAreaWorld.h"
#include "tests/world/UsecodeEventLog.h"
#include "tests/support/TerrainWriter.h"
#include "tests/support/TypeFileWriter.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/UsecodeEventSink.h"
#include "world/fastarea/TerrainCell.h"
#include "world/fastarea/TerrainChunkMesh.h"

namespace {

using namespace fastareatest;

TEST_F(FastAreaTest, FootprintFollowsTheView)
{
    struct Case {
        float x, y;
        int shown, loaded;
        int column, row; // the target's cell: shown and loaded
    };
    // Shown: the cells within one of the target's cell; loaded: those and the ring of cells whose
    // centre lies within 2896.3 units of the target.
    const std::vector<Case> cases = {
        {8704, 8704, 9, 25, 8, 8},
        {512, 512, 4, 9, 0, 0},
        {8193, 8193, 9, 20, 8, 8},
        {16000, 8704, 6, 13, 15, 8},
        {12800, 8704, 9, 25, 12, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        lookAt(c.x, c.y);
        EXPECT_EQ(area->width(), 16);
        EXPECT_EQ(cellsWith(FastAreaCell::flagShown), c.shown);
        EXPECT_EQ(cellsWith(FastAreaCell::flagLoaded), c.loaded);
        EXPECT_EQ(area->cellFlags(c.column, c.row) & 0x3u, 0x3u);
        EXPECT_TRUE(area->hasCellAt(c.x, c.y));
    }
    // A ring cell only: loaded, not shown; beyond the ring nothing.
    lookAt(8704, 8704);
    EXPECT_EQ(area->cellFlags(10, 8), FastAreaCell::flagLoaded);
    EXPECT_EQ(area->cellFlags(11, 8), 0u);
    EXPECT_FALSE(area->hasCellAt(11 * 1024.0f, 8 * 1024.0f));
    EXPECT_EQ(currentItemStore, &store(FirstMap));
}

TEST_F(FastAreaTest, OrbitCameraShowsUpToTheMiddleDistanceAndKeepsTerrainToTheFar)
{
    // The game's camera. Looking north from (8704, 8704) the eye stands over y = 7290, the middle
    // distance reaches y = 10836 and the far one y = 12356, each about 2900 units to either side.
    aimOrbitCamera(view);
    place(FirstMap, PlainA, 8704, 10752);  // cell (8, 10): in view
    place(FirstMap, PlainB, 8704, 12800);  // cell (8, 12): terrain only
    enum Kind { None, TerrainOnly, RingOnly, Shown };
    auto kindOf = [&](int column, int row) {
        const bool held = area->getTerrainCell(column, row) != nullptr;
        const std::uint32_t flags = area->cellFlags(column, row) & 0x3u;
        if (!held)
            return flags == 0 ? None : Kind(-1);
        if (flags == 0)
            return TerrainOnly;
        return flags == FastAreaCell::flagLoaded ? RingOnly : (flags == 0x3u ? Shown : Kind(-1));
    };
    struct Expected {
        int column, row;
        Kind kind;
    };
    struct Step {
        float yaw;
        std::vector<Expected> cells;
    };
    const std::vector<Step> steps = {
        {0.0f,
         {{8, 5, None}, {8, 6, RingOnly}, {8, 7, Shown}, {8, 8, Shown}, {8, 10, Shown}, {8, 11, TerrainOnly},
          {8, 12, TerrainOnly}, {8, 13, None}, {5, 10, TerrainOnly}, {4, 10, None}, {6, 10, Shown}}},
        // Turned round: the footprint mirrors about the target; cell (8, 10) is only in the ring.
        {3.1415927f,
         {{8, 11, None}, {8, 10, RingOnly}, {8, 9, Shown}, {8, 8, Shown}, {8, 6, Shown}, {8, 5, TerrainOnly},
          {8, 4, TerrainOnly}, {8, 3, None}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "yaw " << step.yaw);
        view.setYaw(step.yaw);
        lookAt(8704, 8704);
        for (const Expected& e : step.cells)
            EXPECT_EQ(kindOf(e.column, e.row), e.kind) << "cell " << e.column << ", " << e.row;
    }
    // A terrain-only cell's items never entered; the hidden ring cell's items stayed.
    EXPECT_EQ(count(PlainB, 5, 1), 0);
    EXPECT_EQ(count(PlainA, 5, 1), 1);
    EXPECT_EQ(count(PlainA, 5, 0), 0);
    EXPECT_EQ(count(PlainA, 10, 0), 1);
}

TEST_F(FastAreaTest, EveryOrientationShowsTheGroundAheadAndNothingFarBehind)
{
    aimOrbitCamera(view);
    for (float pitch : {-0.8f, -0.3f, 0.0f, 0.3f}) {
        for (int octant = 0; octant < 8; ++octant) {
            const float yaw = static_cast<float>(octant) * 0.7853982f;
            SCOPED_TRACE(testing::Message() << "pitch " << pitch << ", yaw " << yaw);
            view.setPitch(pitch);
            view.setYaw(yaw);
            lookAt(8704, 8704);
            // The view's heading on the ground.
            const float dx = -std::sin(yaw);
            const float dy = std::cos(yaw);
            const float eyeBack = 2000.0f * std::cos(pitch);
            auto cellOf = [](float v) { return static_cast<int>(v) >> 10; };
            const int aheadColumn = cellOf(8704 + 1000 * dx);
            const int aheadRow = cellOf(8704 + 1000 * dy);
            EXPECT_EQ(area->cellFlags(aheadColumn, aheadRow) & 0x3u, 0x3u);
            const int behindColumn = cellOf(8704 - (eyeBack + 3000) * dx);
            const int behindRow = cellOf(8704 - (eyeBack + 3000) * dy);
            EXPECT_EQ(area->getTerrainCell(behindColumn, behindRow), nullptr);
        }
    }
}

TEST_F(FastAreaTest, FarViewsMeetEachCellOnceAndReachPastTheirTarget)
{
    aimOrbitCamera(view);
    view.setPitch(0.0f);
    view.setYaw(-1.5707964f); // east
    view.setFarClipDistance(22000.0f);
    view.setMiddleClipDistance(15000.0f);
    // West of the map, looking across it: the far edge is reached, 19 columns east of the target.
    lookAt(-3000, 8704);
    EXPECT_NE(area->getTerrainCell(15, 8), nullptr);
    EXPECT_EQ(area->cellFlags(5, 8) & 0x3u, 0x3u);

    // Wider than a wrapping map: each cell is met once, the copies placed within one map's width
    // from the eye's side on.
    area->update(nullptr, nullptr, false, true);
    maps[FirstMap]->flags |= GameMap::FlagWraps;
    view.setFarClipDistance(40000.0f);
    view.setMiddleClipDistance(30000.0f);
    lookAt(8704, 8704);
    int west = 1 << 20;
    int east = -(1 << 20);
    for (int row = 0; row < area->height(); ++row) {
        for (int column = 0; column < area->width(); ++column) {
            if (const TerrainCell* terrain = area->getTerrainCell(column, row)) {
                west = std::min(west, terrain->placedColumn());
                east = std::max(east, terrain->placedColumn());
            }
        }
    }
    EXPECT_LT(west, 8) << "the eye stands west of the target";
    EXPECT_GT(east, 15) << "the view reaches round the seam";
    EXPECT_LE(east - west, 15);
    EXPECT_EQ(area->cellFlags(8, 8) & 0x3u, 0x3u);
}

TEST_F(FastAreaTest, TerrainCellsFollowTheCells)
{
    area->setUseDetailLevels(false);
    lookAt(8704, 8704, true);
    auto mirrorsGrid = [&] {
        for (int row = 0; row < area->height(); ++row)
            for (int column = 0; column < area->width(); ++column) {
                const TerrainCell* terrain = area->getTerrainCell(column, row);
                const std::uint32_t flags = area->cellFlags(column, row);
                if ((flags & FastAreaCell::flagLoaded) != 0 && !terrain)
                    return false;
                if (terrain && (terrain->flags & 0x7u) != (flags & 0x7u))
                    return false;
            }
        return true;
    };
    EXPECT_TRUE(mirrorsGrid());
    // In view: a mesh at level 0, neighbours found; the ring only: no level chosen.
    TerrainCell* centre = area->getTerrainCell(8, 8);
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->level(), 0);
    EXPECT_NE(centre->mesh(), nullptr);
    EXPECT_EQ(centre->neighbour(1), area->getTerrainCell(9, 8));
    ASSERT_NE(area->getTerrainCell(10, 8), nullptr);
    EXPECT_EQ(area->getTerrainCell(10, 8)->level(), TerrainCell::NoLevel);
    EXPECT_EQ(area->getTerrainCell(11, 8), nullptr);
    EXPECT_EQ(area->getTerrainCell(-1, 8), nullptr);
    EXPECT_EQ(area->meshCache().lockedCount(), 9u);

    // Physics: the rectangle stops at the first cell that is not loaded, after activating those
    // before it in row order.
    EXPECT_EQ(area->activateCells(8704, 8704, 9800, 9800, false), 1);
    EXPECT_EQ(area->cellFlags(9, 9) & FastAreaCell::flagPhysics, FastAreaCell::flagPhysics);
    EXPECT_NE(centre->collisionMesh(), nullptr);
    EXPECT_EQ(area->activateCells(9300, 7300, 11300, 7300, false), 0);
    EXPECT_EQ(area->cellFlags(10, 7) & FastAreaCell::flagPhysics, FastAreaCell::flagPhysics);
    EXPECT_EQ(area->cellFlags(11, 7), 0u);
    EXPECT_TRUE(mirrorsGrid());

    // Moving on: the terrain objects of released cells go, their flags with them.
    lookAt(12800, 8704);
    EXPECT_TRUE(mirrorsGrid());
    EXPECT_EQ(area->getTerrainCell(8, 8), nullptr);
    EXPECT_EQ(area->cellFlags(9, 9), 0u);
    EXPECT_EQ(area->meshCache().lockedCount(), 9u);
    area->update(nullptr, nullptr, false, true);
    EXPECT_EQ(area->meshCache().size(), 0u);
}


TEST_F(FastAreaTest, ItemsEnterAndLeaveOnceEach)
{
    place(FirstMap, PlainA, 8704, 8704);
    place(FirstMap, PlainB, 12800, 8704);
    place(FirstMap, DormantChest, 8800, 8800, Item::flagDormant);
    place(FirstMap, DormantWithEvents, 8900, 8900, Item::flagDormant);

    using Events = std::map<std::tuple<int, int, int>, int>;
    struct Step {
        float x, y;
        Events sent; // every event of the step
    };
    const std::vector<Step> steps = {
        {8704, 8704, {{{PlainA, 5, 1}, 1}, {{PlainA, 10, 1}, 1}, {{DormantWithEvents, 5, 1}, 1}}},
        // No movement, or less than a hundredth: no refresh.
        {8704, 8704, {}},
        {8704.001f, 8704, {}},
        {12800, 8704,
         {{{PlainA, 10, 0}, 1}, {{PlainA, 5, 0}, 1}, {{DormantWithEvents, 5, 0}, 1}, {{PlainB, 5, 1}, 1},
          {{PlainB, 10, 1}, 1}}},
        // B's cell only in the ring: hidden, not left.
        {12800 + 2048, 8704, {{{PlainB, 10, 0}, 1}}},
        {12800, 8704, {{{PlainB, 10, 1}, 1}}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        events.clear();
        lookAt(steps[i].x, steps[i].y);
        EXPECT_EQ(events.received(), steps[i].sent);
        if (i == 0) {
            Item* a = find(FirstMap, PlainA, 8, 8);
            ASSERT_NE(a, nullptr);
            EXPECT_TRUE(a->flags() & Item::flagShown);
            EXPECT_NE(store(FirstMap).getFastAreaEntry(a), nullptr);
            EXPECT_EQ(store(FirstMap).getFastAreaEntry(find(FirstMap, DormantChest, 8, 8)), nullptr);
        }
    }
    Item* a = find(FirstMap, PlainA, 8, 8);
    EXPECT_GE(a->entrySlot(), Item::noEntrySlot);
    EXPECT_FALSE(a->flags() & (Item::flagShown | Item::flagInDrawList));
    // The released cell's entry table went with its last entry.
    EXPECT_EQ(area->cellAt(8, 8)->entries, nullptr);
}

TEST_F(FastAreaTest, PlacementFollowsTheCells)
{
    lookAt(8704, 8704);
    // Placed into a shown cell: enters and joins the draw list.
    place(FirstMap, Mover, 8600, 8600);
    EXPECT_EQ(count(Mover, 5, 1), 1);
    EXPECT_EQ(count(Mover, 10, 1), 1);
    // Moved within the shown area (to another store cell): stays in the fast area, leaves the
    // draw list as it is unlinked and joins it again as it is placed.
    Item* mover = find(FirstMap, Mover, 8, 8);
    ASSERT_NE(mover, nullptr);
    store(FirstMap).unlinkItem(mover);
    EXPECT_EQ(count(Mover, 10, 0), 1);
    EXPECT_FALSE(mover->flags() & Item::flagInDrawList);
    mover = store(FirstMap).placeItem(9300, 8600, 0, nullptr);
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(count(Mover, 5, 1), 1);
    EXPECT_EQ(count(Mover, 5, 0), 0);
    EXPECT_EQ(count(Mover, 10, 1), 2);
    EXPECT_TRUE(mover->flags() & Item::flagInDrawList);
    EXPECT_NE(store(FirstMap).getFastAreaEntry(mover), nullptr);
    // Moved out of the loaded cells: leaves once.
    store(FirstMap).unlinkItem(mover);
    mover = store(FirstMap).placeItem(14000, 14000, 0, nullptr);
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(count(Mover, 10, 0), 2);
    EXPECT_EQ(count(Mover, 5, 0), 1);
    EXPECT_GE(mover->entrySlot(), Item::noEntrySlot);
    EXPECT_EQ(area->cellAt(8, 8)->usedEntries, 0);
    EXPECT_EQ(area->cellAt(9, 8)->usedEntries, 0);

    // The avatar placed into a cell that is not loaded stays in the fast area.
    Item* avatar = place(FirstMap, 0, 8650, 8650);
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(count(0, 5, 1), 1);
    store(FirstMap).unlinkItem(avatar);
    avatar = store(FirstMap).placeItem(14000, 14000, 0, nullptr);
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(count(0, 5, 0), 0);
    EXPECT_TRUE(avatar->flags() & Item::flagShown);
    EXPECT_NE(store(FirstMap).getFastAreaEntry(avatar), nullptr);
}

TEST_F(FastAreaTest, MapChangeLeavesNoEntries)
{
    place(FirstMap, PlainA, 8704, 8704);
    place(SecondMap, PlainB, 8704, 8704);
    lookAt(8704, 8704);
    ASSERT_EQ(count(PlainA, 5, 1), 1);
    ASSERT_GT(area->tableCellCount(), 0u);

    area->update(nullptr, nullptr, false, true);
    EXPECT_EQ(area->view(), nullptr);
    EXPECT_EQ(currentItemStore, nullptr);
    EXPECT_EQ(area->tableCellCount(), 0u);
    EXPECT_EQ(count(PlainA, 10, 0), 1);
    EXPECT_EQ(count(PlainA, 5, 0), 1);
    Item* a = find(FirstMap, PlainA, 8, 8);
    ASSERT_NE(a, nullptr);
    EXPECT_GE(a->entrySlot(), Item::noEntrySlot);
    EXPECT_FALSE(a->flags() & (Item::flagShown | Item::flagInDrawList));
    EXPECT_FALSE(store(FirstMap).isShown());
    // Unbinding again changes nothing.
    area->update(nullptr, nullptr, false, true);
    EXPECT_EQ(count(PlainA, 5, 0), 1);

    area->update(&view, maps[SecondMap].get(), true, true);
    EXPECT_EQ(currentItemStore, &store(SecondMap));
    EXPECT_EQ(count(PlainB, 5, 1), 1);
    EXPECT_EQ(count(PlainA, 5, 1), 1);
    EXPECT_EQ(store(FirstMap).getFastAreaEntry(a), nullptr);

    // Releasing the bound map by number unbinds; another number does not.
    area->releaseIfBoundTo(FirstMap);
    EXPECT_EQ(area->view(), &view);
    area->releaseIfBoundTo(SecondMap);
    EXPECT_EQ(area->view(), nullptr);
    EXPECT_EQ(count(PlainB, 5, 0), 1);
}

TEST_F(FastAreaTest, CellLoadAndReleaseDuringPlay)
{
    constexpr std::uint16_t Template = 1304;
    constexpr std::uint16_t Transient = 1305;
    constexpr std::uint16_t Marked = 1306;
    constexpr std::uint16_t Kept = 1307;
    Item* item = place(FirstMap, Template, 8704, 8704);
    ASSERT_NE(item, nullptr);
    store(FirstMap).setProperty(item, 84, 1);
    place(FirstMap, Transient, 8710, 8710, Item::flagTransient);
    store(FirstMap).setProperty(place(FirstMap, Marked, 8720, 8720), 60, 0x10);
    store(FirstMap).setProperty(place(FirstMap, Kept, 8730, 8730), 60, 0x9000);

    auto copies = [&] {
        int n = 0;
        ItemPagePool& pool = store(FirstMap).full();
        for (Item* it = store(FirstMap).firstInSubCell(pool, 8, 8); it; it = pool.itemAt(it->next()))
            n += it->type() == Template ? 1 : 0;
        return n;
    };
    lookAt(8704, 8704);
    // The template turns dormant and a copy stands at its place, in the fast area.
    EXPECT_EQ(copies(), 2);
    EXPECT_EQ(count(Template, 5, 1), 1);
    lookAt(12800, 8704);
    EXPECT_EQ(find(FirstMap, Transient, 8, 8), nullptr);
    EXPECT_EQ(store(FirstMap).getProperty(find(FirstMap, Marked, 8, 8), 60), 0);
    EXPECT_EQ(store(FirstMap).getProperty(find(FirstMap, Kept, 8, 8), 60), 0x9000);
    // Loading the cell again makes no second copy while the first stays.
    lookAt(8704, 8704);
    EXPECT_EQ(copies(), 2);
    EXPECT_EQ(count(Template, 5, 1), 2);
    EXPECT_EQ(count(Template, 5, 0), 1);
}

TEST_F(FastAreaTest, ReadingASavedGameEntersItemsWithoutEventsOrCopies)
{
    constexpr std::uint16_t Template = 1304;
    Item* item = place(FirstMap, Template, 8704, 8704);
    ASSERT_NE(item, nullptr);
    store(FirstMap).setProperty(item, 84, 1);
    place(FirstMap, PlainA, 8750, 8750);
    place(FirstMap, DormantWithEvents, 8900, 8900, Item::flagDormant);
    auto templates = [&] {
        int n = 0;
        ItemPagePool& pool = store(FirstMap).full();
        for (Item* it = store(FirstMap).firstInSubCell(pool, 8, 8); it; it = pool.itemAt(it->next()))
            n += it->type() == Template ? 1 : 0;
        return n;
    };

    loadingSavedGame = true;
    lookAt(8704, 8704);
    Item* plain = find(FirstMap, PlainA, 8, 8);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->flags() & Item::flagShown);
    EXPECT_NE(store(FirstMap).getFastAreaEntry(plain), nullptr);
    EXPECT_EQ(count(PlainA, 5, 1), 0);
    EXPECT_EQ(count(DormantWithEvents, 5, 1), 0);
    EXPECT_EQ(templates(), 1) << "no copy of a respawn template while a saved game is read";

    // Read: the next loads of the cell announce its items and copy its template again.
    loadingSavedGame = false;
    lookAt(14848, 8704);
    lookAt(8704, 8704);
    EXPECT_EQ(count(PlainA, 5, 1), 1);
    EXPECT_EQ(count(DormantWithEvents, 5, 1), 1);
    EXPECT_EQ(templates(), 2);
}

TEST_F(FastAreaTest, NoEventsWithoutAGame)
{
    mode = 0;
    place(FirstMap, PlainA, 8704, 8704);
    lookAt(8704, 8704);
    Item* a = find(FirstMap, PlainA, 8, 8);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->flags() & Item::flagInDrawList);
    EXPECT_EQ(count(PlainA, 5, 1), 0);
    EXPECT_EQ(count(PlainA, 10, 1), 1);
    lookAt(12800, 8704);
    EXPECT_EQ(count(PlainA, 5, 0), 0);
    EXPECT_FALSE(a->flags() & Item::flagShown);
}

TEST_F(FastAreaTest, SpanningItemStaysWhileAnyOfItsCellsIs)
{
    constexpr std::uint16_t Bridge = 1308;
    lookAt(8704, 8704);
    place(FirstMap, Bridge, 8704, 8704);
    Item* bridge = find(FirstMap, Bridge, 8, 8);
    ASSERT_NE(bridge, nullptr);
    // Home cell 8 reaching into cells 9 and 10 of row 8.
    store(FirstMap).registerSpanningItem(bridge, 8704, 8704, 10500, 8800);
    EXPECT_TRUE(bridge->flags() & Item::flagSpansCells);
    std::set<int> reached;
    for (const FastAreaSpanNode* node = area->getSecondarySpans(bridge); node; node = node->nextOfItem)
        reached.insert(node->cell);
    EXPECT_EQ(reached, (std::set<int>{9 + 8 * 16, 10 + 8 * 16}));
    EXPECT_EQ(area->getTerrainCellOfItem(bridge), area->getTerrainCell(8, 8));
    EXPECT_NE(area->getTerrainCellOfItem(bridge), nullptr);
    events.clear();

    struct Step {
        float x, y;
        std::map<std::tuple<int, int, int>, int> sent;
    };
    const std::vector<Step> steps = {
        // Cell 9 still shown, cell 10 in the ring: stays shown.
        {10752, 8704, {}},
        // Only cell 10 loaded (ring): leaves the draw list, stays in the fast area.
        {12800, 8704, {{{Bridge, 10, 0}, 1}}},
        // Cell 10 shown again: back in the draw list through its span.
        {11776, 8704, {{{Bridge, 10, 1}, 1}}},
        // None of its cells loaded: leaves.
        {14848, 8704, {{{Bridge, 10, 0}, 1}, {{Bridge, 5, 0}, 1}}},
        // Its home cell loads again: enters once.
        {8704, 8704, {{{Bridge, 5, 1}, 1}, {{Bridge, 10, 1}, 1}}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        events.clear();
        lookAt(steps[i].x, steps[i].y);
        EXPECT_EQ(events.received(), steps[i].sent);
    }
    events.clear();
    area->update(nullptr, nullptr, false, true);
    EXPECT_EQ(count(Bridge, 5, 0), 1);
    EXPECT_FALSE(bridge->flags() & (Item::flagSpansCells | Item::flagShown));
}

TEST_F(FastAreaTest, EntryTableOutsideTheGridIsNotMade)
{
    lookAt(8704, 8704);
    Item* inside = place(FirstMap, PlainA, 100, 100);
    ASSERT_NE(inside, nullptr);
    EXPECT_NE(area->getCellOfItem(inside), nullptr);
    EXPECT_EQ(area->cellAt(-1, 0), nullptr);
    EXPECT_EQ(area->cellAt(16, 0), nullptr);
    EXPECT_EQ(area->cellFlags(16, 16), 0u);
}

TEST_F(FastAreaTest, UnbindingSendsTheLeaveEventsOfItemsOutsideTheLoadedCells)
{
    lookAt(8704, 8704);
    // The avatar placed into a cell that is not loaded keeps its place in the fast area.
    Item* avatar = place(FirstMap, 0, 8650, 8650);
    ASSERT_NE(avatar, nullptr);
    store(FirstMap).unlinkItem(avatar);
    avatar = store(FirstMap).placeItem(14000, 14000, 0, nullptr);
    ASSERT_TRUE(avatar->flags() & Item::flagShown);
    // A spanning item whose footprint reaches only past the map's east edge.
    constexpr std::uint16_t Bridge = 1308;
    lookAt(15 * 1024 + 512, 8704);
    Item* bridge = place(FirstMap, Bridge, 15 * 1024 + 900, 8704);
    ASSERT_NE(bridge, nullptr);
    store(FirstMap).registerSpanningItem(bridge, 15 * 1024 + 800, 8700, 16 * 1024 + 300, 8710);
    ASSERT_TRUE(bridge->flags() & Item::flagSpansCells);
    ASSERT_EQ(count(Bridge, 10, 1), 1);

    area->update(nullptr, nullptr, false, true);
    EXPECT_EQ(count(0, 5, 1), 1);
    EXPECT_EQ(count(0, 5, 0), 1);
    EXPECT_EQ(count(Bridge, 5, 0), 1);
    EXPECT_EQ(count(Bridge, 10, 0), 1);
}

TEST_F(FastAreaTest, ItemsChangedByEventHandlersAreAnnouncedOnceAndFreedOnesNotAtAll)
{
    // An entering item's handler destroys another item of its cell and makes a new one, which
    // takes the destroyed item's record and link.
    Item* doomed = place(FirstMap, PlainB, 8704, 8704);
    const std::int32_t doomedLink = store(FirstMap).linkOf(doomed);
    place(FirstMap, PlainA, 8705, 8705);
    bool swapped = false;
    std::int32_t madeLink = 0;
    events.hook = [&](Item* item, int event, int value) {
        if (swapped || event != 5 || value != 1 || item->type() != PlainA)
            return;
        swapped = true;
        store(FirstMap).destroyItem(store(FirstMap).recordAtLink(doomedLink), true);
        ASSERT_NE(store(FirstMap).createItem(Mover, 7, 8704, 8704, 0, 0), nullptr);
        madeLink = store(FirstMap).linkOf(store(FirstMap).placeItem(8704, 8704, 0, nullptr));
    };
    lookAt(8704, 8704);
    ASSERT_TRUE(swapped);
    ASSERT_EQ(madeLink, doomedLink);
    EXPECT_EQ(count(PlainB, 5, 1), 0);
    EXPECT_EQ(count(Mover, 5, 1), 1);

    // A handler destroys the item as it leaves the draw list: its leave event is not sent to the
    // freed record.
    Item* mover = store(FirstMap).recordAtLink(madeLink);
    ASSERT_TRUE(mover->flags() & Item::flagInDrawList);
    std::vector<int> leavingTypes;
    events.hook = [&](Item* item, int event, int value) {
        if (event == 10 && value == 0 && item->type() == Mover)
            store(FirstMap).destroyItem(item, true);
        if (event == 5 && value == 0)
            leavingTypes.push_back(item->type());
    };
    store(FirstMap).unlinkItem(mover);
    store(FirstMap).placeItem(14000, 14000, 0, nullptr);
    events.hook = nullptr;
    for (int type : leavingTypes)
        EXPECT_EQ(type, Mover) << "leave event sent to a freed record";
    EXPECT_EQ(count(Mover, 10, 0), 1);
}

TEST_F(FastAreaTest, PhysicsRectanglesFoldAcrossTheSeamOutsidePlayToo)
{
    maps[FirstMap]->flags |= GameMap::FlagWraps;
    lookAt(512, 8704);
    ASSERT_TRUE(area->cellFlags(15, 8) & FastAreaCell::flagLoaded);
    mode = 3;
    EXPECT_EQ(area->activateCells(-500, 8704, 500, 8704, false), 1);
    EXPECT_TRUE(area->cellFlags(15, 8) & FastAreaCell::flagPhysics);
    EXPECT_TRUE(area->cellFlags(0, 8) & FastAreaCell::flagPhysics);
}

TEST_F(FastAreaTest, AnItemMovedIntoALoadedCellThatIsNotShownStaysInTheFastAreaUndrawn)
{
    lookAt(8704, 8704);
    ASSERT_EQ(area->cellFlags(10, 8) & 0x3u, FastAreaCell::flagLoaded);
    Item* mover = place(FirstMap, Mover, 8600, 8600);
    ASSERT_TRUE(mover->flags() & Item::flagInDrawList);
    store(FirstMap).unlinkItem(mover);
    mover = store(FirstMap).placeItem(10 * 1024 + 512, 8704, 0, nullptr);
    ASSERT_NE(mover, nullptr);
    EXPECT_TRUE(mover->flags() & Item::flagShown);
    EXPECT_FALSE(mover->flags() & Item::flagInDrawList);
    EXPECT_EQ(count(Mover, 10, 0), 1);
    EXPECT_EQ(count(Mover, 10, 1), 1);
    EXPECT_EQ(count(Mover, 5, 0), 0);
}

TEST_F(FastAreaTest, UnlinkingAndDestroyingShownItemsSendTheirLeaveEvents)
{
    lookAt(8704, 8704);
    std::vector<std::pair<int, int>> sent;
    events.hook = [&](Item* item, int event, int value) {
        if (item->type() == Mover && value == 0)
            sent.emplace_back(event, value);
    };
    const std::vector<std::pair<int, int>> drawListOnly = {{10, 0}};
    const std::vector<std::pair<int, int>> drawListThenFastArea = {{10, 0}, {5, 0}};

    Item* mover = place(FirstMap, Mover, 8600, 8600);
    ASSERT_TRUE(mover->flags() & Item::flagInDrawList);
    EXPECT_EQ(store(FirstMap).unlinkItem(mover), mover);
    EXPECT_EQ(sent, drawListOnly);
    EXPECT_TRUE(mover->flags() & Item::flagShown);
    // Unlinked again: nothing more.
    store(FirstMap).unlinkItem(mover);
    EXPECT_EQ(sent, drawListOnly);
    // Destroyed while unlinked: it leaves the fast area.
    store(FirstMap).destroyItem(mover, true);
    EXPECT_EQ(sent, drawListThenFastArea);

    sent.clear();
    mover = place(FirstMap, Mover, 8600, 8600);
    ASSERT_TRUE(mover->flags() & Item::flagInDrawList);
    store(FirstMap).destroyItem(mover, true);
    EXPECT_EQ(sent, drawListThenFastArea);
    EXPECT_EQ(area->cellAt(8, 8)->usedEntries, 0);

    // A handler that destroys the item as it leaves the draw list sends each event once.
    sent.clear();
    mover = place(FirstMap, Mover, 8600, 8600);
    events.hook = [&](Item* item, int event, int value) {
        if (item->type() != Mover || value != 0)
            return;
        sent.emplace_back(event, value);
        if (event == 10)
            store(FirstMap).destroyItem(item, true);
    };
    store(FirstMap).destroyItem(mover, true);
    EXPECT_EQ(sent, drawListThenFastArea);
    EXPECT_EQ(find(FirstMap, Mover, 8, 8), nullptr);
}

TEST_F(FastAreaTest, FootprintsWiderThanTheMapAreFiledOncePerCell)
{
    maps[FirstMap]->flags |= GameMap::FlagWraps;
    lookAt(8704, 8704);
    Item* wide = place(FirstMap, PlainA, 8704, 8704);
    store(FirstMap).registerSpanningItem(wide, 8704 - 40000, 8700, 8704 + 40000, 8710);
    EXPECT_EQ(area->reachingItems(3, 8).size(), 1u);
    // A footprint of absurd size (a damaged scale) is bounded by the grid, not walked to its ends.
    maps[FirstMap]->flags &= ~GameMap::FlagWraps;
    Item* huge = place(FirstMap, PlainB, 8704, 8800);
    store(FirstMap).registerSpanningItem(huge, -2000000000, -2000000000, 2000000000, 2000000000);
    EXPECT_EQ(area->reachingItems(0, 0).size(), 1u);
    EXPECT_EQ(area->reachingItems(15, 15).size(), 1u);
}

} // namespace

TEST_F(FastAreaTest, KeptItemsHoldTheirCellsInPlay)
{
    place(FirstMap, PlainA, 2000, 2000);
    place(FirstMap, PlainB, 15000, 15000);
    Item* avatar = find(FirstMap, PlainA, 1, 1);
    Item* partner = find(FirstMap, PlainB, 14, 14);
    ASSERT_NE(avatar, nullptr);
    ASSERT_NE(partner, nullptr);
    std::vector<const Item*> kept = {avatar, nullptr, partner};
    area->setKeptItemsSource([&] { return kept; });
    struct Step {
        int gameMode;
        float x, y;
        bool avatarKept, partnerKept;
    };
    // The kept cells get a terrain object but neither load nor show; outside modes 1 and 3, and
    // once dropped from the source, they are released with the next refresh.
    const std::vector<Step> steps = {
        {1, 8704, 8704, true, true},
        {1, 12800, 8704, true, true},
        {3, 8704, 8704, true, true},
        {0, 12800, 8704, false, false},
        {1, 8704, 8704, true, true},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        mode = steps[i].gameMode;
        lookAt(steps[i].x, steps[i].y);
        EXPECT_EQ(area->getTerrainCell(1, 1) != nullptr, steps[i].avatarKept);
        EXPECT_EQ(area->getTerrainCell(14, 14) != nullptr, steps[i].partnerKept);
        EXPECT_EQ(area->cellFlags(1, 1) & (FastAreaCell::flagLoaded | FastAreaCell::flagShown), 0u);
        EXPECT_EQ(cellsWith(FastAreaCell::flagShown), 9);
    }
    kept = {partner};
    lookAt(12800, 8704);
    EXPECT_EQ(area->getTerrainCell(1, 1), nullptr);
    EXPECT_NE(area->getTerrainCell(14, 14), nullptr);
    area->setKeptItemsSource({});
    lookAt(8704, 8704);
    EXPECT_EQ(area->getTerrainCell(14, 14), nullptr);
}

TEST(FastAreaFootprintTest, GrownPolygonHoldsTheLowerCornersOfTheCellsItOverlaps)
{
    struct Case {
        const char* name;
        std::vector<Vector3> polygon; // clockwise, closed
        std::set<std::pair<int, int>> cells;
    };
    const std::vector<Case> cases = {
        {"rectangle",
         {{100, 100, 0}, {100, 1500, 0}, {3000, 1500, 0}, {3000, 100, 0}, {100, 100, 0}},
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        // The diagonal edge cuts cell (1, 1) near its lower corner and misses (2, 0) and (0, 2).
        {"triangle", {{100, 100, 0}, {100, 2000, 0}, {2000, 100, 0}, {100, 100, 0}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"diamond",
         {{1536, 100, 0}, {100, 1536, 0}, {1536, 2972, 0}, {2972, 1536, 0}, {1536, 100, 0}},
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
        {"sliver", {{100, 100, 0}, {100, 100, 0}}, {}},
        {"point", {{100, 100, 0}, {100, 100, 0}, {100, 100, 0}, {100, 100, 0}}, {}},
        {"not a number", {{NAN, 100, 0}, {100, NAN, 0}, {3000, 1500, 0}, {NAN, 100, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FastArea::FootprintPolygon grown = FastArea::growFootprint(c.polygon);
        std::set<std::pair<int, int>> inside;
        for (int row = -3; row <= 5; ++row)
            for (int column = -3; column <= 5; ++column)
                if (grown.contains(column * 1024.0f, row * 1024.0f))
                    inside.insert({column, row});
        EXPECT_EQ(inside, c.cells);
    }
}

TEST_F(FastAreaTest, BillboardModelsFaceTheEyeOfTheFastAreasView)
{
    // An upright billboard standing at (1000, 1000, 0) in a model turned a quarter about z.
    auto node = std::make_unique<ElementInstance>();
    node->flags |= ElementInstance::UprightBillboard;
    Element element;
    element.setRoot(std::move(node));
    element.setPosition(Vector3(1000, 1000, 0));
    element.setOrientation(Quaternion::fromAxisAngle(Vector3(0, 0, 1), 1.5707964f));
    const Quaternion before = element.root()->getOrientation();

    element.update();
    EXPECT_EQ(element.root()->getOrientation(), before) << "without the fast area's view nothing turns";

    view.setCameraMode(2);
    lookAt(3000.0f, 4000.0f, true);
    view.rebuildCamera();
    element.update();
    const Vector3 d = view.eye() - Vector3(1000, 1000, 0);
    ASSERT_GT(d.lengthXY(), 1.0f);
    // The node's world rotation is the turn about z by atan2(dx, -dy) alone: its +y axis (the
    // second column) points away from the eye, level.
    const Matrix34& world = element.root()->worldTransform;
    const float angle = std::atan2(d.x, -d.y);
    EXPECT_NEAR(world.m[0][1], -std::sin(angle), 1e-4f);
    EXPECT_NEAR(world.m[1][1], std::cos(angle), 1e-4f);
    EXPECT_NEAR(world.m[2][1], 0.0f, 1e-4f);
    EXPECT_NEAR(world.m[0][3], 1000.0f, 1e-3f);

    area->update(nullptr, nullptr, false, false);
    const Quaternion faced = element.root()->getOrientation();
    view.setCameraTarget(-5000.0f, 0.0f, 0.0f);
    view.rebuildCamera();
    element.update();
    EXPECT_EQ(element.root()->getOrientation(), faced) << "a released view turns nothing";
}
