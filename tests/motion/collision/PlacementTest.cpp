#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include "motion/collision/CollisionObject.h"
#include "motion/collision/ContactPass.h"
#include "motion/collision/CollisionPair.h"
#include "motion/collision/FloorSpanList.h"
#include "motion/collision/TriangleTests.h"
#include "motion/collision/WorldTriangleCache.h"
#include "tests/motion/collision/CollisionFixture.h"
#include "world/UsecodeEventSink.h"

namespace collisiontest {
namespace {

using PlacementTest = CollisionFixture;

WorldTriangle triangle(const Vector3& a, const Vector3& b, const Vector3& c, std::uint32_t flags = 0)
{
    WorldTriangle t;
    t.k[0] = a;
    t.k[1] = b;
    t.k[2] = c;
    t.normal = (c - a).cross(b - a);
    t.normal.normalize();
    t.flags = flags;
    return t;
}

// Facing up: corners (0,0) (0,10) (10,0) at height z.
WorldTriangle flat(float z, std::uint32_t flags = 0)
{
    return triangle(Vector3(0, 0, z), Vector3(0, 10, z), Vector3(10, 0, z), flags);
}

TEST(TriangleTests, SpheresAndCylindersAgainstATriangle)
{
    const WorldTriangle t = flat(0);
    ASSERT_NEAR(t.normal.z, 1.0f, 1e-6f);
    struct SphereCase {
        Vector3 c;
        float r;
        bool touch;
    } spheres[] = {
        {Vector3(2, 2, 0.5f), 1.0f, true},  {Vector3(2, 2, 1.0f), 1.0f, false}, {Vector3(2, 2, -50), 1.0f, true},
        {Vector3(-0.5f, 2, 0.5f), 1.0f, true}, {Vector3(-1.5f, 2, 0), 1.0f, false}, {Vector3(8, 8, 0), 1.0f, false},
    };
    for (const SphereCase& c : spheres)
        EXPECT_EQ(sphereTouchesTriangle(c.c, t, c.r), c.touch) << c.c.x << "," << c.c.y << "," << c.c.z;

    struct CylinderCase {
        Vector3 base;
        float height, r;
        int touch;
    } cylinders[] = {
        {Vector3(2, 2, -1), 5.0f, 1.0f, 1},   // axis inside, the slab holds the plane
        {Vector3(2, 2, 1), 5.0f, 1.0f, 0},    // above it
        {Vector3(-0.5f, 5, -1), 5.0f, 1.0f, 1}, // an edge within the radius
        {Vector3(-2, 5, -1), 5.0f, 1.0f, 0},
        {Vector3(10.5f, 0.2f, -1), 5.0f, 1.0f, 1}, // a corner within the radius
    };
    for (const CylinderCase& c : cylinders)
        EXPECT_EQ(cylinderTouchesTriangle(c.base, t, c.height, c.r), c.touch) << c.base.x << "," << c.base.y;
    EXPECT_EQ(cylinderTouchesTriangle(Vector3(2, 2, -1), flat(0, 0x10), 5.0f, 1.0f), 2);
}

TEST(TriangleTests, CylinderTouchGivesTheContactPoint)
{
    const WorldTriangle t = flat(0);
    // A 45-degree ramp rising along x: z = x.
    const WorldTriangle ramp = triangle(Vector3(0, -50, 0), Vector3(0, 50, 0), Vector3(100, 0, 100));
    struct Case {
        const WorldTriangle* t;
        Vector3 base;
        float height, r;
        int touch;
        Vector3 point;
    } cases[] = {
        {&t, Vector3(2, 2, -1), 5.0f, 1.0f, 1, Vector3(2, 2, 0)},        // the axis pierces it
        {&t, Vector3(-0.5f, 5, -1), 5.0f, 1.0f, 1, Vector3(0, 5, 0)},    // nearest point of an edge
        {&t, Vector3(10.5f, 0.2f, -1), 5.0f, 1.0f, 1, Vector3(10, 0, 0)}, // a corner inside
        {&ramp, Vector3(40, 0, 0), 100.0f, 1.0f, 1, Vector3(40, 0, 40)},
        {&ramp, Vector3(40, 0, 50), 10.0f, 12.0f, 1, Vector3(50, 0, 50)}, // the slab's cut edge
        {&ramp, Vector3(40, 0, 50), 10.0f, 1.0f, 0, Vector3(-7, -7, -7)},
        {&t, Vector3(2, 2, 1), 5.0f, 1.0f, 0, Vector3(-7, -7, -7)},
    };
    for (const Case& c : cases) {
        Vector3 point(-7, -7, -7);
        EXPECT_EQ(cylinderTouchesTriangle(c.base, *c.t, c.height, c.r, point), c.touch)
            << c.base.x << "," << c.base.y << "," << c.base.z;
        EXPECT_NEAR((point - c.point).length(), 0.0f, 1e-3f) << point.x << "," << point.y << "," << point.z;
        EXPECT_EQ(cylinderTouchesTriangle(c.base, *c.t, c.height, c.r), c.touch);
    }
    Vector3 point;
    EXPECT_EQ(cylinderTouchesTriangle(Vector3(2, 2, -1), flat(0, 0x10), 5.0f, 1.0f, point), 2);
}

TEST(PairContactTest, CandidatesAreKeyedByMeshAndTriangleAndMustMeetTheWidenedBox)
{
    CollisionScene scene;
    // Triangles inside the box, 1 unit beyond its x side and 10 units beyond.
    const MeshBuffer* mesh = scene.mesh({Vector3(2, 2, 0), Vector3(2, 4, 0), Vector3(4, 2, 0), Vector3(11, 2, 0),
                                         Vector3(11, 4, 0), Vector3(13, 2, 0), Vector3(20, 2, 0), Vector3(20, 4, 0),
                                         Vector3(22, 2, 0)});
    const MeshBuffer* other = scene.box(Vector3(0, 0, 0), Vector3(1, 1, 1));
    PairContact contact;
    contact.reset();
    const float box[6] = {0, 0, 10, 10, 0, 10};
    std::copy(box, box + 6, contact.boxInB);
    EXPECT_TRUE(contact.triangleNearBox(*mesh, 0));
    EXPECT_TRUE(contact.triangleNearBox(*mesh, 1));
    EXPECT_FALSE(contact.triangleNearBox(*mesh, 2));

    EXPECT_TRUE(contact.addCandidate(mesh, 1, true));
    EXPECT_FALSE(contact.addCandidate(mesh, 1, false));
    EXPECT_TRUE(contact.addCandidate(other, 1, false));
    EXPECT_TRUE(contact.addCandidate(mesh, 0, false));
    ASSERT_EQ(contact.candidates.size(), 3u);
    EXPECT_TRUE(contact.candidates[0].sticky);
}

// A cube set down fresh over a field of 1152 small triangles crossed by long slivers (many runs of
// every sorted list, short and long triangles in one run) lists exactly the triangles near its box;
// stepped about, it keeps every triangle its box overlaps. Nothing is listed twice.
TEST(PairContactTest, WalksIntoALargeMeshListTheTrianglesNearTheBox)
{
    CollisionScene scene;
    std::vector<Vector3> corners;
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j) {
            const float x = 10.0f * static_cast<float>(i);
            const float y = 10.0f * static_cast<float>(j);
            corners.insert(corners.end(), {Vector3(x, y, 0), Vector3(x, y + 10, 0), Vector3(x + 10, y, 0),
                                           Vector3(x + 10, y, 0), Vector3(x, y + 10, 0), Vector3(x + 10, y + 10, 0)});
        }
    for (int i = 0; i < 8; ++i) {
        const float at = 30.0f * static_cast<float>(i) + 2.0f;
        corners.insert(corners.end(), {Vector3(0, at, 0), Vector3(240, at + 1, 0), Vector3(0, at + 2, 0),
                                       Vector3(at, 0, 0), Vector3(at + 2, 0, 0), Vector3(at + 1, 240, 0)});
    }
    CollisionObject* ground = scene.add(scene.model({scene.mesh(corners)}, Vector3(0, 0, 0)));
    const MeshBuffer& field = *ground->meshRef;
    ASSERT_EQ(field.triangleCount(), 1168);
    const Vector3 stops[] = {Vector3(120, 120, 2), Vector3(131, 126, 2), Vector3(30, 200, 2), Vector3(34, 196, 2),
                             Vector3(225, 15, 2),  Vector3(5, 5, 2),     Vector3(200, 230, 2)};
    for (const bool fresh : {true, false}) {
        CollisionObject* cube = nullptr;
        for (const Vector3& at : stops) {
            if (fresh || !cube) {
                cube = scene.add(scene.model({scene.box(Vector3(-6, -6, 0), Vector3(6, 6, 8))}, at));
            } else {
                cube->model->setPosition(at.x, at.y, at.z);
                cube->updatePosition();
            }
            const CollisionPair* pair = cube->findPair(ground);
            ASSERT_NE(pair, nullptr);
            ASSERT_EQ(pair->a, cube);
            const PairContact& contact = pair->contact;
            std::vector<int> listed;
            for (const CandidateTriangle& c : contact.candidates)
                listed.push_back(c.triangle);
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end());
            std::vector<int> near;
            std::vector<int> overlapped;
            const float* box = contact.boxInB;
            for (int t = 0; t < field.triangleCount(); ++t) {
                if (contact.triangleNearBox(field, t))
                    near.push_back(t);
                const float* b = field.triangleBounds(t);
                if (b[0] < box[2] && b[3] > box[0] && b[1] < box[3] && b[4] > box[1])
                    overlapped.push_back(t);
            }
            ASSERT_FALSE(overlapped.empty());
            if (fresh)
                EXPECT_EQ(listed, near) << "fresh at " << at.x << "," << at.y;
            else
                EXPECT_TRUE(std::includes(listed.begin(), listed.end(), overlapped.begin(), overlapped.end()))
                    << "stepped to " << at.x << "," << at.y;
        }
    }
}

