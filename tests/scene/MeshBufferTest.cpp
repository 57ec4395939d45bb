/*
 * Drives a mesh held as one byte block, in which 124-byte triangle records with three corner
 * records each are followed by 12-byte positions. The tests write raw fields at byte offsets, link
 * corners to positions, and then ask the mesh for what it derives: area classes, planes, normals,
 * bounds, sorted lists and a packed record. Both the positions and the corner links have to be in
 * place before a deriving call, since the results are read through them.
 */
#include "scene/MeshBuffer.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/MonoScreen.h"
#include "scene/MeshRecord.h"

namespace {

using Field = MeshBuffer;

// Links triangle t's corners to positions a, b, c.
void link(MeshBuffer& mesh, int t, int a, int b, int c)
{
    const int corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        std::uint8_t* corner = mesh.getCorner(t, k);
        Field::setField(corner, MeshBuffer::CornerVertex, static_cast<std::int32_t>(corners[k]));
        // The link is stored as a distance from the corner record itself, not as an address, so it
        // still holds when the whole block is copied elsewhere. The index written above it names
        // the same position.
        MeshBuffer::setRelativePointer(corner, mesh.getPositions() + corners[k] * MeshBuffer::PositionSize);
    }
}

Vector3 cornerNormal(const MeshBuffer& mesh, int t, int c)
{
    const std::uint8_t* p = mesh.getCorner(t, c) + MeshBuffer::CornerNormal;
    return Vector3(Field::field<float>(p, 0), Field::field<float>(p, 4), Field::field<float>(p, 8));
}

TEST(MeshBufferTest, RecordsAreLaidOutInOneBlockWithEmptyOrders)
{
    MeshBuffer mesh(3, 5);
    EXPECT_EQ(mesh.flags, MeshBuffer::FlagCached);
    EXPECT_EQ(mesh.getTriangle(2) - mesh.getTriangles(), 248);
    // Triangle 1 starts at byte 124 and corners are 28 bytes apart, so corner 2 begins 56 bytes
    // into it.
    EXPECT_EQ(mesh.getCorner(1, 2) - mesh.getTriangles(), 124 + 56);
    EXPECT_EQ(mesh.getPositions() - mesh.getTriangles(), 3 * 124);
    // Materials live outside the triangle block and stay null until they are allocated.
    EXPECT_EQ(mesh.getMaterials(), nullptr);
    std::uint8_t* materials = mesh.allocVertexBuffer(4);
    EXPECT_EQ(materials, mesh.getMaterials());
    EXPECT_EQ(mesh.materialCount(), 4);
    for (int k = 0; k < 4; ++k) {
        // The four lists do not depend on the four materials allocated here; the list bounds test
        // reads four lists from a mesh with no materials.
        const std::uint16_t* list = mesh.getIndexList(k);
        ASSERT_NE(list, nullptr);
        // With three triangles, places 1 to 3 belong to triangles, while places 0 and 4 are end
        // marks holding 0xFFFF.
        EXPECT_EQ(list[0], 0xFFFF);
        EXPECT_EQ(list[4], 0xFFFF);
    }
    EXPECT_EQ(mesh.getIndexList(4), nullptr);
    EXPECT_EQ(mesh.getIndexList(-1), nullptr);

    mesh.setPosition(4, Vector3(1.5f, -2.0f, 3.0f));
    link(mesh, 1, 4, 0, 4);
    // Position 4 lies 372 + 48 = 420 bytes into the block and corner 0 of triangle 1 lies at 124,
    // so the stored distance is 296.
    EXPECT_EQ(Field::field<std::int32_t>(mesh.getCorner(1, 0), MeshBuffer::CornerLink),
              3 * 124 + 4 * 12 - (124 + 0));
    const Vector3 p = mesh.cornerPosition(1, 2);
    EXPECT_EQ(p.x, 1.5f);
    EXPECT_EQ(p.y, -2.0f);
    EXPECT_EQ(p.z, 3.0f);
}

