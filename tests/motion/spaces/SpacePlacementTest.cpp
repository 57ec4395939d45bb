// Item models placed into enclosed spaces, and portal items linked to the portals they stand in.

#include "core/FlexFile.h"
#include "motion/spaces/EnclosedSpaceSystem.h"
#include "platform/win/FileIo.h"
#include "scene/Mesh.h"
#include "tests/motion/collision/CollisionScene.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/world/FastAreaWorld.h"
#include "tools/SpaceWriter.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/ItemSearch.h"
#include "world/MapItemStore.h"
#include "scene/WorldView.h"
#include "world/EnclosedSpaceLink.h"
#include "world/fastarea/FastArea.h"
#include "world/Type.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two rooms of map 7 joined by a doorway in their shared wall x = 100 (y 40..60, z 0..50): the
// hall (space 3, x 0..100, its wall plane 1) and the next room (space 5, x 100..200, plane 0).
class SpacePlacementTest : public ::testing::Test, protected FastAreaWorld {
protected:
    // A second name for one of the fixture's plain types. SetUp gives that type the space-linking
    // flag, so items of it act as portal items, while PlainA stays an ordinary type.
    static constexpr std::uint16_t Door = PlainB;

    // Builds the world, then the space archive, then the system that reads it. The archive has to
    // be on disk before the constructor runs, because the spaces are loaded from it.
    void SetUp() override
    {
        buildWorld({FirstMap}, 16);
        // A fatal assertion inside buildWorld returns only from buildWorld itself, so SetUp stops
        // here before it uses maps[FirstMap].
        ASSERT_FALSE(HasFatalFailure());
        ItemHandleTable::init();
        currentItemStore = maps[FirstMap]->itemStore();
        Type::get(Door)->flags |= Type::flagLinksSpaces;
        // The corners run round the rectangle in order. Both rooms get the same four, so a model
        // standing in the opening meets a portal of each room.
        const std::array<Vector3, 4> doorway = {Vector3(100, 40, 0), Vector3(100, 60, 0), Vector3(100, 60, 50),
                                                Vector3(100, 40, 50)};
        EnclosedSpace hall = boxSpace(FirstMap, Vector3(0, 0, 0), Vector3(100, 100, 100));
        EnclosedSpace room = boxSpace(FirstMap, Vector3(100, 0, 0), Vector3(200, 100, 100));
        // The portals lead to each other: plane 1 of the hall is its x = 100 side and leads to
        // space 5, and plane 0 of the room is the same wall and leads back to space 3.
        addPortal(hall, 1, doorway, 5);
        addPortal(room, 0, doorway, 3);
        ASSERT_TRUE(testsupport::ArchiveWriter(EnclosedSpaceSystem::spaceSlots)
                        .entry(3, spaceEntryString(hall))
                        .entry(5, spaceEntryString(room))
                        .writeTo(folder.file("spaces.flx")));
        // The system gets the address of mode rather than its value, so a test can change the game
        // mode later without building a new system.
        spaces = std::make_unique<EnclosedSpaceSystem>(folder.file("spaces.flx"), folder.file("treedat.flx"), false,
                                                       &mode);
        spaces->buildTreeForMap(FirstMap);
    }

    void TearDown() override
    {
        // The system goes before the item store and the world it works with. The type flag is
        // cleared because the type entry is reached through a static lookup and would carry the
        // flag into later tests.
        spaces.reset();
        currentItemStore = nullptr;
        Type::get(Door)->flags &= static_cast<std::uint8_t>(~Type::flagLinksSpaces);
        tearDownWorld();
    }

    // Creates an item and places it at (50, 50, 0), or returns null if either step fails, so
    // callers assert on the result. That position does not steer placement: the tests expect a
    // model at x = 300 to be outside both rooms with this same item.
    Item* item(std::uint16_t type)
    {
        MapItemStore& store = *maps[FirstMap]->itemStore();
        return store.createItem(type, 7, 50, 50, 0, 0) ? store.placeItem(50, 50, 0, nullptr) : nullptr;
    }

    // A model of the box lo..hi (world units).
    Element& model(const Vector3& lo, const Vector3& hi)
    {
        // The box starts at the local origin and the model's position supplies lo. For lo (80, 40,
        // 0) and hi (110, 60, 20) that is a 30 x 20 x 20 box moved to (80, 40, 0).
        return *scene.model({scene.box(Vector3(), hi - lo)}, lo);
    }

    collisiontest::CollisionScene scene;
    std::unique_ptr<EnclosedSpaceSystem> spaces;
};