TEST(TriangleTests, TrianglesCrossingCoplanarAndApart)
{
    const WorldTriangle b = flat(0);
    const WorldTriangle through = triangle(Vector3(2, 2, -2), Vector3(2, 2, 2), Vector3(4, 3, 2));
    const WorldTriangle beside = triangle(Vector3(20, 2, -2), Vector3(20, 2, 2), Vector3(24, 3, 2));
    const WorldTriangle above = triangle(Vector3(2, 2, 1), Vector3(2, 2, 3), Vector3(4, 3, 3));
    EXPECT_TRUE(triangleTouchesTriangle(through, b));
    EXPECT_FALSE(triangleTouchesTriangle(beside, b));
    EXPECT_FALSE(triangleTouchesTriangle(above, b));
    EXPECT_FALSE(triangleTouchesTriangle(flat(0), b)); // coplanar: not by this test
    EXPECT_TRUE(trianglesIntersect(triangle(Vector3(1, 1, 0), Vector3(1, 4, 0), Vector3(4, 1, 0)), b));
    EXPECT_FALSE(trianglesIntersect(triangle(Vector3(20, 1, 0), Vector3(20, 4, 0), Vector3(24, 1, 0)), b));
}

TEST(TriangleTests, ColumnSpanOfSlopesAndEdges)
{
    // A 45-degree ramp rising along x: z = x.
    const WorldTriangle ramp = triangle(Vector3(0, -50, 0), Vector3(0, 50, 0), Vector3(100, 0, 100));
    float low, high, slope;
    Vector3 up;
    ASSERT_TRUE(cylinderColumnTriangleSpan(Vector3(40, 0, 0), ramp, 10.0f, low, high, slope, up));
    EXPECT_NEAR(slope, 0.7853982f, 1e-4f);
    EXPECT_NEAR(low, 30.0f, 1e-3f);
    EXPECT_NEAR(high, 50.0f, 1e-3f);
    EXPECT_GT(up.z, 0.0f);
    // The column overlaps only the low edge: from the edge (0) up to the rim's highest point on it.
    ASSERT_TRUE(cylinderColumnTriangleSpan(Vector3(-5, 0, 0), ramp, 10.0f, low, high, slope, up));
    EXPECT_NEAR(low, 0.0f, 1e-3f);
    EXPECT_NEAR(high, 5.0f, 1e-3f);
    EXPECT_FALSE(cylinderColumnTriangleSpan(Vector3(-30, 0, 0), ramp, 10.0f, low, high, slope, up));
}