TEST(MeshBufferTest, ClassifySetsAreaClassAndEdgeSize)
{
    struct Case {
        float legs; // right triangle with both legs this long: area legs^2 / 2
        std::uint32_t areaClass;
        std::uint16_t edgeSize;
    };
    // The edge size is the root of the area cut to a whole number, held between 1 and 65535. Area
    // 0.5 has root 0.7 and is raised to 1, area 8 has root 2.83 and gives 2, and area 5e9 has root
    // 70710 and is capped. The class limits fall somewhere between 8 and 50, 50 and 800, and 800
    // and 5000.
    const std::vector<Case> cases = {
        {1.0f, 0x1000, 1},          // 0.5
        {4.0f, 0x1000, 2},          // 8
        {10.0f, 0x2000, 7},         // 50
        {40.0f, 0x4000, 28},        // 800
        {100.0f, 0x8000, 70},       // 5000
        {100000.0f, 0x8000, 0xFFFF} // 5e9: root above 65535
    };
    // Each triangle gets three positions of its own, so no case shares a point with another.
    MeshBuffer mesh(static_cast<int>(cases.size()), 3 * static_cast<int>(cases.size()));
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        mesh.setPosition(3 * i, Vector3(0, 0, 0));
        mesh.setPosition(3 * i + 1, Vector3(cases[i].legs, 0, 0));
        mesh.setPosition(3 * i + 2, Vector3(0, cases[i].legs, 0));
        link(mesh, i, 3 * i, 3 * i + 1, 3 * i + 2);
        // Starts with all four class bits set along with 0x18. Classifying must clear the old
        // class before setting the new one, and must leave the lower bits as they were.
        Field::setField(mesh.getTriangle(i), MeshBuffer::TriangleFlags, std::uint32_t{0xF018});
    }
    mesh.classifyTriangles();
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        const std::uint8_t* t = mesh.getTriangle(i);
        EXPECT_EQ(Field::field<std::uint32_t>(t, MeshBuffer::TriangleFlags), 0x18u | cases[i].areaClass) << i;
        EXPECT_EQ(Field::field<std::uint16_t>(t, MeshBuffer::TriangleEdgeSize), cases[i].edgeSize) << i;
    }
}

// A roof of two faces over a ridge along y: positions 0..1 the ridge, 2..3 the west eave, 4..5 the east eave.
void buildRoof(MeshBuffer& mesh)
{
    // Positions 0 and 1 are used by both faces, which makes them the places where normals meet.
    // With r the root of one half, the west face has normal (-r, 0, r) and the east face (r, 0,
    // r).
    mesh.setPosition(0, Vector3(0, 0, 10));
    mesh.setPosition(1, Vector3(0, 20, 10));
    mesh.setPosition(2, Vector3(-10, 0, 0));
    mesh.setPosition(3, Vector3(-10, 20, 0));
    mesh.setPosition(4, Vector3(10, 0, 0));
    mesh.setPosition(5, Vector3(10, 20, 0));
    // Corner order 0, 1, 2 with the normal along (c2 - c0) x (c1 - c0).
    link(mesh, 0, 2, 1, 0); // west face
    link(mesh, 1, 2, 3, 1);
    link(mesh, 2, 4, 1, 5); // east face
    link(mesh, 3, 4, 0, 1);
}

