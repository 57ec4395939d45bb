/*
 * Checks collision sweeps and segment queries against small hand-built scenes, so that each
 * expected fraction can be worked out from a few coordinates. A query returns how far along its
 * path it got, with 1 for an unhindered path, writes the stop point through a reference and leaves
 * what it met in the object's hit fields, which the tests read straight afterwards. Scene objects
 * come from the fixture's scene and usually get their item through bind before anything is swept.
 * The last tests leave the world out and check the vector helpers alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionPair.h"
#include "motion/collision/SegmentMath.h"
#include "motion/collision/SweepFlags.h"
#include "motion/collision/TraceMovement.h"
#include "scene/ElementInstance.h"
#include "scene/MeshBuffer.h"
#include "tests/motion/collision/CollisionFixture.h"

namespace collisiontest {
namespace {

class SweepTest : public CollisionFixture {
protected:
    // Tests unpack this with structured bindings, so the order of the fields matters: swapping two
    // would compile and silently exchange the objects.
    struct Walls {
        CollisionObject* near;
        CollisionObject* far;
        CollisionObject* mover;
    };
    // Two 10 x 200 x 100 walls at x 300 and 600 (y 400..600) and an active 4-unit box at
    // (100, 500, 20), all solid items.
    Walls wallsAndMover()
    {
        // The box starts at x 0 of its own space, so a wall's near face lies exactly at its
        // model's x: 300 and 600. Both walls share this one mesh.
        MeshBuffer* wallMesh = scene.box(Vector3(0, -100, 0), Vector3(10, 100, 100));
        CollisionObject* near = scene.add(scene.model({wallMesh}, Vector3(300, 500, 0)));
        CollisionObject* far = scene.add(scene.model({wallMesh}, Vector3(600, 500, 0)));
        bind(near, item(Plain));
        bind(far, item(Plain));
        CollisionObject* mover =
            scene.add(scene.model({scene.box(Vector3(-2, -2, 0), Vector3(2, 2, 4))}, Vector3(100, 500, 20)));
        bind(mover, item(Plain));
        mover->flags |= CollisionObject::FlagActive;
        return {near, far, mover};
    }
};


// Two triangles covering -100..100 in x and y at height 0, facing up.
std::vector<Vector3> floorCorners()
{
    // Seen from above, both triangles run clockwise, which makes the top the front side; reversing
    // the corners would turn round the one-sided case. They share the diagonal x + y = 0, the
    // inner edge that one of the cases grazes.
    return {Vector3(-100, -100, 0), Vector3(-100, 100, 0), Vector3(100, -100, 0),
            Vector3(100, -100, 0),  Vector3(-100, 100, 0), Vector3(100, 100, 0)};
}

// Reads the normal from the record of the triangle last hit, as stored in the mesh, with no model
// rotation applied. Call it only after a triangle hit: a cylinder hit leaves the index at -1. It
// looks at the root's mesh alone, so it suits single-node models.
Vector3 hitNormal(const CollisionObject& o)
{
    const std::uint8_t* t = o.hitModel->root()->mesh()->buffer()->getTriangle(o.hitTriangle);
    return Vector3(MeshBuffer::field<float>(t, MeshBuffer::TrianglePlane),
                   MeshBuffer::field<float>(t, MeshBuffer::TrianglePlane + 4),
                   MeshBuffer::field<float>(t, MeshBuffer::TrianglePlane + 8));
}

TEST_F(SweepTest, SegmentAgainstAFloorGivesTheFirstHitItsPointAndNormal)
{
    // The margin acts as the radius of a ball moved along the segment. From height 10 to -10 with
    // margin 2 it stops at height 2, so 8 / 20 = 0.4. Half a unit outside the edge with margin 1,
    // it touches when its height is sqrt(1 - 0.25) = 0.866, so (10 - 0.866) / 20 = 0.457.
    struct Case {
        const char* what;
        Vector3 from, to;
        float margin;
        std::uint32_t flags;
        // Coming to rest exactly at the margin still counts as no hit. The inner-edge case starts
        // at x -90 and meets the diagonal at x -50, 40 units on; the ball touches it sqrt(0.75) *
        // sqrt(2) earlier because the diagonal runs at 45 degrees to the path.
        float fraction; // 1: no hit
    } cases[] = {
        {"ray down", Vector3(10, 20, 10), Vector3(10, 20, -10), 0.0f, 0, 0.5f},
        {"ball down", Vector3(10, 20, 10), Vector3(10, 20, -10), 2.0f, 0, 0.4f},
        {"from below (back faces are solid)", Vector3(10, 20, -10), Vector3(10, 20, 10), 0.0f, 0, 0.5f},
        {"from below, one-sided", Vector3(10, 20, -10), Vector3(10, 20, 10), 0.0f, SweepFlags::OneSided, 1.0f},
        {"ending exactly on the surface", Vector3(10, 20, 10), Vector3(10, 20, 0), 0.0f, 0, 1.0f},
        {"ending exactly at the margin", Vector3(10, 20, 10), Vector3(10, 20, 1), 1.0f, 0, 1.0f},
        {"ending a hair past the margin", Vector3(10, 20, 10), Vector3(10, 20, 0.5f), 1.0f, 0, 9.0f / 9.5f},
        {"grazing above within the margin", Vector3(10, 50, 0.5f), Vector3(90, 50, 0.5f), 1.0f, 0, 1.0f},
        {"grazing across an inner edge", Vector3(-90, 50, 0.5f), Vector3(90, 50, 0.5f), 1.0f, 0,
         (40.0f - std::sqrt(0.75f) * std::sqrt(2.0f)) / 180.0f},
        {"starting in contact, moving away", Vector3(0, 0, 0.5f), Vector3(0, 0, 10), 1.0f, 0, 1.0f},
        {"beside the edge, within the margin", Vector3(100.5f, 0, 10), Vector3(100.5f, 0, -10), 1.0f, 0,
         (10.0f - std::sqrt(0.75f)) / 20.0f},
        {"beside the edge, beyond the margin", Vector3(101.5f, 0, 10), Vector3(101.5f, 0, -10), 1.0f, 0, 1.0f},
        {"past the corner, within the margin", Vector3(100.6f, 100.6f, 10), Vector3(100.6f, 100.6f, -10), 1.0f, 0,
         (10.0f - std::sqrt(1.0f - 0.72f)) / 20.0f},
        {"missing beside", Vector3(300, 0, 10), Vector3(300, 0, -10), 0.0f, 0, 1.0f},
    };
    // Every row gets its own floor, so hit fields left by an earlier row cannot satisfy the
    // checks.
    for (const Case& c : cases) {
        Element* model = scene.model({scene.mesh(floorCorners())}, Vector3(1000, 1000, 50));
        CollisionObject* floor = scene.add(model);
        floor->flags |= CollisionObject::FlagPhantom; // like terrain: no item, still a target
        // Equals the model's position, so the rows can be written in the floor's own coordinates
        // while the query still has to account for the model's placement.
        const Vector3 offset(1000, 1000, 50);
        Vector3 hit;
        const float t = floor->intersectSegment(hit, c.from + offset, c.to + offset, c.margin, c.flags);
        EXPECT_NEAR(t, c.fraction, 1e-4f) << c.what;
        // The hit fields are read only when a hit was both expected and found; a wrong miss is
        // already reported above, and hitNormal would then follow a null model.
        if (c.fraction < 1.0f && t < 1.0f) {
            // The reported point is the ball's centre at the stop, not the spot touched on the
            // surface: for "ball down" it is (10, 20, 2) plus the offset.
            const Vector3 expected = c.from + (c.to - c.from) * c.fraction + offset;
            EXPECT_NEAR((hit - expected).length(), 0.0f, 1e-3f) << c.what;
            EXPECT_EQ(floor->hitModel, model) << c.what;
            EXPECT_EQ(floor->hitMesh, model->root()->mesh()->buffer()) << c.what;
            // The normal belongs to the triangle whichever side or edge was met, so only its size
            // along z is compared.
            EXPECT_NEAR(std::fabs(hitNormal(*floor).z), 1.0f, 1e-5f) << c.what;
        }
        scene.world.removeObject(floor, false);
    }
}

TEST_F(SweepTest, TwoSidedTrianglesCountFromBehindEvenOneSided)
{
    MeshBuffer* mesh = scene.mesh(floorCorners());
    // Both triangles need the bit, since the ray through (0, 0) runs into the diagonal they share
    // and either may answer.
    for (int t = 0; t < mesh->triangleCount(); ++t) {
        std::uint8_t* record = mesh->getTriangle(t);
        // Adds the bit to those already set. Without it, the same upward ray with OneSided passes
        // through, as the floor cases show.
        MeshBuffer::setField<std::uint32_t>(record, MeshBuffer::TriangleFlags,
                                            MeshBuffer::field<std::uint32_t>(record, MeshBuffer::TriangleFlags) | 0x400);
    }
    CollisionObject* floor = scene.add(scene.model({mesh}, Vector3()));
    floor->flags |= CollisionObject::FlagPhantom;
    Vector3 hit;
    EXPECT_FLOAT_EQ(floor->intersectSegment(hit, Vector3(0, 0, -10), Vector3(0, 0, 10), 0.0f, SweepFlags::OneSided), 0.5f);
}

TEST_F(SweepTest, DegenerateTrianglesAndRotatedMeshes)
{
    // A triangle of zero area is never hit by a ray.
    CollisionObject* sliver =
        scene.add(scene.model({scene.mesh({Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(20, 0, 0)})}, Vector3()));
    sliver->flags |= CollisionObject::FlagPhantom;
    Vector3 hit;
    // The ray crosses the line of the three corners at (5, 0, 0), so the miss comes from the
    // missing area and not from passing beside it.
    EXPECT_EQ(sliver->intersectSegment(hit, Vector3(5, -5, 0), Vector3(5, 5, 0), 0.0f, 0), 1.0f);

    // A floor stood upright (turned a quarter about x) at x 500 faces along y; a ray along +y hits
    // it at the model's y.
    Element* wall = scene.model({scene.mesh(floorCorners())}, Vector3(500, 300, 0));
    // The turn carries the mesh's y extent into z, so the wall covers x 400..600 and z -100..100
    // at y 300. The ray at x 520, z 30 lies inside that and meets it halfway from y 200 to 400.
    wall->setOrientation(Quaternion::fromAxisAngle(Vector3(1, 0, 0), 1.5707964f));
    CollisionObject* upright = scene.add(wall);
    upright->flags |= CollisionObject::FlagPhantom;
    EXPECT_NEAR(upright->intersectSegment(hit, Vector3(520, 200, 30), Vector3(520, 400, 30), 0.0f, 0), 0.5f, 1e-5f);
    EXPECT_NEAR(hit.y, 300.0f, 1e-3f);
}

TEST_F(SweepTest, CharacterCylindersAreCappedAndMeshesReplaceThemOnRequest)
{
    Element* body = scene.character(20.0f, 60.0f, Vector3(500, 500, 0)); // top at 65
    CollisionObject* character = scene.add(body);
    body->item = item(HeavyCharacter);
    character->item = body->item;
    Vector3 hit;
    // From above onto the top: stops at top + margin.
    EXPECT_NEAR(character->intersectSegment(hit, Vector3(505, 500, 100), Vector3(505, 500, 0), 2.0f, 0),
                (100.0f - 67.0f) / 100.0f, 1e-5f);
    // From the side: stops at the radius + margin.
    EXPECT_NEAR(character->intersectSegment(hit, Vector3(400, 500, 30), Vector3(500, 500, 30), 2.0f, 0),
                (100.0f - 22.0f) / 100.0f, 1e-5f);
    // A cylinder has no triangles, so such a hit is marked by index -1 and a null mesh; code that
    // looks up the triangle must check for this.
    EXPECT_EQ(character->hitTriangle, -1);
    EXPECT_EQ(character->hitMesh, nullptr);
    // By its mesh (a 40-unit box 0..60 high): the side face at x 480.
    EXPECT_NEAR(character->intersectSegment(hit, Vector3(400, 500, 30), Vector3(500, 500, 30), 0.0f,
                                            SweepFlags::CharacterMeshes),
                0.8f, 1e-5f);
    // The cylinder's side is also at x 480, so the fraction alone could not show that the mesh was
    // used; the triangle and mesh do.
    EXPECT_GE(character->hitTriangle, 0);
    ASSERT_NE(character->hitMesh, nullptr);
    EXPECT_LT(character->hitTriangle, character->hitMesh->triangleCount());
    // Characters are skipped with flag 0x2.
    EXPECT_EQ(character->intersectSegment(hit, Vector3(400, 500, 30), Vector3(500, 500, 30), 2.0f,
                                          SweepFlags::SkipCreatures),
              1.0f);
}

TEST_F(SweepTest, SweepStopsAtTheNearestTargetAndAtTheMapEdge)
{
    scene.world.map = maps[FirstMap].get(); // 16 tiles: 2048 units
    const auto [near, far, mover] = wallsAndMover();

    Vector3 stop;
    // The stop is the wall face at 300 less the margin of 1; the mover's own half width of 2 does
    // not enter into it. That gives (299 - 100) / 800.
    const float t = mover->sweep(stop, Vector3(100, 500, 20), Vector3(900, 500, 20), 1.0f, SweepFlags::RecordContact);
    EXPECT_NEAR(t, 199.0f / 800.0f, 1e-4f);
    EXPECT_NEAR(stop.x, 299.0f, 1e-3f);
    // The mesh is common to both walls, so it is the model that tells the near one from the far
    // one.
    EXPECT_EQ(mover->hitModel, near->model);
    // The triangle met, in the mesh it indexes (whose texture gives the surface touched).
    EXPECT_EQ(mover->hitMesh, near->mesh());
    EXPECT_GE(mover->hitTriangle, 0);
    EXPECT_TRUE(mover->hasContact(near->item));
    // Going the other way nothing is in the path but the map's west edge.
    EXPECT_NEAR(mover->sweep(stop, Vector3(100, 500, 20), Vector3(-100, 500, 20), 1.0f, 0), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(stop.x, 0.0f);
    EXPECT_EQ(mover->sweep(stop, Vector3(100, 500, 20), Vector3(-100, 500, 20), 1.0f, SweepFlags::NoMapClamp), 1.0f);
    EXPECT_FLOAT_EQ(stop.x, -100.0f);
    // Beyond the far edge, across the north one first.
    EXPECT_NEAR(mover->sweep(stop, Vector3(1948, 1948, 20), Vector3(2148, 2148, 20), 1.0f, 0), 0.5f, 1e-5f);
    // A non-solid item sweeps freely but stays on the map.
    mover->item->setFlags(mover->item->flags() & ~Item::flagSolid);
    // The item is handed over again after its flag changes, before the sweeps that depend on it.
    mover->setItem(mover->item);
    // The fraction stays 1 although the stop is held at x 0 instead of -100. For a non-solid item
    // the end position must therefore be taken from the stop point, not computed from the
    // fraction.
    EXPECT_EQ(mover->sweep(stop, Vector3(100, 500, 20), Vector3(-100, 500, 20), 1.0f, 0), 1.0f);
    EXPECT_FLOAT_EQ(stop.x, 0.0f);
    // This is the path that ended at 299 while the item was solid.
    EXPECT_EQ(mover->sweep(stop, Vector3(100, 500, 20), Vector3(900, 500, 20), 1.0f, 0), 1.0f);
    // Non-finite ends are refused without moving.
    EXPECT_EQ(mover->sweep(stop, Vector3(100, 500, 20), Vector3(NAN, 500, 20), 1.0f, 0), 0.0f);
    EXPECT_FLOAT_EQ(stop.x, 100.0f);
}

TEST_F(SweepTest, AWallBesideThePathIsMetWithinTheMarginOnly)
{
    // The mover (a 4-unit box at 100, 500) sweeps east or west past a wall whose long side lies
    // gap units north of the path; the margin is 5.
    struct Case {
        const char* name;
        float wallX;
        float toX;
        // The wall mesh starts at y 0, so its long side lies at y 500 + gap: 3 is inside the
        // margin of 5, and 8 is outside it.
        float gap;
        bool met;
    };
    const Case cases[] = {
        {"east, within the margin", 300, 900, 3, true},
        {"east, beyond the margin", 300, 900, 8, false},
        {"west, within the margin", -300, -600, 3, true},
        {"west, beyond the margin", -300, -600, 8, false},
    };
    MeshBuffer* wallMesh = scene.box(Vector3(0, 0, 0), Vector3(10, 200, 100));
    CollisionObject* mover =
        scene.add(scene.model({scene.box(Vector3(-2, -2, 0), Vector3(2, 2, 4))}, Vector3(100, 500, 20)));
    bind(mover, item(Plain));
    mover->flags |= CollisionObject::FlagActive;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionObject* wall = scene.add(scene.model({wallMesh}, Vector3(c.wallX, 500 + c.gap, 0)));
        bind(wall, item(Plain));
        Vector3 stop;
        // The west rows run to x -600, past the map's west edge at 0, so the clamp is switched off
        // to let them reach the wall at -300.
        const float t = mover->sweep(stop, Vector3(100, 500, 20), Vector3(c.toX, 500, 20), 5.0f, SweepFlags::NoMapClamp);
        EXPECT_EQ(t < 1.0f, c.met);
        // A miss must leave no model behind, even though the row before it met a wall with the
        // same mover.
        EXPECT_EQ(mover->hitModel, c.met ? wall->model : nullptr);
        // Otherwise the wall at gap 3 would still stand there in the next row and be met in place
        // of the one at gap 8.
        scene.world.removeObject(wall, false);
    }
}

TEST_F(SweepTest, DroppingStraightDownAndFindingObjectsNearby)
{
    const auto [near, far, mover] = wallsAndMover();

    // About 195 units of x gap to the near wall, about 495 to the far one; z overlaps.
    EXPECT_TRUE(mover->objectsWithin(150.0f).empty());
    EXPECT_EQ(mover->objectsWithin(250.0f), std::vector<CollisionObject*>{near});
    // Only the count is checked, so the order of the two walls is left open.
    EXPECT_EQ(mover->objectsWithin(600.0f).size(), 2u);

    // Places the mover above the near wall, which spans x 300..310. Moving the model is not
    // enough: updatePosition has to follow before the object is swept from the new place.
    mover->model->setPosition(305, 500, 300);
    mover->updatePosition();
    // Goes in as the height to drop to and comes out as the height reached. From 300 towards 0 the
    // wall's top at 100 stops the drop after 200 / 300.
    float height = 0.0f;
    EXPECT_NEAR(mover->sweepDownTo(height), 2.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(height, 100.0f, 1e-3f);
    // A target above the wall's top is reached in full, and the value is left as it was.
    height = 150.0f;
    EXPECT_EQ(mover->sweepDownTo(height), 1.0f);
    EXPECT_FLOAT_EQ(height, 150.0f);
}

TEST_F(SweepTest, TracesAndSegmentQueriesFindSolidObjectsOnly)
{
    MeshBuffer* wallMesh = scene.box(Vector3(0, -100, 0), Vector3(10, 100, 100));
    CollisionObject* wall = scene.add(scene.model({wallMesh}, Vector3(300, 500, 0)));
    bind(wall, item(Plain));
    CollisionObject* ghost = scene.add(scene.model({wallMesh}, Vector3(200, 500, 0)));
    bind(ghost, item(Plain));
    ghost->item->setFlags(ghost->item->flags() & ~Item::flagSolid);
    Element* body = scene.character(20.0f, 60.0f, Vector3(250, 500, 0));
    CollisionObject* character = scene.add(body);
    bind(character, item(HeavyCharacter));
    // This box covers the start and most of the path, yet it neither stops the trace at z 80 nor
    // appears in the lists below.
    scene.world.addBox(item(Plain), Vector3(100, 400, 0), Vector3(400, 600, 100));

    // Traces stop at non-solid items too.
    const Vector3 stop = traceMovement(scene.world, Vector3(100, 500, 80), Vector3(500, 500, 80), 0.0f, 0);
    EXPECT_NEAR(stop.x, 200.0f, 1e-3f);

    const Vector3 from(100, 500, 30);
    const Vector3 to(500, 500, 30);
    // The third argument asks for all objects instead of one, and the fourth leaves characters
    // out. As the wall at 300 comes before the character at 250, the front of the list is not the
    // nearest object.
    auto all = scene.world.findObjectsOnSegment(from, to, true, false);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], wall); // the last found first
    EXPECT_EQ(all[1], character);
    auto first = scene.world.findObjectsOnSegment(from, to, false, false);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], character);
    EXPECT_EQ(scene.world.findObjectsOnSegment(from, to, true, true), std::vector<CollisionObject*>{wall});
}

TEST(SegmentMath, SlidingAlongPlanesRemovesOnlyThePartIntoEach)
{
    const Vector3 up(0, 0, 1);
    const Vector3 west(-1, 0, 0);
    // For each plane, the part of the vector pointing against its normal is taken out. With (3, 4,
    // -5), up removes the -5 and west then removes the 3, leaving (0, 4, 0); a vector already
    // leaving the plane is kept whole.
    struct Case {
        Vector3 v;
        std::vector<Vector3> planes;
        Vector3 expected;
    } cases[] = {
        {Vector3(3, 4, -5), {up}, Vector3(3, 4, 0)},
        {Vector3(3, 4, 5), {up}, Vector3(3, 4, 5)},
        {Vector3(3, 4, -5), {up, west}, Vector3(0, 4, 0)},
        {Vector3(3, 4, -5), {}, Vector3(3, 4, -5)},
    };
    for (const Case& c : cases) {
        const Vector3 slid = slideAlongPlanes(c.v, c.planes);
        EXPECT_NEAR((slid - c.expected).length(), 0.0f, 1e-6f) << c.planes.size();
    }
}

TEST(SegmentMath, ClosestPointsBetweenSegments)
{
    Vector3 c, d;
    // True does not mean that the segments touch, as these pass one unit apart; it means that the
    // closest points were found without clamping to an end.
    EXPECT_TRUE(closestPointsBetweenSegments(Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 1), Vector3(0, 1, 1), c,
                                             d, true));
    EXPECT_EQ(c, Vector3(0, 0, 0));
    EXPECT_EQ(d, Vector3(0, 0, 1));
    // Beyond an end: clamped to the nearest end points.
    EXPECT_FALSE(closestPointsBetweenSegments(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(3, -1, 0), Vector3(3, 1, 0), c,
                                              d, true));
    // Both points are still written when the answer is false. Only the first segment had to be
    // clamped here; the other point lies inside its segment.
    EXPECT_EQ(c, Vector3(1, 0, 0));
    EXPECT_EQ(d, Vector3(3, 0, 0));
    // Parallel and overlapping: the middle of the overlap.
    EXPECT_TRUE(closestPointsBetweenSegments(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(2, 1, 0), Vector3(6, 1, 0), c,
                                             d, true));
    // The segments share x 2..4, so both points sit at x 3, each on its own segment.
    EXPECT_EQ(c, Vector3(3, 0, 0));
    EXPECT_EQ(d, Vector3(3, 1, 0));
    // Parallel segments with no common stretch, 0..1 against 5..6, give false; the points are not
    // checked for this case.
    EXPECT_FALSE(closestPointsBetweenSegments(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(5, 1, 0), Vector3(6, 1, 0), c,
                                              d, true));
}

} // namespace
} // namespace collisiontest