TEST(TriangleTests, AnUprightTriangleSpansTheHeightOfItsPartInsideTheColumn)
{
    // Upright in the plane y = 0: from z 0 along x to 100, and up to 250 over x = 0.
    const WorldTriangle wall = triangle(Vector3(0, 0, 0), Vector3(100, 0, 0), Vector3(0, 0, 250));
    // The same standing on a turned item: its normal's z is rounding, not quite 0.
    Matrix34 turn = Quaternion::fromAxisAngle(Vector3(0, 0, 1), 0.3f).toMatrix();
    turn.setTranslation(Vector3(5000.0f, 7000.0f, 0.0f));
    const WorldTriangle turned = triangle(turn * wall.k[0], turn * wall.k[1], turn * wall.k[2]);
    struct Case {
        float x, y;     // the column's axis in the wall's frame; radius 10
        bool meets;
        float low, high;
    } cases[] = {
        {20.0f, 5.0f, true, 0.0f, 221.65f},   // cut from x 11.34 to 28.66: the slanted edge at 11.34
        {20.0f, -9.0f, true, 0.0f, 210.90f},  // the other side, a narrower cut from x 15.64
        {-5.0f, 3.0f, true, 0.0f, 250.0f},    // over the upright edge: its top corner inside
        {20.0f, 11.0f, false, 0.0f, 0.0f},    // clear of the plane
        {115.0f, 0.0f, false, 0.0f, 0.0f},    // beyond its far corner
    };
    for (const Case& c : cases) {
        for (const WorldTriangle* t : {&wall, &turned}) {
            const Vector3 axis = t == &wall ? Vector3(c.x, c.y, 0.0f) : turn * Vector3(c.x, c.y, 0.0f);
            float low = -1.0f, high = -1.0f, slope = 0.0f;
            Vector3 up;
            const ColumnTriangle column = columnTriangle(*t);
            ASSERT_EQ(cylinderColumnTriangleSpan(axis, *t, 10.0f, low, high, slope, up), c.meets) << c.x << " " << c.y;
            ASSERT_EQ(cylinderColumnTriangleSpan(axis, *t, column, 10.0f, low, high, slope, up), c.meets);
            if (!c.meets)
                continue;
            EXPECT_NEAR(low, c.low, 0.05f) << c.x << " " << c.y << (t == &wall ? "" : " turned");
            EXPECT_NEAR(high, c.high, 0.05f) << c.x << " " << c.y << (t == &wall ? "" : " turned");
            EXPECT_NEAR(slope, 1.5707964f, 1e-3f);
            EXPECT_NEAR(up.z, 0.0f, 1e-3f);
        }
    }
}