TEST(MeshBufferTest, NormalsAverageTheDistinctFaceNormalsAtAPosition)
{
    MeshBuffer mesh(4, 6);
    buildRoof(mesh);
    // Triangle 3 lies in the same plane as triangle 2, so leaving it out of the averaging does not
    // remove the east face from the ridge.
    Field::setField(mesh.getTriangle(3), MeshBuffer::TriangleFlags, MeshBuffer::TriangleFlat);
    mesh.computeNormals();
    const float r = std::sqrt(0.5f);
    // Plane of the west face.
    const std::uint8_t* t0 = mesh.getTriangle(0);
    EXPECT_NEAR(Field::field<float>(t0, MeshBuffer::TrianglePlane), -r, 1e-5);
    EXPECT_NEAR(Field::field<float>(t0, MeshBuffer::TrianglePlane + 8), r, 1e-5);
    // The plane is stored so that normal . point + distance = 0. The ridge point (0, 0, 10) gives
    // 10r, hence a distance of -10r.
    EXPECT_NEAR(Field::field<float>(t0, MeshBuffer::TrianglePlaneDistance), -10 * r, 1e-4);
    // Eave corners take their face; ridge corners the mean of both faces (flat triangle 3 adds none,
    // but its own corners take the face normal).
    const Vector3 eave = cornerNormal(mesh, 0, 0);
    EXPECT_NEAR(eave.x, -r, 1e-5);
    EXPECT_NEAR(eave.z, r, 1e-5);
    // Corner 1 of triangle 0 is ridge position 1, which both west triangles touch. Their equal
    // normals count once, so x cancels to 0; counted twice, x would be -r / 3. The mean is not
    // scaled back to unit length, which is why z is r and not 1.
    const Vector3 ridge = cornerNormal(mesh, 0, 1);
    EXPECT_NEAR(ridge.x, 0.0f, 1e-5);
    EXPECT_NEAR(ridge.z, r, 1e-5);
    // This corner uses position 1 as well, yet holds the plain east normal, so normals belong to
    // corners and may differ at one position.
    const Vector3 flat = cornerNormal(mesh, 3, 2);
    EXPECT_NEAR(flat.x, r, 1e-5);
    EXPECT_NEAR(flat.z, r, 1e-5);
}

TEST(MeshBufferTest, BoundsAndSizeClass)
{
    MeshBuffer mesh(4, 6);
    buildRoof(mesh);
    mesh.flags |= 0x10;
    mesh.computeBounds(false);
    EXPECT_EQ(mesh.minimum.x, -10.0f);
    EXPECT_EQ(mesh.minimum.z, 0.0f);
    EXPECT_EQ(mesh.maximum.y, 20.0f);
    EXPECT_EQ(mesh.maximum.z, 10.0f);
    EXPECT_EQ(mesh.centre.x, 0.0f);
    EXPECT_EQ(mesh.centre.y, 10.0f);
    EXPECT_EQ(mesh.centre.z, 5.0f);
    // From the centre (0, 10, 5) to an eave point such as (10, 20, 10) is 15, and a margin of
    // 0.0625 is added to that.
    EXPECT_NEAR(mesh.radius, std::sqrt(100.0f + 100.0f + 25.0f) + 0.0625f, 1e-4);
    EXPECT_EQ(mesh.flags & MeshBuffer::SizeClassMask, 0x4u); // diagonal 24.5
    EXPECT_EQ(cornerNormal(mesh, 0, 0).z, 0.0f);             // no normals asked for
    mesh.computeBounds(true);
    EXPECT_GT(cornerNormal(mesh, 0, 0).z, 0.5f);

    MeshBuffer empty(0, 0);
    empty.computeBounds(true);
    // With no positions the radius is exactly 0, without even the margin.
    EXPECT_EQ(empty.radius, 0.0f);
}