// The centre of the box picks the space, and any part beyond that space sets the straddle flag. A
// box over x 80..110 has its centre at 95, so it belongs to the hall but straddles; one over
// 95..125 has its centre at 110 and belongs to the room. Ending exactly on the wall at x = 100 is
// not straddling, and a model in no space gets -1 with the flag set.
TEST_F(SpacePlacementTest, ModelsTakeTheSpaceOfTheirCentre)
{
    Item* plain = item(PlainA);
    ASSERT_NE(plain, nullptr);
    const struct {
        const char* what;
        Vector3 lo, hi;
        int space;
        bool straddles;
    } cases[] = {
        {"inside the hall", Vector3(40, 40, 0), Vector3(60, 60, 20), 3, false},
        {"touching the hall's floor and wall", Vector3(80, 40, 0), Vector3(100, 60, 20), 3, false},
        {"through the wall, centre in the hall", Vector3(80, 40, 0), Vector3(110, 60, 20), 3, true},
        {"centre in the next room", Vector3(95, 40, 0), Vector3(125, 60, 20), 5, true},
        {"outside both", Vector3(300, 40, 0), Vector3(320, 60, 20), -1, true},
    };
    for (const auto& c : cases) {
        Element& element = model(c.lo, c.hi);
        spaces->placeModel(element, *plain);
        EXPECT_EQ(element.spaceIndex, c.space) << c.what;
        EXPECT_EQ((element.flags & Element::FlagStraddle) != 0, c.straddles) << c.what;
    }

    // Without a tree every space of the map is tried; outside modes 1 and 3 nothing is placed.
    Element& inside = model(Vector3(140, 40, 0), Vector3(160, 60, 20));
    spaces->loadTreeForMap(FirstMap);
    EnclosedSpaceSystem treeless(folder.file("spaces.flx"), folder.file("none.flx"), false, &mode);
    // The length 20 is passed explicitly because the literal holds zero bytes and would otherwise
    // end at the first one. Its five little-endian words are 0, a count of 2 spaces, their indices
    // 3 and 5, and a node count of 0, so loading gives a space list but no root.
    ASSERT_TRUE(testsupport::ArchiveWriter(EnclosedSpaceSystem::treeEntries)
                    .entry(FirstMap, std::string("\0\0\0\0\2\0\0\0\3\0\0\0\5\0\0\0\0\0\0\0", 20))
                    .writeTo(folder.file("none.flx")));
    treeless.loadTreeForMap(FirstMap);
    ASSERT_EQ(treeless.root(), nullptr);
    treeless.placeModel(inside, *plain);
    EXPECT_EQ(inside.spaceIndex, 5);
    // The second system also reads this mode through its pointer. Placing the same model again
    // must replace the 5 it just received with -1, not leave the old answer standing.
    mode = 0;
    treeless.placeModel(inside, *plain);
    EXPECT_EQ(inside.spaceIndex, -1);
    EXPECT_NE(inside.flags & Element::FlagStraddle, 0u);
    mode = 1;
}

// A model without a collision object (a shadow) is moved without a walk over its nodes: placed
// again, it takes the space and straddle of where it now stands, as one brought up to date first.
TEST_F(SpacePlacementTest, AMovedModelIsPlacedWhereItNowStands)
{
    Item* plain = item(PlainA);
    ASSERT_NE(plain, nullptr);
    // With a length of 30 along x, the model at 75 covers 75..105 with its centre at 90 (hall,
    // straddling), and at 95 it covers 95..125 with its centre at 110 (next room, straddling).
    const Vector3 size(30, 20, 20);
    Element& moved = model(Vector3(300, 40, 0), Vector3(300, 40, 0) + size);
    Element& refreshed = model(Vector3(300, 40, 0), Vector3(300, 40, 0) + size);
    const struct {
        const char* what;
        Vector3 at;
        int space;
        bool straddles;
    } steps[] = {
        {"outside both", Vector3(300, 40, 0), -1, true},
        {"inside the hall", Vector3(40, 40, 0), 3, false},
        {"through the wall, centre in the hall", Vector3(75, 40, 0), 3, true},
        {"outside both again", Vector3(300, 40, 0), -1, true},
        {"centre in the next room", Vector3(95, 40, 0), 5, true},
        {"inside the next room", Vector3(140, 40, 0), 5, false},
        {"back inside the hall", Vector3(40, 40, 0), 3, false},
    };
    // The same two models go through all the steps, so a space index or straddle flag left over
    // from the previous step would show up. The order makes the flag both appear and disappear.
    for (const auto& step : steps) {
        // Only the position is set here. The second model also has its transforms updated before
        // placement, and the two must agree at each step.
        moved.setPosition(step.at);
        spaces->placeModel(moved, *plain);
        refreshed.setPosition(step.at);
        refreshed.updateTransforms();
        spaces->placeModel(refreshed, *plain);
        EXPECT_EQ(moved.spaceIndex, step.space) << step.what;
        EXPECT_EQ((moved.flags & Element::FlagStraddle) != 0, step.straddles) << step.what;
        EXPECT_EQ(moved.spaceIndex, refreshed.spaceIndex) << step.what;
        EXPECT_EQ(moved.flags & Element::FlagStraddle, refreshed.flags & Element::FlagStraddle) << step.what;
    }
}

