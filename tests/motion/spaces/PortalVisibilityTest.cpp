// What the camera sees of enclosed spaces: models seen through portal views, checked against a
// direct segment-through-rectangle test, and the whole-space rules (links, pending portals,
// overlapping spaces, portal items).

#include "motion/spaces/EnclosedSpaceSystem.h"
#include "tests/motion/collision/CollisionScene.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"
#include "tools/SpaceWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace portalvisibilitytest {

constexpr int Map = 4;
constexpr int Hall = 3;
constexpr int Room = 5;

// An axis-aligned doorway in the plane x = wall, y lo..hi, z 0..50.
struct Doorway {
    float wall, lo, hi;

    std::array<Vector3, 4> corners() const
    {
        return {Vector3(wall, lo, 0), Vector3(wall, hi, 0), Vector3(wall, hi, 50), Vector3(wall, lo, 50)};
    }
    // +1: the segment from a to b crosses the opening; -1 it passes the wall outside it; 0 within
    // a test model's size of an edge, or it does not cross the wall.
    int crossing(const Vector3& a, const Vector3& b) const
    {
        if ((a.x - wall) * (b.x - wall) >= 0.0f)
            return 0;
        const float t = (wall - a.x) / (b.x - a.x);
        const Vector3 p = a + (b - a) * t;
        const float margin = std::min({p.y - lo, hi - p.y, p.z, 50.0f - p.z});
        return margin > 2.0f ? 1 : margin < -2.0f ? -1 : 0;
    }
};

// A closed hall (x 0..100) with a doorway to the outside in its west wall and one to the room
// (x 100..200) in the east wall; a lone shed (space 7) elsewhere on the map.
class PortalVisibilityTest : public ::testing::Test {
protected:
    const Doorway outer{0, 20, 40};
    const Doorway inner{100, 60, 80};

    void SetUp() override
    {
        EnclosedSpace hall = boxSpace(Map, Vector3(0, 0, 0), Vector3(100, 100, 100));
        hall.flags = EnclosedSpace::flagClosed;
        addPortal(hall, 0, outer.corners(), -1);
        addPortal(hall, 1, inner.corners(), Room);
        EnclosedSpace room = boxSpace(Map, Vector3(100, 0, 0), Vector3(200, 100, 100));
        addPortal(room, 0, inner.corners(), Hall);
        EnclosedSpace shed = boxSpace(Map, Vector3(1000, 1000, 0), Vector3(1100, 1100, 100));
        entries.push_back({Hall, hall});
        entries.push_back({Room, room});
        entries.push_back({7, shed});
        load();
    }

    void load()
    {
        testsupport::ArchiveWriter archive(EnclosedSpaceSystem::spaceSlots);
        for (auto& [index, space] : entries)
            archive.entry(index, spaceEntryString(space));
        ASSERT_TRUE(archive.writeTo(folder.file("spaces.flx")));
        spaces.reset();
        spaces = std::make_unique<EnclosedSpaceSystem>(folder.file("spaces.flx"), folder.file("treedat.flx"), false,
                                                       &mode);
        spaces->buildTreeForMap(Map);
        spaces->setRanges(1000.0f, 100000.0f);
    }

    // A point-sized model at p filed under space.
    Element& model(const Vector3& p, int space, bool straddles = false)
    {
        Element& element = *scene.model({scene.box(Vector3(), Vector3(1, 1, 1))}, p);
        element.spaceIndex = space;
        if (straddles)
            element.flags |= Element::FlagStraddle;
        return element;
    }

    bool visible(const Vector3& p, int space) { return spaces->isModelVisible(model(p, space)); }

    void look(const Vector3& eye, const Vector3& direction = Vector3(1, 0, 0))
    {
        spaces->updateForCamera(this, eye, direction);
    }

    SpaceVisibility& visibility(int index) { return spaces->space(index)->visibility; }

    // Random points in the box lo..hi compared with the doorway's crossing test from eye.
    void checkAgainstDoorway(const Vector3& eye, const Doorway& door, int space, const Vector3& lo, const Vector3& hi)
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        int seen = 0, hidden = 0;
        for (int i = 0; i < 300; ++i) {
            const Vector3 p(lo.x + (hi.x - lo.x) * unit(random), lo.y + (hi.y - lo.y) * unit(random),
                            lo.z + (hi.z - lo.z) * unit(random));
            const int expected = door.crossing(eye, p);
            if (expected == 0)
                continue;
            const bool answer = visible(p, space);
            EXPECT_EQ(answer, expected > 0) << "point " << p.x << " " << p.y << " " << p.z;
            ++(answer ? seen : hidden);
        }
        EXPECT_GT(seen, 5);
        EXPECT_GT(hidden, 5);
    }

    int mode = 1;
    testsupport::TempDir folder;
    std::vector<std::pair<int, EnclosedSpace>> entries;
    collisiontest::CollisionScene scene;
    std::unique_ptr<EnclosedSpaceSystem> spaces;
};

