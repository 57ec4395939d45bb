// Elements built on loader B from appearance records in an archive written by the appearance
// writer: nodes, mesh chains, bounds, and the fall-back to appearance 0 for damaged records.

#include "scene/AppearanceArchive.h"
#include "scene/AppearanceRecord.h"
#include "scene/Element.h"

#include "core/BackgroundLoader.h"
#include "core/CrashBox.h"
#include "core/detail/LittleEndian.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"
#include "tools/AppearanceWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The archive writer's entries are strings, so the record bytes are copied by iterator range. That
// keeps zero bytes inside a record, where a conversion through a C string would stop at the first
// one.
std::string asString(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A 20-unit cube standing on the origin with a smaller cube as child node 2.
AppearanceWriter cube()
{
    AppearanceWriter w;
    // Bounds are a centre and half extents: (0, 0, 10) with (10, 10, 10) spans (-10, -10, 0) to
    // (10, 10, 20), the minimum and maximum the first test expects. The boxMesh calls below take
    // their boxes the same way.
    w.setBounds(Vector3(0, 0, 10), Vector3(10, 10, 10));
    w.cylinderHeight = 20.0f;
    w.cylinderRadius = 10.0f;
    w.collisionShape = 2;
    w.lodCount = 2;
    w.lodThresholds = {10000, 40000, 0, 0};
    AppearanceWriter::Node root;
    root.nameId = 1;
    // One mesh per level of detail. The second box is slightly smaller, so the two levels have
    // different radii and a switch of level shows in the node's radius.
    root.meshes = {AppearanceWriter::boxMesh(Vector3(0, 0, 10), Vector3(10, 10, 10), {200, 100, 50}),
                   AppearanceWriter::boxMesh(Vector3(0, 0, 10), Vector3(9, 9, 9), {200, 100, 50})};
    AppearanceWriter::Node child;
    child.nameId = 2;
    // Nodes refer to their parent by its nameId, not by its position in the list.
    child.parentNameId = 1;
    child.position = Vector3(0, 0, 25);
    child.meshes = {AppearanceWriter::boxMesh(Vector3(), Vector3(2, 2, 2), {10, 20, 30})};
    w.nodes = {root, child};
    return w;
}

// The mesh loader starts before the instance loader and stops after it. Tests fill an
// ArchiveWriter, pass it to open() and then ask for elements by id, so open() has to come before
// the first lookup.
class AppearanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BackgroundLoader::startMeshLoader(1 << 20, 100));
        ASSERT_TRUE(BackgroundLoader::startInstanceLoader(100));
    }
    void TearDown() override
    {
        // The archive goes first, while both loaders still run; left to the fixture's destructor
        // it would outlive them.
        archive.reset();
        BackgroundLoader::stopInstanceLoader();
        BackgroundLoader::stopMeshLoader();
    }
    void open(testsupport::ArchiveWriter& writer)
    {
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(writer.writeTo(dir.file("sappear.flx")));
        archive = std::make_unique<AppearanceArchive>(dir.file("sappear.flx"));
        ASSERT_TRUE(archive->isOpen());
    }

    testsupport::TempDir dir;
    std::unique_ptr<AppearanceArchive> archive;
};

TEST_F(AppearanceTest, CubeIsBuiltWithItsNodesMeshesAndBounds)
{
    testsupport::ArchiveWriter writer(10);
    writer.entry(0, asString(cube().bytes())).entry(5, asString(cube().bytes()));
    open(writer);

    std::unique_ptr<Element> element(getAppearanceElement(5));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->lodCount, 2);
    EXPECT_EQ(element->lodThresholds[1], 40000);
    EXPECT_FLOAT_EQ(element->cylinderHeight, 20.0f);
    EXPECT_EQ(element->collisionShape, 2);
    // The radius is the length of the half extents, sqrt(300) or about 17.32, so it reaches the
    // corners of the bounds and not just the faces.
    EXPECT_FLOAT_EQ(element->modelRadius, Vector3(10, 10, 10).length());
    EXPECT_EQ(element->minimum, Vector3(-10, -10, 0));
    EXPECT_EQ(element->maximum, Vector3(10, 10, 20));

    ElementInstance* root = element->root();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->firstChild, nullptr);
    EXPECT_EQ(root->firstChild->nameId, 2);
    EXPECT_EQ(root->flatNext, root->firstChild);
    ASSERT_NE(root->mesh(), nullptr);
    // A box has six faces of two triangles each, and its eight corners are shared between them.
    EXPECT_EQ(root->mesh()->record().triangleCount, 12);
    EXPECT_EQ(root->mesh()->record().positionCount, 8);
    EXPECT_EQ(root->mesh()->getMaterials().size(), 1u);
    ASSERT_NE(root->mesh()->nextLevel(), nullptr);
    EXPECT_EQ(root->firstChild->mesh()->nextLevel(), nullptr);
    EXPECT_EQ(root->localCentre, Vector3(0, 0, 10));

    // Placed and updated, the child's vertices sit at the element position + its offset.
    element->setPosition(Vector3(100, 200, 0));
    // World positions are read after update(), since setPosition() comes first and the vertices
    // have to follow it. The child's half size is 2, so x is 98 or 102 and z is 23 or 27; taking
    // the absolute difference accepts whichever corner is stored first.
    element->update();
    const MeshVertex& v = root->firstChild->mesh()->getVertices()[0];
    EXPECT_NEAR(std::abs(v.world.x - 100.0f), 2.0f, 1e-4);
    EXPECT_NEAR(std::abs(v.world.z - 25.0f), 2.0f, 1e-4);

    // Level 1: the root shows its second mesh, the child (one level) none.
    element->setLevelOfDetail(element->levelForDistance(20000));
    // meshes() is the head of the level chain and mesh() the link shown at present, so at level 1
    // the two differ.
    EXPECT_EQ(root->mesh(), root->meshes()->nextLevel());
    EXPECT_EQ(root->firstChild->mesh(), nullptr);
    EXPECT_FLOAT_EQ(root->radius, root->mesh()->record().radius);

    Element::Header header;
    // The header is read by id alone, without building an element. Its vectorC equals the upper
    // corner of the bounds for this cube, and entry 3 was never written, so reading it fails.
    ASSERT_TRUE(Element::readHeader(5, header));
    EXPECT_EQ(header.centre, Vector3(0, 0, 10));
    EXPECT_FLOAT_EQ(header.cylinderRadius, 10.0f);
    EXPECT_EQ(header.vectorC, Vector3(10, 10, 20));
    EXPECT_FALSE(Element::readHeader(3, header));
    EXPECT_TRUE(archive->hasAppearance(5));
    EXPECT_FALSE(archive->hasAppearance(8000));
}

