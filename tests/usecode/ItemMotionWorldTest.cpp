/*
 * Checks against a loaded map, not a fake world, which points lie in loaded fast area cells and
 * how a creature is teleported through its movement controller. The fixture writes flat terrain
 * and a type file to a temporary folder, loads the map from them and makes a fast area bound to it
 * the global one. Controllers come from a lookup function, so a test decides whether an item has
 * one and whether it accepts the move. Tear-down has to undo the links to the map before the map
 * goes.
 */
#include "core/ProcessTable.h"
#include "motion/movement/QOMovementCon.h"
#include "scene/WorldView.h"
#include "tests/support/TempDir.h"
#include "tests/support/TerrainWriter.h"
#include "tests/support/TypeFileWriter.h"
#include "usecode/ItemMotion.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int MapNumber = 5;

// A controller that records where it was put and can refuse.
class RecordingController : public QOMovementCon {
public:
    bool teleport(const Vector3& point, float yaw, float, bool) override
    {
        // Target and heading are noted even when the move is refused, so a test can still check
        // what was asked for.
        to = point;
        heading = yaw;
        ++calls;
        return accept;
    }
    Vector3 to;
    float heading = -1.0f;
    int calls = 0;
    bool accept = true;
};

// The lookup is a plain function that cannot capture the fixture, so it finds the test's
// controller here; null means the item has none.
RecordingController* installed = nullptr;
QOMovementCon* lookup(const ItemHandle&)
{
    return installed;
}

// A 16 x 8 cell map bound to a fast area that looks at (512, 512).
class ItemMotionWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using testsupport::TerrainWriter;
        // 128 x 64 heights give the 16 x 8 cells, 8 heights to a cell side.
        TerrainWriter::write(folder.path(), MapNumber, TerrainWriter::fromHeights(128, 64, [](int, int) { return 0; }));
        const std::string typesPath = folder.file("types.dat");
        testsupport::writeTypesFile(typesPath, testsupport::selfBasedTypes(1400));
        ASSERT_TRUE(Type::init(typesPath));
        map = std::make_unique<GameMap>(MapNumber, GameMapContext{folder.path(), &mode, false});
        ASSERT_TRUE(map->load());
        ItemHandleTable::setStoreLookup([this](int number, bool) -> ItemHandleStore* {
            return number == MapNumber && map ? map->itemStore() : nullptr;
        });
        map->itemStore()->setView(&view);
        view.setCameraMode(0);
        view.setCameraTarget(512.0f, 512.0f, 0.0f);
        area.update(&view, map.get(), true, true);
        previousArea = fastArea;
        fastArea = &area;
    }
    // The area lets go of the map before the map is destroyed, and the store lookup, which
    // captures the fixture, is removed before the handle table is.
    void TearDown() override
    {
        fastArea = previousArea;
        installed = nullptr;
        QOMovementCon::setControllerLookup(nullptr);
        area.update(nullptr, nullptr, false, false);
        map.reset();
        ItemHandleTable::setStoreLookup({});
        ItemHandleTable::destroy();
        Type::shutdown();
    }

    testsupport::TempDir folder;
    int mode = 0;
    WorldView view;
    std::unique_ptr<GameMap> map;
    FastArea area;
    FastArea* previousArea = nullptr;
};

TEST_F(ItemMotionWorldTest, FastAreaCellsAnswerTheirLoadedStateFoldedOnAWrappingMap)
{
    ASSERT_TRUE(area.cellFlags(0, 0) & FastAreaCell::flagLoaded);
    // Cells are 1024 units wide, so the map spans 16384 x 8192. On a wrapping map (16896, 8704)
    // folds to (512, 512) in the loaded cell 0, 0, while (15000, 7000) lies in cell 14, 6, which
    // is not loaded.
    const struct {
        int x, y;
        bool wraps;
        bool expected;
    } cases[] = {
        {512, 512, false, true},
        {1100, 100, false, true},
        {15000, 7000, false, false},
        {-100, 512, false, false},
        {512 + 16384, 512 + 8192, false, false}, // outside the grid
        {512 + 16384, 512 + 8192, true, true},   // folded onto the loaded corner
        {15000, 7000, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << (c.wraps ? " wrapping" : ""));
        // The map was given the address of mode, so mode is switched together with the wrap flag.
        mode = c.wraps ? 1 : 0;
        map->flags = c.wraps ? GameMap::FlagWraps : 0;
        EXPECT_EQ(isFastAreaCell(c.x, c.y), c.expected);
    }
    fastArea = nullptr;
    EXPECT_FALSE(isFastAreaCell(512, 512));
}

TEST_F(ItemMotionWorldTest, TeleportCreatureMovesTheControllerWithTheChosenHeading)
{
    Item* npc = map->itemStore()->createItem(7, 7, 600, 600, 0, 0) ? map->itemStore()->placeItem(600, 600, 0, nullptr)
                                                                    : nullptr;
    ASSERT_NE(npc, nullptr);
    EXPECT_FALSE(teleportCreature(npc, Vector3(1, 2, 3), false, 0.5f)); // no controller

    // Kept out of the process table: a registered process lives until the scheduler deletes it.
    setProcessRegistrationEnabled(false);
    RecordingController controller;
    setProcessRegistrationEnabled(true);
    // Differs from the 0.5 passed in below: with false the caller's heading is used, with true the
    // controller's own yaw.
    controller.setYaw(1.25f);
    installed = &controller;
    QOMovementCon::setControllerLookup(&lookup);
    EXPECT_TRUE(teleportCreature(npc, Vector3(700, 800, 10), false, 0.5f));
    EXPECT_EQ(controller.to, Vector3(700, 800, 10));
    EXPECT_FLOAT_EQ(controller.heading, 0.5f);
    controller.accept = false;
    EXPECT_FALSE(teleportCreature(npc, Vector3(900, 800, 10), true, 0.5f));
    EXPECT_FLOAT_EQ(controller.heading, 1.25f);
    // The calls without a controller and without an item never reached it.
    EXPECT_EQ(controller.calls, 2);
    EXPECT_FALSE(teleportCreature(nullptr, Vector3(), false, 0.0f));
}

} // namespace