TEST_F(PortalVisibilityTest, FromOutsideEachRoomIsSeenOnlyThroughItsOwnDoorway)
{
    const Vector3 eye(-60, 35, 30);
    look(eye);
    EXPECT_EQ(spaces->cameraSpace(), -1);
    EXPECT_EQ(visibility(Hall).flags, SpaceVisibility::flagSeen);
    EXPECT_EQ(visibility(Room).flags, SpaceVisibility::flagSeen);
    EXPECT_EQ(visibility(7).flags, 0u);
    checkAgainstDoorway(eye, outer, Hall, Vector3(1, 1, 1), Vector3(99, 99, 99));
    checkAgainstDoorway(eye, inner, Room, Vector3(101, 1, 1), Vector3(199, 99, 99));
    EXPECT_FALSE(visible(Vector3(1050, 1050, 50), 7));
    EXPECT_TRUE(visible(Vector3(-500, 500, 0), -1)) << "outside every space, camera in none";

    // Beyond the maximum portal range the outer doorway stays shut; a portal of its own range
    // reaches further.
    look(Vector3(-1200, 35, 30));
    EXPECT_EQ(visibility(Hall).flags, 0u);
    EXPECT_FALSE(visible(Vector3(50, 30, 20), Hall));
    entries[0].second.planes[0].portals[0].range = 2000.0f;
    load();
    look(Vector3(-1200, 35, 30));
    EXPECT_TRUE(visible(Vector3(50, 30, 20), Hall));

    // Culling off: everything; turning it on again brings the portal tests with it.
    spaces->togglePortalTests();
    EXPECT_FALSE(visible(Vector3(1050, 1050, 50), 7));
    spaces->toggleSpaceCulling();
    EXPECT_TRUE(visible(Vector3(1050, 1050, 50), 7));
    spaces->toggleSpaceCulling();
    EXPECT_EQ(spaces->flags() & 0x09u, 0x09u);
}

TEST_F(PortalVisibilityTest, InsideAClosedHallTheOutsideShowsThroughOpenDoorwaysOnly)
{
    const Vector3 eye(60, 50, 30);
    look(eye, Vector3(-1, 0, 0));
    EXPECT_EQ(spaces->cameraSpace(), Hall);
    EXPECT_EQ(spaces->flags() & 0x12u, 0x12u);
    EXPECT_TRUE(visible(Vector3(10, 90, 90), Hall)) << "the camera's own space is fully visible";
    checkAgainstDoorway(eye, outer, -1, Vector3(-300, -200, 0), Vector3(-1, 300, 50));
    checkAgainstDoorway(eye, inner, Room, Vector3(101, 1, 1), Vector3(199, 99, 99));
    // A model straddling the hall wall counts as the hall's; one straddling the room's as outside.
    EXPECT_TRUE(spaces->isModelVisible(model(Vector3(10, 10, 10), Hall, true)));

    // A door standing in the outer doorway hides the whole outside; the mark outlives a rebuild
    // of the views for another view object.
    spaces->space(Hall)->planes[0].portals[0].flags |= SpacePortal::flagItemStands;
    look(eye, Vector3(-1, 0, 0));
    EXPECT_FALSE(visible(Vector3(-100, 30, 20), -1));
    int other = 0;
    spaces->updateForCamera(&other, eye, Vector3(-1, 0, 0));
    EXPECT_NE(spaces->space(Hall)->planes[0].portals[0].flags & SpacePortal::flagItemStands, 0u);
    EXPECT_FALSE(visible(Vector3(-100, 30, 20), -1));
    EXPECT_TRUE(visible(Vector3(150, 90, 20), Room));
}

TEST_F(PortalVisibilityTest, LinksOverlapsAndPendingPortals)
{
    // Space 2 holds the eye, as does space 6 over it (the higher index wins). Space 3 (the hall)
    // has a portal to space 9 far away, which waits until space 9 is seen.
    entries.clear();
    entries.push_back({2, boxSpace(Map, Vector3(0, 0, 0), Vector3(100, 100, 100))});
    entries.push_back({6, boxSpace(Map, Vector3(50, 0, 0), Vector3(150, 100, 100))});
    EnclosedSpace hall = boxSpace(Map, Vector3(300, 0, 0), Vector3(400, 100, 100));
    addPortal(hall, 0, Doorway{300, 20, 80}.corners(), 9);
    entries.push_back({3, hall});
    EnclosedSpace far = boxSpace(Map, Vector3(3000, 0, 0), Vector3(3100, 100, 100));
    entries.push_back({9, far});
    entries.push_back({11, boxSpace(Map, Vector3(5000, 0, 0), Vector3(5100, 100, 100))});
    load();
    look(Vector3(70, 50, 30));
    EXPECT_EQ(spaces->cameraSpace(), 6);
    EXPECT_EQ(visibility(3).flags, 0u) << "waiting on space 9, which nobody sees";
    EXPECT_FALSE(visible(Vector3(350, 50, 30), 3));
    EXPECT_FALSE(visible(Vector3(5050, 50, 30), 11));

    // Space 9 seen through a far-reaching portal of its own, later in the frame: the hall's
    // portal waiting on it opens. Space 11, linked to space 2, is fully visible.
    addPortal(entries[3].second, 0, Doorway{3000, 20, 80}.corners(), -1, 5000.0f);
    entries[4].second.linkedSpace = 2;
    load();
    look(Vector3(70, 50, 30));
    EXPECT_EQ(visibility(9).flags, SpaceVisibility::flagSeen);
    EXPECT_EQ(visibility(3).flags, SpaceVisibility::flagSeen) << "its pending portal opened";
    EXPECT_TRUE(visible(Vector3(350, 50, 30), 3));
    EXPECT_FALSE(visible(Vector3(350, 95, 95), 3)) << "outside the doorway's view";
    EXPECT_EQ(visibility(11).flags & 0x03u, 0x03u);
    EXPECT_TRUE(visible(Vector3(5050, 50, 30), 11));

    // Outside game modes 1 and 3 nothing is computed and the camera is in no space.
    mode = 2;
    look(Vector3(70, 50, 30));
    EXPECT_EQ(spaces->cameraSpace(), -1);
}

} // namespace portalvisibilitytest