// The door covers y 42..58 and z 0..48, which lies within the opening, and x 98..102, which
// reaches both sides of the wall. It therefore matches the portal of each room.
TEST_F(SpacePlacementTest, ADoorInTheDoorwayLinksBothPortalsAndReleasesThem)
{
    Item* door = item(Door);
    ASSERT_NE(door, nullptr);
    Element& element = model(Vector3(98, 42, 0), Vector3(102, 58, 48));
    spaces->placeModel(element, *door);
    // A link packs space * 65536 + plane * 256 + portal + 1. Space 3, plane 1, portal 0 gives
    // 196865. The added 1 keeps a link to portal 0 of plane 0 in space 0 apart from 0, which means
    // no link.
    EXPECT_EQ(door->getProperty(8), 3 * 65536 + 1 * 256 + 0 + 1);
    EXPECT_EQ(door->getProperty(9), 5 * 65536 + 0 * 256 + 0 + 1);
    EXPECT_EQ(spaces->space(3)->planes[1].portals[0].flags, SpacePortal::flagItemStands);
    EXPECT_EQ(spaces->space(5)->planes[0].portals[0].flags, SpacePortal::flagItemStands);
    EXPECT_NE(element.flags & Element::FlagStraddle, 0u);
    // The door's centre lies exactly on the shared wall at x = 100, so the test asks only that it
    // gets some space, not which one.
    EXPECT_NE(element.spaceIndex, -1);

    // Placed again (moved), the same links come back rather than overlapping.
    spaces->placeModel(element, *door);
    // The portals already carry this door's marks from the first placement. They must not be taken
    // for another item's, which would set the overlap flag.
    EXPECT_EQ(door->getProperty(8), 3 * 65536 + 1 * 256 + 1);
    EXPECT_EQ(door->getProperty(9), 5 * 65536 + 1);
    EXPECT_EQ(spaces->space(3)->planes[1].portals[0].flags & SpacePortal::flagOverlap, 0u);

    // Standing there it hides the next room from the hall; released, the room shows through it.
    spaces->setRanges(1000.0f, 100000.0f);
    // The space and flag are set by hand, so the check depends on the portal alone. From the eye
    // at (60, 50, 25) the line to (150, 48, 10) crosses x = 100 at about y 49, z 18, well inside
    // the opening.
    Element& beyond = model(Vector3(150, 48, 10), Vector3(152, 50, 12));
    beyond.spaceIndex = 5;
    beyond.flags &= ~Element::FlagStraddle;
    const Vector3 eye(60, 50, 25);
    spaces->updateForCamera(this, eye, Vector3(1, 0, 0));
    EXPECT_FALSE(spaces->isModelVisible(beyond));

    spaces->releasePortalLinks(*door);
    EXPECT_EQ(door->getProperty(8), 0);
    EXPECT_EQ(door->getProperty(9), 0);
    EXPECT_EQ(spaces->space(3)->planes[1].portals[0].flags, 0u);
    EXPECT_EQ(spaces->space(5)->planes[0].portals[0].flags, 0u);
    // The view is computed again after the release, from the same eye, so the cleared marks are
    // the only difference from the check above.
    spaces->updateForCamera(this, eye, Vector3(1, 0, 0));
    EXPECT_TRUE(spaces->isModelVisible(beyond));
}