TEST(TriangleTests, AColumnClearTriangleNeverMeetsTheColumnAndTheKeptPiecesAnswerAlike)
{
    // Terrain-sized, small, sliver and long triangles, some steep, under transforms that move them
    // far out, turn them about z, scale them and tilt them; columns all around and near them.
    CollisionScene scene;
    const MeshBuffer& mesh = *scene.mesh({Vector3(0, 0, 0), Vector3(128, 0, 10), Vector3(0, 128, -20),
                                          Vector3(0, 0, 0), Vector3(3, 1, 0), Vector3(1, 3, 2),
                                          Vector3(0, 0, 0), Vector3(500, 0.01f, 0), Vector3(500, 0.02f, 40),
                                          Vector3(-900, -40, 0), Vector3(900, 40, 5), Vector3(0, 60, 300)});
    struct Placement {
        const char* name;
        Matrix34 world;
    };
    std::vector<Placement> placements(4);
    placements[0] = {"in place", {}};
    placements[0].world.setIdentity();
    placements[1] = {"far out", {}};
    placements[1].world.makeTranslation(Vector3(125000.0f, 98000.0f, 1500.0f));
    placements[2] = {"turned and scaled", Quaternion::fromAxisAngle(Vector3(0, 0, 1), 0.7f).toMatrix()};
    placements[2].world.scale(1.5f, 1.5f, 1.5f);
    placements[2].world.setTranslation(Vector3(6000.0f, 10000.0f, 1800.0f));
    placements[3] = {"tilted", Quaternion::fromAxisAngle(Vector3(1, 1, 0), 0.4f).toMatrix()};
    placements[3].world.setTranslation(Vector3(-300.0f, 200.0f, 0.0f));
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    int clear = 0;
    int outside = 0;
    int meeting = 0;
    for (const Placement& placement : placements) {
        for (int t = 0; t < mesh.triangleCount(); ++t) {
            const WorldTriangle world = worldTriangle(mesh, t, placement.world);
            const Vector3 centre = (world.k[0] + world.k[1] + world.k[2]) / 3.0f;
            const float size = std::max((world.k[1] - world.k[0]).lengthXY(), (world.k[2] - world.k[0]).lengthXY());
            for (int n = 0; n < 400; ++n) {
                const float r = 2.0f + 20.0f * next();
                const Vector3 point = centre + Vector3((next() - 0.5f) * (size + 6 * r), (next() - 0.5f) * (size + 6 * r),
                                                       (next() - 0.5f) * 200.0f);
                float low, high, slope;
                Vector3 up;
                const bool meets = cylinderColumnTriangleSpan(point, world, r, low, high, slope, up);
                if (triangleClearOfColumn(mesh, t, placement.world, point, r)) {
                    ++clear;
                    EXPECT_FALSE(meets) << placement.name << ", triangle " << t << ", point " << point.x << " "
                                        << point.y << ", radius " << r;
                }
                // The kept pieces, turning away columns outside an edge, give the same answers bit for bit.
                const ColumnTriangle column = columnTriangle(world);
                outside += columnOutsideEdges(column, point, r) ? 1 : 0;
                float keptLow = 0.0f, keptHigh = 0.0f, keptSlope = 0.0f;
                Vector3 keptUp;
                ASSERT_EQ(cylinderColumnTriangleSpan(point, world, column, r, keptLow, keptHigh, keptSlope, keptUp), meets)
                    << placement.name << ", triangle " << t << ", point " << point.x << " " << point.y << ", radius " << r;
                if (meets) {
                    EXPECT_EQ(std::memcmp(&keptLow, &low, sizeof low), 0);
                    EXPECT_EQ(std::memcmp(&keptHigh, &high, sizeof high), 0);
                    EXPECT_EQ(std::memcmp(&keptSlope, &slope, sizeof slope), 0);
                }
                meeting += meets ? 1 : 0;
            }
        }
    }
    // Both answers come up often.
    EXPECT_GT(clear, 1000);
    EXPECT_GT(outside, 1000);
    EXPECT_GT(meeting, 500);
}

TEST(TriangleTests, TheWorldTriangleCacheAnswersForTheTransformAndMeshAsTheyAreNow)
{
    CollisionScene scene;
    MeshBuffer& mesh = *scene.mesh({Vector3(0, 0, 0), Vector3(128, 0, 10), Vector3(0, 128, -20), Vector3(-900, -40, 0),
                                    Vector3(900, 40, 5), Vector3(0, 60, 300)});
    const auto same = [](const WorldTriangle& a, const WorldTriangle& b) {
        for (int i = 0; i < 3; ++i)
            if (std::memcmp(&a.k[i], &b.k[i], sizeof a.k[i]) != 0)
                return false;
        return std::memcmp(&a.normal, &b.normal, sizeof a.normal) == 0 && a.flags == b.flags;
    };
    WorldTriangleCache cache;
    const auto check = [&](const Matrix34& world, const char* name) {
        cache.bind(mesh, world);
        for (int pass = 0; pass < 2; ++pass) {
            for (int t = 0; t < mesh.triangleCount(); ++t) {
                EXPECT_TRUE(same(cache.triangle(t), worldTriangle(mesh, t, world))) << name << ", triangle " << t;
                for (float x = -1000.0f; x <= 1000.0f; x += 50.0f)
                    for (float y : {-60.0f, 20.0f, 100.0f, 700.0f})
                        EXPECT_EQ(cache.clearOfColumn(t, Vector3(x, y, 0), 15.0f),
                                  triangleClearOfColumn(mesh, t, world, Vector3(x, y, 0), 15.0f))
                            << name << ", triangle " << t << " at " << x << " " << y;
            }
        }
    };
    Matrix34 world;
    check(world, "in place");
    // Moved, then turned: what was kept for the last transform is not answered.
    world.makeTranslation(Vector3(200.0f, -35.5f, 12.0f));
    check(world, "moved");
    world = Quaternion::fromAxisAngle(Vector3(0, 0, 1), 0.7f).toMatrix();
    world.setTranslation(Vector3(200.0f, -35.5f, 12.0f));
    check(world, "turned");
    // The mesh changed under the same transform: its new corners are answered.
    mesh.setPosition(1, Vector3(400, 0, 10));
    check(world, "mesh changed");
}