// Four kinds of damage, an empty entry and two ids outside the ten-entry archive must each still
// give an element with the cube's mesh, which entry 0 supplies.
TEST_F(AppearanceTest, DamagedOrMissingRecordsFallBackToAppearanceZero)
{
    const std::vector<std::uint8_t> good = cube().bytes();
    std::vector<std::uint8_t> badTable = good;
    detail::storeU32(badTable.data() + AppearanceRecord::HeaderSize, 0x7FFFFFF0u); // node record offset
    std::vector<std::uint8_t> badMesh = good;
    // The root's level-0 mesh record claims more triangles than its bytes hold.
    const std::uint32_t block = detail::loadU32(badMesh.data() + AppearanceRecord::HeaderSize + 4) & ~3u;
    // The masked word is the byte offset of the mesh data, its low two bits being no part of the
    // offset. The triangle count lies 56 bytes into the mesh record, which starts 4 bytes after
    // that offset.
    detail::storeU32(badMesh.data() + block + 4 + 56, 5000);
    std::vector<std::uint8_t> badCount = good;
    detail::storeU32(badCount.data(), 0x10000000u);

    testsupport::ArchiveWriter writer(10);
    writer.entry(0, asString(good)).entry(6, asString(badTable)).entry(7, asString(badMesh)).entry(8, asString(badCount));
    writer.entry(9, std::string(100, '\x01'));
    open(writer);

    std::string log;
    // The sink writes into the local string by reference, so the previous sink has to be back in
    // place before the string goes out of scope.
    const LogSink previous = setLogSink([&log](const char* text) { log += text; });
    for (int id : {6, 7, 8, 9, 3, 8000, -1}) {
        std::unique_ptr<Element> element(getAppearanceElement(id));
        ASSERT_NE(element, nullptr) << id;
        EXPECT_EQ(element->root()->mesh()->record().triangleCount, 12) << id;
    }
    // A second request for the same damaged id gives the damage message a chance to appear twice,
    // which the search from first + 1 below would find.
    std::unique_ptr<Element> again(getAppearanceElement(7));
    setLogSink(previous);
    for (const char* text : {"Appearance 6\n", "Appearance 7\n", "Appearance 8\n", "Appearance 9\n", "Appearance 3\n"})
        EXPECT_NE(log.find(text), std::string::npos) << text << log;
    // The damage itself is reported once per appearance.
    const std::string damaged = "Appearance 7 is damaged";
    const auto first = log.find(damaged);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(damaged, first + 1), std::string::npos) << log;
}

TEST_F(AppearanceTest, LevelsWithoutMeshLeaveNoGapAndOffsetLowBitsAreIgnored)
{
    AppearanceWriter w = cube();
    w.lodCount = 3;
    w.nodes.resize(1);
    // Level 1 is an empty list. The chain then links level 0 straight to level 2, so a link's
    // place in the chain need not equal its level number.
    w.nodes[0].meshes = {AppearanceWriter::boxMesh(Vector3(), Vector3(1, 1, 1), {1, 2, 3}), {},
                         AppearanceWriter::boxMesh(Vector3(), Vector3(3, 3, 3), {1, 2, 3})};
    std::vector<std::uint8_t> bytes = w.bytes();
    // The offset is stored little-endian, so its first byte holds the two lowest bits. The element
    // must still build from the same node record.
    bytes[AppearanceRecord::HeaderSize] |= 3; // node record offset with its low bits set
    testsupport::ArchiveWriter writer(2);
    writer.entry(0, asString(cube().bytes())).entry(1, asString(bytes));
    open(writer);

    std::unique_ptr<Element> element(getAppearanceElement(1));
    ASSERT_NE(element, nullptr);
    Mesh* chain = element->root()->meshes();
    ASSERT_NE(chain->nextLevel(), nullptr);
    EXPECT_EQ(chain->nextLevel()->nextLevel(), nullptr);
    // The half size of 3 identifies the second link as the level 2 box.
    EXPECT_FLOAT_EQ(chain->nextLevel()->record().boxMaximum.x, 3.0f);
}

} // namespace