TEST(MeshBufferTest, CloneIsIndependentAndNotCached)
{
    // Held by pointer so that the source can be destroyed before the copy is read.
    auto mesh = std::make_unique<MeshBuffer>(4, 6);
    buildRoof(*mesh);
    mesh->flags |= MeshBuffer::FlagTerrain;
    // Material records are 24 bytes apart, so this writes to the second one.
    Field::setField(mesh->allocVertexBuffer(2) + 24, MeshBuffer::MaterialBitmap, std::uint16_t{321});
    mesh->getIndexList(2)[3] = 7;
    mesh->computeBounds(true);
    std::unique_ptr<MeshBuffer> copy = mesh->clone();
    mesh->setPosition(1, Vector3(99, 99, 99));
    // With its source gone, the copy can answer only if its corner links lead into its own block.
    mesh.reset();
    // The constructor sets the cached flag and the clone drops it, while the terrain flag is
    // carried over.
    EXPECT_EQ(copy->flags & (MeshBuffer::FlagCached | MeshBuffer::FlagTerrain), MeshBuffer::FlagTerrain);
    // Corner 2 of triangle 1 links to position 1, the one moved in the source, so the old (0, 20,
    // 10) must still be here.
    EXPECT_EQ(copy->cornerPosition(1, 2).y, 20.0f);
    EXPECT_EQ(copy->cornerPosition(1, 2).z, 10.0f);
    EXPECT_EQ(copy->materialCount(), 2);
    EXPECT_EQ(Field::field<std::uint16_t>(copy->getMaterials() + 24, MeshBuffer::MaterialBitmap), 321);
    EXPECT_EQ(copy->getIndexList(2)[3], 7);
    EXPECT_EQ(copy->centre.y, 10.0f);
    EXPECT_GT(cornerNormal(*copy, 0, 0).z, 0.5f);
}

} // namespace