TEST(FloorSpanList, StepsLedgesAndSlopes)
{
    // A body 100 tall probing at 10: a floor rising more than 2 takes its slope even when steeper.
    FloorSpanList list(10.0f, 100.0f);
    list.add(0.0f, -10.0f, 0.3f, Vector3(0, 0, 1), nullptr);
    EXPECT_EQ(list.floor, 0.0f);
    EXPECT_FLOAT_EQ(list.slope, 0.0f);
    list.add(5.0f, -10.0f, 0.3f, Vector3(0, 0, 1), nullptr);
    EXPECT_EQ(list.floor, 5.0f);
    EXPECT_FLOAT_EQ(list.slope, 0.3f);
    // A ledge starting 150 above the feet only waits.
    list.add(160.0f, 150.0f, 0.0f, Vector3(0, 0, 1), nullptr);
    EXPECT_EQ(list.floor, 5.0f);
    EXPECT_EQ(list.waiting().size(), 1u);
    // A step 1.5 up lifts the body; a higher step brings the ledge within its height.
    list.add(11.5f, 0.0f, 0.5f, Vector3(0, 0, 1), nullptr);
    EXPECT_EQ(list.floor, 11.5f);
    list.add(60.0f, 40.0f, 0.6f, Vector3(0, 0, 1), nullptr);
    EXPECT_EQ(list.floor, 160.0f);
    EXPECT_TRUE(list.waiting().empty());
    // The same height again but flatter takes the flatter slope.
    list.add(160.0f, 150.0f, 0.1f, Vector3(0, 0, 1), nullptr);
    EXPECT_FLOAT_EQ(list.slope, 0.0f);
}

TEST(FloorSpanList, TheFloorIsTheSameWhateverOrderItsSurfacesComeIn)
{
    struct Surface {
        float top, bottom, slope;
        Vector3 normal;
    };
    const struct {
        const char* what;
        Surface first, second;
        // The base of the cylinder and the body's height.
        float probe = 960.0f;
        float height = 5.0f;
    } cases[] = {
        {"within 2, the higher steeper", {954.9f, 941.3f, 0.8f, Vector3(0, 0.6f, 0.8f)}, {954.6f, 928.0f, 0.7f, Vector3(0, 0.5f, 0.85f)}},
        {"within 2, the higher flatter", {5.0f, 0.0f, 0.2f, Vector3(0, 0, 1)}, {4.0f, 0.0f, 0.6f, Vector3(0, 0.5f, 0.85f)}},
        {"more than 2 apart", {8.0f, 0.0f, 0.7f, Vector3(0, 0.5f, 0.85f)}, {5.0f, 0.0f, 0.1f, Vector3(0, 0, 1)}},
        // Two triangles of a hillside meeting above the feet: the step a walker takes up it.
        {"stepped up onto, within 2, the higher steeper", {1250.18f, 1244.44f, 0.734f, Vector3(0, 0.6f, 0.8f)},
         {1249.72f, 1220.86f, 0.625f, Vector3(0, 0.5f, 0.85f)}, 1244.0f, 100.0f},
        {"stepped up onto, within 2, the higher flatter", {1250.18f, 1244.44f, 0.2f, Vector3(0, 0, 1)},
         {1249.72f, 1220.86f, 0.625f, Vector3(0, 0.5f, 0.85f)}, 1244.0f, 100.0f},
        {"stepped up onto, more than 2 apart", {1253.0f, 1244.44f, 0.734f, Vector3(0, 0.6f, 0.8f)},
         {1249.72f, 1220.86f, 0.1f, Vector3(0, 0, 1)}, 1244.0f, 100.0f},
    };
    for (const auto& c : cases) {
        FloorSpanList ahead(c.probe, c.height), behind(c.probe, c.height);
        ahead.add(c.first.top, c.first.bottom, c.first.slope, c.first.normal, nullptr);
        ahead.add(c.second.top, c.second.bottom, c.second.slope, c.second.normal, nullptr);
        behind.add(c.second.top, c.second.bottom, c.second.slope, c.second.normal, nullptr);
        behind.add(c.first.top, c.first.bottom, c.first.slope, c.first.normal, nullptr);
        EXPECT_EQ(ahead.floor, c.first.top) << c.what;
        EXPECT_EQ(behind.floor, ahead.floor) << c.what;
        EXPECT_EQ(behind.slope, ahead.slope) << c.what;
        EXPECT_EQ(behind.normal.y, ahead.normal.y) << c.what;
    }
}