TEST_F(SpacePlacementTest, AThirdDoorwayWarnsWithTheSpaceMatchedAndReplacesTheSecondLink)
{
    // Space 6, a vestibule over the next room's doorway with its own portal on its plane 0.
    EnclosedSpace vestibule = boxSpace(FirstMap, Vector3(100, 30, 0), Vector3(120, 70, 60), 1);
    // Only the corners are filled in; the portal's other fields keep their defaults, so it names
    // no neighbour here.
    SpacePortal portal;
    const Vector3 doorway[4] = {Vector3(100, 40, 0), Vector3(100, 60, 0), Vector3(100, 60, 50), Vector3(100, 40, 50)};
    std::copy(doorway, doorway + 4, portal.corners);
    vestibule.planes[0].portals.push_back(portal);
    spaces.reset();
    testsupport::ArchiveWriter writer(EnclosedSpaceSystem::spaceSlots);
    {
        // Spaces 3 and 5 are copied as raw bytes, so they stay as SetUp wrote them. The old
        // archive is closed before writeTo replaces the file at the same path.
        FlexFile old(folder.file("spaces.flx").c_str(), win::GENERIC_READ, 0, 1);
        for (int index : {3, 5}) {
            std::string bytes(static_cast<std::size_t>(old.entrySize(index)), '\0');
            old.readEntry(index, bytes.data(), static_cast<std::int32_t>(bytes.size()), 0);
            writer.entry(index, bytes);
        }
        old.close();
    }
    ASSERT_TRUE(writer.entry(6, spaceEntryString(vestibule)).writeTo(folder.file("spaces.flx")));
    spaces = std::make_unique<EnclosedSpaceSystem>(folder.file("spaces.flx"), folder.file("treedat.flx"), false, &mode);
    spaces->buildTreeForMap(FirstMap);

    // The sink is a lambda without captures, which can still name a static local. It is cleared
    // because a static keeps its text if the test runs again in the same process.
    static std::string shown;
    shown.clear();
    EnclosedSpace::setMessageSink([](const char* text) { shown = text; });
    Item* door = item(Door);
    ASSERT_NE(door, nullptr);
    Element& element = model(Vector3(98, 42, 0), Vector3(102, 58, 48));
    // The door now matches three portals, but an item has only properties 8 and 9 for links. The
    // first stays with space 3, and the second ends as 6 * 65536 + 1 = 393217 in place of the link
    // to space 5.
    spaces->placeModel(element, *door);
    EnclosedSpace::setMessageSink(nullptr);

    EXPECT_EQ(shown, "Warning: overlapping portals in space 6, plane 0");
    EXPECT_EQ(door->getProperty(8), 3 * 65536 + 1 * 256 + 1);
    EXPECT_EQ(door->getProperty(9), 6 * 65536 + 0 * 256 + 1);
    EXPECT_EQ(spaces->space(6)->planes[0].portals[0].flags, SpacePortal::flagItemStands | SpacePortal::flagOverlap);
}

} // namespace

namespace {

// The world model asks through the installed link: the tree of the map the fast area enters,
// compact records inside a space left out of its cells, shown models placed, portal marks
// released when an item leaves the world.
TEST_F(SpacePlacementTest, TheWorldModelAsksTheInstalledSystem)
{
    // Each type gets the same bounds, 10 units wide and high. At z = 10 the item at x = 150 covers
    // 145..155, inside the room, and the one at x = 300 covers 295..305, outside both spaces.
    spaces->setTypeBounds([](int, Vector3& centre, Vector3& minimum, Vector3& maximum) {
        centre = Vector3(0, 0, 5);
        minimum = Vector3(-5, -5, 0);
        maximum = Vector3(5, 5, 10);
        return true;
    });
    // Drops the tree built in SetUp, so the root and current map checked below can only come from
    // the fast area entering the map.
    spaces->loadTreeForMap(0);
    EnclosedSpaceLink::install(spaces.get());
    MapItemStore& store = *maps[FirstMap]->itemStore();
    for (std::int32_t x : {150, 300})
        ASSERT_TRUE(store.createItem(PlainA, 7, x, 50, 10, Item::flagCompact) && store.placeItem(x, 50, 10, nullptr));
    WorldView view;
    view.setCameraMode(0);
    // The target lies between the two items, 50 units from one and 100 from the other, so distance
    // does not explain why one is left out.
    view.setCameraTarget(200.0f, 50.0f, 0.0f);
    FastArea area;
    area.update(&view, maps[FirstMap].get(), true, true);
    area.finishAllRequests();
    EXPECT_EQ(spaces->currentMap(), FirstMap);
    ASSERT_NE(spaces->root(), nullptr);
    auto itemAt = [](std::int32_t x) {
        Item* found[2] = {};
        return collectItemsOfType(found, 2, WorldPoint(x, 50, 10), 1, PlainA, ItemSearch::exactType) ? found[0]
                                                                                                      : nullptr;
    };
    // The item must still be found in the world; otherwise the missing fast area entry below would
    // prove nothing.
    ASSERT_NE(itemAt(150), nullptr);
    EXPECT_EQ(store.getFastAreaEntry(itemAt(150)), nullptr);
    EXPECT_NE(store.getFastAreaEntry(itemAt(300)), nullptr);

    Item* door = item(Door);
    ASSERT_NE(door, nullptr);
    Element& element = model(Vector3(98, 42, 0), Vector3(102, 58, 48));
    spaces->placeModel(element, *door);
    ASSERT_NE(spaces->space(3)->planes[1].portals[0].flags, 0u);
    // The test does not call releasePortalLinks here: taking the item out of the store must clear
    // both portals' marks through the installed link.
    store.unlinkItem(door);
    EXPECT_EQ(spaces->space(3)->planes[1].portals[0].flags, 0u);
    EXPECT_EQ(spaces->space(5)->planes[0].portals[0].flags, 0u);
    // The link is removed while the system still exists, before the area is emptied and before
    // TearDown destroys the system.
    EnclosedSpaceLink::install(nullptr);
    area.update(nullptr, nullptr, true, true);
}

} // namespace