TEST(MeshBufferTest, PresetFormIsFilledByIndexAndPacksBothSets)
{
    // Two drawn triangles over four positions, one attachment triangle over three positions.
    MeshBuffer mesh(2, 4, 1, 3);
    EXPECT_EQ(mesh.flags, MeshBuffer::FlagCached);
    EXPECT_EQ(mesh.triangleCount(), 2);
    EXPECT_EQ(mesh.positionCount(), 4);
    EXPECT_EQ(mesh.attachTriangleCount(), 1);
    EXPECT_EQ(mesh.attachPositionCount(), 3);
    EXPECT_EQ(mesh.getPositions() - mesh.getTriangles(), 2 * 124) << "positions follow the triangles";

    const Vector3 square[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    for (int p = 0; p < 4; ++p)
        mesh.setPosition(p, square[p]);
    link(mesh, 0, 0, 1, 2);
    link(mesh, 1, 0, 2, 3);
    for (int p = 0; p < 3; ++p)
        mesh.setAttachPosition(p, Vector3(0, 0, 5.0f + static_cast<float>(p)));
    std::uint8_t* attach = mesh.getAttachTriangle(0);
    // Attachment corners are given only an index, in reverse order 2, 1, 0, with no relative link
    // like the one the drawn corners have.
    for (int c = 0; c < 3; ++c)
        Field::setField(attach + c * MeshBuffer::CornerSize, MeshBuffer::CornerVertex, static_cast<std::int32_t>(2 - c));
    mesh.computeBounds(true);
    mesh.sortIndexLists();

    const std::vector<std::uint8_t> packed = mesh.pack();
    // A fixed 140 bytes, then 132 for each drawn triangle, 124 for each attachment triangle and 12
    // for each position of either set: 140 + 264 + 124 + 84 = 612.
    EXPECT_EQ(packed.size(), 140u + 132u * 2 + 124u * 1 + 12u * (4 + 3));
    MeshRecord record;
    ASSERT_TRUE(MeshRecord::parse(packed, record));
    EXPECT_EQ(record.triangleCount, 2);
    EXPECT_EQ(record.attachTriangleCount, 1);
    EXPECT_EQ(record.attachPositionCount, 3);
    EXPECT_EQ(record.position(3).y, 10.0f);

    // The empty preset has no arrays.
    MeshBuffer empty(0, 0, 0, 0);
    EXPECT_EQ(empty.pack().size(), 140u);
    MeshRecord emptyRecord;
    // The fixed part alone is still a valid record, and parsing reports its missing triangles as a
    // null pointer.
    ASSERT_TRUE(MeshRecord::parse(empty.pack(), emptyRecord));
    EXPECT_EQ(emptyRecord.triangles, nullptr);
}

TEST(MeshBufferTest, TriangleBoundsFollowTheExtremeCornersAndLaterChanges)
{
    MeshBuffer mesh(1, 3);
    const Vector3 corners[3] = {{4, -1, 7}, {-2, 5, 0}, {1, 2, 9}};
    for (int p = 0; p < 3; ++p)
        mesh.setPosition(p, corners[p]);
    link(mesh, 0, 0, 1, 2);
    mesh.sortIndexLists();
    // The order is low x, y, z and then high x, y, z. Corner 0 supplies low y and high x, corner 1
    // low x, low z and high y, and corner 2 high z.
    const std::vector<float> expected = {-2, -1, 0, 4, 5, 9};
    const float* bounds = mesh.triangleBounds(0);
    EXPECT_EQ(std::vector<float>(bounds, bounds + 6), expected);

    // A corner moved through a non-const accessor is read again: the bytes still name the
    // corners they named, and the bounds are theirs.
    mesh.setPosition(0, Vector3(6, -3, 8));
    bounds = mesh.triangleBounds(0);
    EXPECT_EQ(std::vector<float>(bounds, bounds + 6), (std::vector<float>{-2, -3, 0, 6, 5, 9}));
    std::uint8_t* order = mesh.getTriangle(0) + MeshBuffer::TriangleOrderBytes;
    // The order bytes are arranged differently from the floats: byte 2 picks the corner for high
    // x, which is float 3. Corner 1 has x = -2, so the result follows the byte even though corner
    // 0 reaches 6.
    order[2] = 1; // hi x now read from corner 1
    EXPECT_EQ(mesh.triangleBounds(0)[3], -2.0f);
}

TEST(MeshBufferTest, ListBoundsGiveEachSortedPlaceItsTrianglesBoundsAndFollowChanges)
{
    MeshBuffer mesh(3, 9);
    const Vector3 corners[9] = {{4, -1, 7}, {-2, 5, 0}, {1, 2, 9},    {10, 10, 0}, {12, 11, 0},
                                {11, 14, 1}, {-8, 3, 2}, {-6, -9, 2}, {-7, 0, 5}};
    for (int p = 0; p < 9; ++p)
        mesh.setPosition(p, corners[p]);
    for (int t = 0; t < 3; ++t)
        link(mesh, t, 3 * t, 3 * t + 1, 3 * t + 2);
    mesh.sortIndexLists();
    const auto check = [&](const char* when) {
        for (int k = 0; k < 4; ++k) {
            // Read through a const view, so that the check does not itself use a non-const
            // accessor, the kind of access after which bounds are read again.
            const std::uint16_t* list = std::as_const(mesh).getIndexList(k);
            const float* placed = mesh.listBounds(k);
            // Place 0 holds no triangle and its four floats are zero, matching the end mark at the
            // start of the list.
            EXPECT_EQ(std::vector<float>(placed, placed + 4), std::vector<float>(4, 0.0f)) << when << ", list " << k;
            for (int i = 1; i <= 3; ++i) {
                const float* b = mesh.triangleBounds(list[i]);
                // A place keeps only low x, low y, high x and high y; the z bounds are left out.
                EXPECT_EQ(std::vector<float>(placed + 4 * i, placed + 4 * i + 4),
                          (std::vector<float>{b[0], b[1], b[3], b[4]}))
                    << when << ", list " << k << ", place " << i;
            }
        }
    };
    check("sorted");
    // A corner moved and the lists sorted again: the places follow both.
    mesh.setPosition(3, Vector3(-20, -20, 0));
    // Not sorted again yet: the lists keep their old order, but triangle 1's place must change
    // from (10, 10, 12, 14) to (-20, -20, 12, 14).
    check("moved");
    mesh.sortIndexLists();
    check("sorted again");
}

TEST(MeshBufferTest, DebugPageIsOneClosedPageForTheProgram)
{
    MonoScreen& page = MeshBuffer::debugPage();
    EXPECT_EQ(&page, &MeshBuffer::debugPage());
    // Asking for the page does not open it.
    EXPECT_FALSE(page.isOpen());
}