TEST_F(PlacementTest, FitTestsBlockSolidOverlapsAndRecordReportOnlyOnes)
{
    CollisionObject* floor = scene.add(scene.model({scene.box(Vector3(-100, -100, -20), Vector3(100, 100, 0))},
                                                   Vector3(500, 500, 0)));
    bind(floor, item(Immovable));
    CollisionObject* box = scene.add(scene.model({scene.box(Vector3(-5, -5, 0), Vector3(5, 5, 10))}, Vector3(500, 500, 5)));
    bind(box, item(Plain));
    EXPECT_TRUE(box->testFit(false, false));
    // Sunk into the floor it does not fit; the refused pose is kept, the old one restored.
    EXPECT_FALSE(box->testPlacement(Vector3(500, 500, -5), Quaternion(), false, true));
    EXPECT_EQ(box->refusedPosition, Vector3(500, 500, -5));
    EXPECT_EQ(box->model->getPosition(), Vector3(500, 500, 5));
    EXPECT_TRUE(box->testFit(false, false));
    // Far away it fits again; relative places the centre.
    EXPECT_TRUE(box->tryPlacement(Vector3(900, 900, 5), Quaternion(), true, false, false));
    EXPECT_EQ(box->model->getPosition(), Vector3(900, 900, 0));

    // A non-solid box never blocks; a full test records the overlap.
    box->tryPlacement(Vector3(500, 500, -5), Quaternion(), false, false, false);
    box->item->setFlags(box->item->flags() & ~Item::flagSolid);
    box->setItem(box->item);
    EXPECT_TRUE(box->testFit(false, false));
    EXPECT_TRUE(box->testFit(false, true));
    ASSERT_TRUE(box->hasContact(floor->item) || floor->hasContact(box->item));
}

TEST_F(PlacementTest, AFitTestFollowsAMeshThatMovedSinceTheLastTest)
{
    // A slab 20 thick just under a box, then lifted so that its underside cuts through the box: the
    // slab's triangles are placed where the slab is now, not where the last test found them.
    CollisionObject* slab = scene.add(scene.model({scene.box(Vector3(-100, -100, -20), Vector3(100, 100, 0))},
                                                  Vector3(500, 500, -1)));
    bind(slab, item(Immovable));
    // With its bounding sphere, as an item's mesh has, the box passes by triangles out of its reach.
    MeshBuffer* shape = scene.box(Vector3(-5, -5, 0), Vector3(5, 5, 10));
    shape->computeBounds(false);
    CollisionObject* box = scene.add(scene.model({shape}, Vector3(500, 500, 0)));
    bind(box, item(Plain));
    ASSERT_GT(box->meshRef->radius, 0.0f);
    ASSERT_TRUE(box->keysOverlap3d(*slab));
    EXPECT_TRUE(box->testFit(false, true));
    EXPECT_TRUE(box->testFit(false, false));
    slab->model->setPosition(500, 500, 25);
    slab->updatePosition();
    EXPECT_FALSE(box->testFit(false, true));
    EXPECT_FALSE(box->testFit(false, false));
}

TEST_F(PlacementTest, StoredAppearanceMeshesCollideLikeRunTimeOnes)
{
    // A floor slab and a box whose meshes are stored records, as appearance meshes are.
    CollisionObject* floor = scene.add(scene.storedModel({scene.box(Vector3(-100, -100, -20), Vector3(100, 100, 0))},
                                                         Vector3(500, 500, 0)));
    ASSERT_NE(floor->meshRef, nullptr);
    EXPECT_EQ(floor->meshRef->triangleCount(), 12);
    bind(floor, item(Immovable));
    CollisionObject* box = scene.add(scene.storedModel({scene.box(Vector3(-5, -5, 0), Vector3(5, 5, 10))},
                                                       Vector3(500, 500, 5)));
    bind(box, item(Plain));
    EXPECT_TRUE(box->testFit(false, false));
    EXPECT_FALSE(box->testPlacement(Vector3(500, 500, -5), Quaternion(), false, true));
    // A sweep down onto the slab stops at its top; a run-time box swept down onto the stored box
    // stops on the box's top.
    Vector3 stop;
    EXPECT_FLOAT_EQ(box->sweep(stop, Vector3(500, 500, 50), Vector3(500, 500, -50), 0.0f, 0), 0.5f);
    EXPECT_EQ(stop, Vector3(500, 500, 0));
    CollisionObject* runTime = scene.add(scene.model({scene.box(Vector3(-5, -5, 0), Vector3(5, 5, 10))},
                                                     Vector3(500, 500, 100)));
    bind(runTime, item(Plain));
    EXPECT_FLOAT_EQ(runTime->sweep(stop, Vector3(500, 500, 50), Vector3(500, 500, -50), 0.0f, 0), 0.35f);
    EXPECT_EQ(stop, Vector3(500, 500, 15));
}

TEST_F(PlacementTest, CylindersWhoseHeightsOnlyTouchDoNotOverlap)
{
    // Cylinders 60 + 5 high: the lower one's z keys run to 66, the upper one's from 66 when it
    // stands at 67, from 65 at 66.
    for (const float base : {67.0f, 66.0f}) {
        CollisionObject* low = scene.add(scene.character(10.0f, 60.0f, Vector3(500, 500, 0)));
        CollisionObject* high = scene.add(scene.character(10.0f, 60.0f, Vector3(505, 500, base)));
        bind(low, item(HeavyCharacter));
        bind(high, item(HeavyCharacter));
        EXPECT_EQ(high->testFit(false, false), base == 67.0f) << base;
        scene.world.removeObject(low, false);
        scene.world.removeObject(high, false);
    }
}

TEST_F(PlacementTest, SupportOfItemsOnMeshesAndMeshesOnItems)
{
    CollisionObject* floor = scene.add(scene.model({scene.box(Vector3(-100, -100, -20), Vector3(100, 100, 0))},
                                                   Vector3(500, 500, 0)));
    bind(floor, item(Immovable));
    CollisionObject* small = scene.add(scene.model({scene.box(Vector3(-5, -5, 0), Vector3(5, 5, 10))}, Vector3(500, 500, 1)));
    bind(small, item(Plain));
    EXPECT_EQ(small->findSupport(2.0f), floor);
    EXPECT_EQ(small->model->getPosition(), Vector3(500, 500, 1));
    EXPECT_EQ(small->findSupport(0.5f), nullptr);

    CollisionObject* slab = scene.add(scene.model({scene.box(Vector3(-30, -30, 0), Vector3(30, 30, 4))}, Vector3(500, 500, 12)));
    bind(slab, item(Plain));
    EXPECT_EQ(slab->findSupport(3.0f), small);
}

// A character's cylinder is its model's collision cylinder: a bounding radius grown with its pose
// (or set from its reach by a walk request) neither puts a gate top or a neighbour under its feet.
TEST_F(PlacementTest, ACharactersFloorComesFromItsCylinderNotItsBoundingRadius)
{
    CollisionObject* ground = scene.add(scene.model({scene.box(Vector3(-300, -300, -20), Vector3(300, 300, 0))},
                                                    Vector3(500, 500, 0)));
    bind(ground, item(Immovable));
    // A gate wing 8 thick and 120 high, 60 units east of the character.
    CollisionObject* gate = scene.add(scene.model({scene.box(Vector3(-4, -40, 0), Vector3(4, 40, 120))},
                                                  Vector3(560, 500, 0)));
    bind(gate, item(Immovable));
    Element* neighbour = scene.character(10.0f, 100.0f, Vector3(500, 560, 0.5f));
    neighbour->radius = 130.0f;
    bind(scene.add(neighbour), item(HeavyCharacter, 500, 560));
    Element* body = scene.character(10.0f, 100.0f, Vector3(500, 500, 0.5f));
    body->radius = 130.0f;
    CollisionObject* character = scene.add(body);
    bind(character, item(HeavyCharacter, 500, 500));
    float slope = -1.0f;
    Vector3 normal;
    std::uint32_t flags = 7;
    EXPECT_NEAR(character->findFloor(slope, normal, flags), 0.0f, 0.01f);
    EXPECT_EQ(flags, 0u);
    EXPECT_TRUE(character->testFit(false, false));
}

// A character that collides as a sphere reads its floor in its cylinder's column too: its wide
// bounding radius (a wingspan) would put the higher side of a slope under it.
TEST_F(PlacementTest, ASphereCharactersFloorComesFromItsCylinderNotItsBoundingRadius)
{
    // Rising along x with slope 0.5 to its top corner at (800, 500, 100).
    CollisionObject* ramp = scene.add(scene.model(
        {scene.mesh({Vector3(0, -100, 0), Vector3(0, 100, 0), Vector3(200, 0, 100)})}, Vector3(600, 500, 0)));
    bind(ramp, item(Immovable));
    Element* body = scene.model({scene.box(Vector3(-130, -130, 0), Vector3(130, 130, 100))}, Vector3(700, 500, 50));
    body->collisionShape = 1;
    body->radius = 130.0f;
    body->cylinderRadius = 10.0f;
    body->cylinderHeight = 100.0f;
    CollisionObject* character = scene.add(body);
    bind(character, item(HeavyCharacter, 700, 500));
    ASSERT_TRUE(character->flags & CollisionObject::FlagSphere);
    float slope = -1.0f;
    Vector3 normal;
    std::uint32_t flags = 7;
    EXPECT_NEAR(character->findFloor(slope, normal, flags), 55.0f, 0.01f);
    EXPECT_NEAR(slope, std::atan(0.5f), 0.01f);
}

TEST_F(PlacementTest, FloorUnderACharacterOnAStepASlopeALedgeAndAGap)
{
    CollisionObject* ground = scene.add(scene.model({scene.box(Vector3(-200, -200, -20), Vector3(200, 200, 0))},
                                                    Vector3(500, 500, 0)));
    bind(ground, item(Immovable));
    // A ramp rising 1 in 2 along x east of x 600, a step 1.5 high and a ledge 150 up.
    CollisionObject* ramp = scene.add(scene.model(
        {scene.mesh({Vector3(0, -100, 0), Vector3(0, 100, 0), Vector3(200, 0, 100)})}, Vector3(600, 500, 0)));
    bind(ramp, item(Immovable));
    CollisionObject* step = scene.add(scene.model({scene.box(Vector3(-20, -20, 0), Vector3(20, 20, 1.5f))},
                                                  Vector3(400, 400, 0)));
    bind(step, item(Immovable));
    CollisionObject* ledge = scene.add(scene.model({scene.box(Vector3(-20, -20, 150), Vector3(20, 20, 160))},
                                                   Vector3(400, 600, 0)));
    bind(ledge, item(Immovable));

    struct Case {
        const char* what;
        Vector3 base;
        std::uint16_t type;
        float floor;
        float slope;
    } cases[] = {
        {"flat", Vector3(500, 500, 0.5f), HeavyCharacter, 0.0f, 0.0f},
        {"on the ramp", Vector3(700, 500, 50.0f), HeavyCharacter, 55.0f, std::atan(0.5f)},
        {"onto the step", Vector3(400, 400, 0.0f), HeavyCharacter, 1.5f, 0.0f},
        {"under the ledge", Vector3(400, 600, 0.0f), HeavyCharacter, 0.0f, 0.0f},
        {"over the gap", Vector3(1500, 1500, 30.0f), HeavyCharacter, -1.0f, 0.0f},
        {"the avatar over the gap", Vector3(1500, 1500, 30.0f), 0, 30.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Element* body = scene.character(10.0f, 100.0f, c.base);
        CollisionObject* character = scene.add(body);
        bind(character, item(c.type, 1500, 1500));
        float slope = -1.0f;
        Vector3 normal;
        std::uint32_t flags = 7;
        const float floor = character->findFloor(slope, normal, flags);
        EXPECT_NEAR(floor, c.floor, 0.01f) << c.what;
        EXPECT_NEAR(slope, c.slope, 0.01f) << c.what;
        EXPECT_EQ(flags, 0u) << c.what;
        if (c.type == 0) {
            EXPECT_TRUE(character->flags & CollisionObject::FlagNotInLists);
        }
        scene.world.removeObject(character, false);
    }

    // Standing on another character, as the combat system reports it, gives that height and bit 0x1.
    CollisionObject::setStandingOnCharacter([](Item* character, float& height) {
        height = 123.0f;
        return character->type() == 0;
    });
    CollisionObject* avatar = scene.add(scene.character(10.0f, 100.0f, Vector3(500, 500, 0.5f)));
    bind(avatar, item(0));
    float slope = 0.0f;
    Vector3 normal;
    std::uint32_t flags = 0;
    EXPECT_EQ(avatar->findFloor(slope, normal, flags), 123.0f);
    EXPECT_EQ(flags, 1u);
    CollisionObject::setStandingOnCharacter(nullptr);
    EXPECT_NEAR(avatar->findFloor(slope, normal, flags), 0.0f, 0.01f);
    EXPECT_EQ(flags, 0u);
}


// (first, second, kind) of each announced contact, in the order sent.
std::vector<std::tuple<Item*, Item*, int>> announced;

void logAnnounced(Item* first, Item* second, int, int kind)
{
    announced.emplace_back(first, second, kind);
}

// Stepping onto a plate: its solid top only carries the character, so a plate touches whoever
// stands on it through a passable tread above that top. The item store's pass announces the touch
// once as it begins and once as it ends.
TEST_F(PlacementTest, ACharacterOnAPlateTouchesItThroughItsPassableTreadOnly)
{
    CollisionObject* ground = scene.add(scene.model({scene.box(Vector3(-300, -300, -20), Vector3(300, 300, 0))},
                                                    Vector3(500, 500, 0)));
    bind(ground, item(Immovable));
    auto top = [](float z) {
        return std::vector<Vector3>{Vector3(-50, -50, z), Vector3(50, -50, z), Vector3(50, 50, z),
                                    Vector3(-50, -50, z), Vector3(50, 50, z), Vector3(-50, 50, z)};
    };
    std::vector<Vector3> treadCorners = top(4.0f);
    for (const Vector3& corner : top(10.0f))
        treadCorners.push_back(corner);
    MeshBuffer* treadMesh = scene.mesh(treadCorners);
    for (int t = 2; t < 4; ++t)
        MeshBuffer::setField<std::uint32_t>(treadMesh->getTriangle(t), MeshBuffer::TriangleFlags, 0x10);
    Item* solidPlate = item(Immovable, 400, 500);
    Item* treadPlate = item(Immovable, 600, 500);
    bind(scene.add(scene.model({scene.mesh(top(4.0f))}, Vector3(400, 500, 0))), solidPlate);
    CollisionObject* tread = scene.add(scene.model({treadMesh}, Vector3(600, 500, 0)));
    bind(tread, treadPlate);
    Element* body = scene.character(10.0f, 60.0f, Vector3(400, 500, 4.0f));
    CollisionObject* character = scene.add(body);
    Item* walker = item(HeavyCharacter, 400, 500);
    bind(character, walker);
    UsecodeEventSink::setContactHandler(logAnnounced);
    announced.clear();

    auto standAt = [&](float x) {
        body->setPosition(x, 500.0f, 4.0f);
        body->previousPosition = Vector3(x, 500.0f, 4.0f);
        character->updatePosition();
        // As a movement controller's step: the floor under the cylinder, then its contacts.
        float slope = 0.0f;
        Vector3 normal;
        std::uint32_t flags = 0;
        character->findFloor(slope, normal, flags);
        character->updateCylinderContacts();
        runContactPass(*character, false);
    };
    standAt(400.0f);
    ASSERT_NE(character->support, nullptr);
    EXPECT_EQ(character->support->root->item, solidPlate);
    EXPECT_EQ(character->findContact(solidPlate), nullptr);
    EXPECT_TRUE(announced.empty());

    standAt(600.0f);
    EXPECT_EQ(character->support, tread);
    ASSERT_NE(character->findContact(treadPlate), nullptr);
    using Event = std::tuple<Item*, Item*, int>;
    EXPECT_EQ(announced, (std::vector<Event>{{walker, treadPlate, 1}, {treadPlate, walker, 1}}));
    announced.clear();
    standAt(610.0f);
    EXPECT_TRUE(announced.empty()) << "a touch is announced once";

    standAt(800.0f);
    EXPECT_EQ(character->findContact(treadPlate), nullptr);
    EXPECT_EQ(announced, (std::vector<Event>{{walker, treadPlate, 0}, {treadPlate, walker, 0}}));
    UsecodeEventSink::setContactHandler(nullptr);
}

} // namespace
} // namespace collisiontest
