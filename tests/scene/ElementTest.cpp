// Meshes' material animation, element trees: levels of detail, alpha, scale, transforms, and
// attaching and detaching subtrees with their instance numbers and bounds.

#include "scene/Element.h"
#include "scene/MeshBuffer.h"

#include "tools/AppearanceWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

// A mesh over a one-material packed box whose material animates as given.
std::unique_ptr<Mesh> animatedMesh(Material material, std::vector<std::uint8_t>& storage)
{
    // The packed bytes go into the caller's vector so that they last as long as the mesh built
    // from them.
    storage = AppearanceWriter::boxMesh(Vector3(), Vector3(1, 1, 1), {1, 2, 3}, Mesh::RecordAnimated, &material);
    auto mesh = std::make_unique<Mesh>();
    EXPECT_TRUE(mesh->initFromArchive(-1, storage, 0));
    return mesh;
}

// The numbers are narrowed to bytes, so they must lie within 0 to 255. The last frame tick is left
// at its default, which the table uses for an animation that has not started.
Material animation(int mode, int first, int last, int fps, int current)
{
    Material m;
    m.animationMode = static_cast<std::uint8_t>(mode);
    m.firstFrame = static_cast<std::uint8_t>(first);
    m.lastFrame = static_cast<std::uint8_t>(last);
    m.framesPerSecond = static_cast<std::uint8_t>(fps);
    m.frame = static_cast<std::uint8_t>(current);
    return m;
}

// Steps one material through given ticks and compares the frame after each step. The number of
// frames due is the elapsed milliseconds times the rate: 300 ms at 10 frames a second is three
// frames.
TEST(MeshTest, MaterialFramesStepByMode)
{
    struct Case {
        const char* name;
        Material material;
        std::vector<std::pair<std::uint32_t, int>> steps; // tick, expected frame after the step
        // The flag comes up only on a step past the last frame: reaching frame 5 at 1300 leaves it
        // clear, and it is set by 1500.
        bool onceFinished;
    };
    Material started = animation(Material::Once, 2, 5, 10, 2);
    started.lastFrameTick = 1000;
    // From frame 3, 500 ms at 4 frames a second is two steps, which wrap over 3 to 0 and on to 1.
    Material loop = animation(Material::Loop, 0, 3, 4, 3);
    loop.lastFrameTick = 1000;
    // The direction has to be remembered between steps, since frame 1 is passed both on the way up
    // and on the way down.
    Material pingPong = animation(Material::PingPong, 0, 2, 10, 0);
    pingPong.lastFrameTick = 1000;
    // First and last frame are equal, so 40 frames' worth of time must leave it at 3.
    Material still = animation(Material::Loop, 3, 3, 10, 3);
    still.lastFrameTick = 1000;
    const Case cases[] = {
        {"once", started, {{1300, 5}}, false},
        {"once at its end", started, {{1300, 5}, {1400, 5}, {1500, 5}}, true},
        {"loop", loop, {{1500, 1}}, false},
        {"ping-pong", pingPong, {{1100, 1}, {1200, 2}, {1300, 1}, {1400, 0}, {1500, 1}}, false},
        {"one frame", still, {{5000, 3}}, false},
        {"not started", animation(Material::Loop, 0, 3, 4, 2), {{7000, 0}, {7250, 1}}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> storage;
        auto mesh = animatedMesh(c.material, storage);
        // The steps run on the same mesh, so each one starts from the frame and tick that the one
        // before left. The unstarted row depends on this: its first step goes to frame 0 and
        // records 7000, from which 250 ms is one frame.
        for (const auto& [tick, frame] : c.steps) {
            mesh->stepMaterialFrames(tick);
            EXPECT_EQ(mesh->getMaterials()[0].frame, frame) << c.name << " at " << tick;
        }
        EXPECT_EQ((mesh->flags & Mesh::OnceFinished) != 0, c.onceFinished) << c.name;
    }

    std::vector<std::uint8_t> storage;
    Material random = animation(Material::Random, 4, 7, 100, 4);
    // A tick other than 0 makes the animation count as already running.
    random.lastFrameTick = 1;
    auto mesh = animatedMesh(random, storage);
    std::set<int> seen;
    // There are 199 steps for four frames, so missing one of them by chance is practically
    // impossible. Comparing whole sets also catches a frame outside 4 to 7.
    for (std::uint32_t t = 100; t < 20000; t += 100) {
        mesh->stepMaterialFrames(t);
        seen.insert(mesh->getMaterials()[0].frame);
    }
    EXPECT_EQ(seen, (std::set<int>{4, 5, 6, 7}));

    Material eight = animation(Material::Script, 0, 8, 10, 1);
    eight.baseAlpha = 200;
    auto framed = animatedMesh(eight, storage);
    // Frame 9 lies past the last frame, 8, so the call is ignored and the frame stays at 1.
    framed->setMaterialFrame(-1, 9);
    EXPECT_EQ(framed->getMaterials()[0].frame, 1);
    framed->setMaterialFrame(-1, 6);
    EXPECT_EQ(framed->getMaterials()[0].frame, 6);
    EXPECT_NE(framed->getMaterials()[0].lastFrameTick, 0u);

    // The alpha is scaled from the base alpha of 200, not from the current alpha, so repeated
    // calls would not fade the material further.
    framed->setAlpha(128);
    EXPECT_EQ(framed->getMaterials()[0].alpha, 100); // truncate(128 / 255 x 200)
}

TEST(MeshBufferBuildTest, TrianglesShareExactPositionsAndPackToTheStoredLayout)
{
    auto buffer = MeshBuffer::withCapacity(4);
    // Two equal corners make a triangle without area. It is refused with null before anything is
    // stored, so no position is left behind.
    EXPECT_EQ(buffer->addTriangle(Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(2, 0, 0)), nullptr);
    EXPECT_EQ(buffer->positionCount(), 0);
    ASSERT_NE(buffer->addTriangle(Vector3(0, 0, 0), Vector3(0, 50, 0), Vector3(50, 0, 0)), nullptr);
    buffer->allocVertexBuffer(1);
    EXPECT_EQ(buffer->packedSize(), 332u);
    // Two of these corners equal corners of the first triangle exactly and reuse their positions,
    // so the count is 4 and not 6.
    ASSERT_NE(buffer->addTriangle(Vector3(0, 50, 0), Vector3(50, 50, 0), Vector3(50, 0, 0)), nullptr);
    EXPECT_EQ(buffer->positionCount(), 4);
    buffer->computeBounds(true);
    EXPECT_EQ(buffer->flags & MeshBuffer::SizeClassMask, 0x4u);
    // Done before packing, because the record below is checked for lists that are already in
    // order.
    buffer->sortIndexLists();
    const std::vector<std::uint8_t> packed = buffer->pack();
    ASSERT_EQ(packed.size(), buffer->packedSize());
    MeshRecord record;
    ASSERT_TRUE(MeshRecord::parse(packed, record));
    EXPECT_EQ(record.flags & 0x1u, 0u);
    EXPECT_EQ(record.triangleCount, 2);
    EXPECT_EQ(record.positionCount, 4);
    // Every corner's stored link reaches the position its index names.
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 3; ++c) {
            // Corners are 28 bytes apart from the start of the triangle. The link at byte 4 is
            // relative to the corner itself, so a packed mesh can sit at any address without
            // adjusting it.
            const std::uint8_t* corner = record.triangle(i) + c * 28;
            const std::int32_t link = MeshBuffer::field<std::int32_t>(corner, 4);
            EXPECT_EQ(corner + link, record.positions + 12 * record.cornerIndex(i, c));
        }
    // Order 2 (descending largest x): both triangles reach x = 50, order 3 by largest y.
    const std::uint8_t* list = record.indexLists[0];
    // A list has two-byte entries with an end mark on either side. With two triangles the marks
    // are at bytes 0 and 6, and the triangle numbers lie between them at 2 and 4.
    EXPECT_EQ(MeshBuffer::field<std::uint16_t>(list, 0), 0xFFFF);
    EXPECT_EQ(MeshBuffer::field<std::uint16_t>(list, 6), 0xFFFF);
    EXPECT_EQ(MeshBuffer::field<std::uint16_t>(record.indexLists[1], 2), 0); // smallest y: triangle 0 at 0

    // The attachment set packs beside the drawn set and reaches its own positions.
    ASSERT_NE(buffer->addAttachTriangle(Vector3(0, 0, 9), Vector3(0, 1, 9), Vector3(1, 0, 9)), nullptr);
    const std::vector<std::uint8_t> withAttach = buffer->pack();
    // One more triangle takes 124 bytes and its three new positions take 12 each, which makes 36.
    EXPECT_EQ(withAttach.size(), packed.size() + 124 + 36);
    MeshRecord attached;
    ASSERT_TRUE(MeshRecord::parse(withAttach, attached));
    ASSERT_EQ(attached.attachTriangleCount, 1);
    EXPECT_EQ(attached.attachPosition(0).z, 9.0f);
    // Corner 1 starts 28 bytes in and must link to position 1, 12 bytes into the attachment set's
    // own positions and not into the drawn set's.
    const std::uint8_t* attachCorner = attached.attachTriangle(0) + 28;
    EXPECT_EQ(attachCorner + MeshBuffer::field<std::int32_t>(attachCorner, 4), attached.attachPositions + 12);
    Mesh mesh;
    ASSERT_TRUE(mesh.initFromArchive(-1, withAttach, 0));
    EXPECT_EQ(mesh.getAttachVertices().size(), 3u);

    // Damage is refused: a count past the bytes, an offset inside the header, a corner index.
    std::vector<std::uint8_t> bad = packed;
    // Each damaged copy starts again from the good bytes, so a refusal has a single cause. The
    // record holds two triangles, and a count of 3 would read beyond them.
    bad[MeshRecord::TriangleCountField] = 3;
    EXPECT_FALSE(MeshRecord::parse(bad, record));
    bad = packed;
    bad[MeshRecord::PositionsOffset] = 8;
    bad[MeshRecord::PositionsOffset + 1] = 0;
    EXPECT_FALSE(MeshRecord::parse(bad, record));
    bad = packed;
    // The mesh has four positions, so index 9 points past them.
    bad[MeshRecord::HeaderSize] = 9; // corner 0's position index
    EXPECT_FALSE(MeshRecord::parse(bad, record));
    // A single missing byte at the end is enough for a refusal.
    EXPECT_FALSE(MeshRecord::parse(std::span<const std::uint8_t>(packed.data(), packed.size() - 1), record));
}

TEST(MeshBufferBuildTest, SortingByMaterialGroupsTrianglesIntoMaterials)
{
    auto buffer = MeshBuffer::withCapacity(4);
    // The equal keys are kept apart on purpose, so sorting has to move triangles to bring the two
    // fives together. The key -1 sorts first.
    const std::int32_t keys[] = {5, -1, 5, 3};
    for (int i = 0; i < 4; ++i) {
        std::uint8_t* t = buffer->addTriangle(Vector3(10.0f * i, 0, 0), Vector3(10.0f * i, 5, 0),
                                              Vector3(10.0f * i + 5, 0, 0));
        // The key is written straight into the triangle that addTriangle returned.
        MeshBuffer::setField(t, MeshBuffer::TriangleTexture, keys[i]);
    }
    buffer->sortByMaterial();
    const std::int32_t sorted[] = {-1, 3, 5, 5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(MeshBuffer::field<std::int32_t>(buffer->getTriangle(i), MeshBuffer::TriangleTexture), sorted[i]);
        // Moving a triangle must carry its corners' indices along; a corner that kept the index of
        // another triangle would name the wrong position.
        for (int c = 0; c < 3; ++c) {
            const int index = MeshBuffer::field<std::int32_t>(buffer->getCorner(i, c), MeshBuffer::CornerVertex);
            EXPECT_EQ(buffer->cornerPosition(i, c), buffer->position(index));
        }
    }
    ASSERT_EQ(buffer->materialCount(), 3);
    // The third group, for key 5: it starts at triangle 2 and holds two, matching the sorted order
    // above.
    const std::uint8_t* m = buffer->getMaterials() + 2 * MeshBuffer::MaterialSize;
    EXPECT_EQ(MeshBuffer::field<std::uint16_t>(m, MeshBuffer::MaterialBitmap), 5);
    EXPECT_EQ(MeshBuffer::field<std::uint16_t>(m, MeshBuffer::MaterialFirst), 2);
    EXPECT_EQ(MeshBuffer::field<std::uint16_t>(m, MeshBuffer::MaterialCount), 2);
    EXPECT_EQ(MeshBuffer::field<std::uint32_t>(buffer->getMaterials(), MeshBuffer::MaterialFlags), 0x1u);
    // The triangles share no corner, so the y values are four fives and eight zeros: 20 over 12.
    EXPECT_FLOAT_EQ(buffer->computeCentroid().y, 5.0f / 3.0f); // 12 positions, a third at y = 5
}

// A node with a box mesh of the given half size at position, named id.
ElementInstance* boxNode(int id, const Vector3& position, float half, std::vector<std::vector<std::uint8_t>>& keep)
{
    // The outer vector may grow with later nodes. That moves the inner vectors but not their heap
    // storage, so bytes in use by earlier meshes stay at their address.
    keep.push_back(AppearanceWriter::boxMesh(Vector3(), Vector3(half, half, half), {1, 1, 1}));
    auto mesh = std::make_unique<Mesh>();
    mesh->initFromArchive(-1, keep.back(), 0);
    // Returned as a bare pointer. The element takes it over when it accepts the node; after a
    // refusal the caller still has to delete it.
    auto* node = new ElementInstance;
    node->setMeshChain(std::move(mesh));
    node->nameId = id;
    node->bindPosition = node->localPosition = position;
    return node;
}

TEST(ElementTest, LevelsAlphaAndScale)
{
    Element e;
    e.lodCount = 3;
    // Three levels need two thresholds, and a threshold belongs to the nearer level: 100 is still
    // level 0 and 101 is level 1. Beyond the last threshold the last level holds, however far
    // away.
    e.lodThresholds[0] = 100;
    e.lodThresholds[1] = 400;
    const std::pair<int, int> levels[] = {{50, 0}, {100, 0}, {101, 1}, {400, 1}, {10000, 2}};
    for (const auto& [distance, level] : levels)
        EXPECT_EQ(e.levelForDistance(distance), level) << distance;

    std::vector<std::vector<std::uint8_t>> keep;
    ElementInstance* root = boxNode(1, Vector3(), 1, keep);
    ASSERT_TRUE(e.addNode(root));
    ElementInstance* plain = boxNode(2, Vector3(0, 0, 5), 1, keep);
    // The parent is found by name when the node is added, so it must already be in the element.
    plain->parentNameId = 1;
    ElementInstance* own = boxNode(3, Vector3(0, 0, 9), 1, keep);
    own->parentNameId = 1;
    // The flag takes the node out of the element's alpha: it keeps its 200 while the root and the
    // plain node go to 128.
    own->flags |= ElementInstance::OwnAlpha;
    own->setAlpha(200, -1);
    ElementInstance* orphan = boxNode(4, Vector3(), 1, keep);
    orphan->parentNameId = 77;
    ASSERT_TRUE(e.addNode(plain));
    ASSERT_TRUE(e.addNode(own));
    // No node is named 77, so the element refuses the orphan and does not take ownership of it.
    EXPECT_FALSE(e.addNode(orphan));
    delete orphan;
    EXPECT_EQ(e.findNode(3, nullptr, 0), own);
    e.setAlpha(128);
    EXPECT_EQ(root->mesh()->getMaterials()[0].alpha, 128);
    EXPECT_EQ(plain->mesh()->getMaterials()[0].alpha, 128);
    EXPECT_EQ(own->mesh()->getMaterials()[0].alpha, 200);
    // The element's alpha goes into the node's materials and leaves the node's own factor at 255.
    EXPECT_EQ(plain->alpha, 255);

    e.modelRadius = 10.0f;
    // An uneven scale grows the bounding radius by its largest axis, 10 times 2, so the sphere
    // still encloses the stretched element.
    e.setScale(Vector3(2, 1, 1));
    EXPECT_FLOAT_EQ(e.radius, 20.0f);
    EXPECT_FLOAT_EQ(plain->inheritedScale, 2.0f);

    // A second update without change recomputes nothing; a billboard is redone every time.
    e.update();
    const MeshVertex first = plain->mesh()->getVertices()[0];
    // The box reaches 1 above and below the child's height of 5, and the scale along z is 1, so
    // the vertex is at 4 or 6.
    EXPECT_NEAR(std::abs(first.world.z - 5.0f), 1.0f, 1e-5);
    EXPECT_TRUE(plain->meshTransformed);
    EXPECT_EQ(plain->flags & ElementInstance::Stale, 0u);
    // A value that no transform would produce here: if the second update recomputed the vertices,
    // it would be overwritten.
    plain->mesh()->getVertices()[0].world = Vector3(99, 99, 99);
    e.update();
    EXPECT_EQ(plain->mesh()->getVertices()[0].world, Vector3(99, 99, 99));
    e.setPosition(Vector3(10, 0, 0));
    // The change of position makes the vertices stale, so the marker is replaced and the vertex
    // lands 10 units further along x than at first.
    e.update();
    EXPECT_FLOAT_EQ(plain->getWorldPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(plain->mesh()->getVertices()[0].world.x, first.world.x + 10.0f);

    e.setLevelOfDetail(3); // past lodCount: nothing
    EXPECT_EQ(e.levelOfDetail(), 0);
    e.setLevelOfDetail(1);
    EXPECT_EQ(e.levelOfDetail(), 1);
    EXPECT_EQ(root->mesh(), nullptr); // one-level chains show nothing at level 1
}

// Gives the element a root box and a child box 5 above it; answers the child.
ElementInstance* addRootAndChild(Element& e, std::vector<std::vector<std::uint8_t>>& keep)
{
    EXPECT_TRUE(e.addNode(boxNode(1, Vector3(), 1, keep)));
    ElementInstance* child = boxNode(2, Vector3(0, 0, 5), 1, keep);
    // Has to be set before the node is added, since the element looks up the parent then.
    child->parentNameId = 1;
    EXPECT_TRUE(e.addNode(child));
    return child;
}

// Placements between updates mark the nodes once; whatever happens in between, the next update
// still recomputes every node for the element's last placement.
TEST(ElementTest, PlacementsBetweenUpdatesReachEveryNode)
{
    // What happens while the nodes are already marked as stale: nothing, a node that is not stale
    // joins, or one node is brought up to date by itself.
    enum Between { Nothing, NodeAdded, NodeRefreshedAlone };
    for (const Between between : {Nothing, NodeAdded, NodeRefreshedAlone}) {
        SCOPED_TRACE(between);
        std::vector<std::vector<std::uint8_t>> keep;
        Element e;
        ElementInstance* child = addRootAndChild(e, keep);
        // Starts from an element without stale nodes, so the marks seen later come from the
        // placements below.
        e.updateTransforms();

        e.setPosition(Vector3(3, 0, 0));
        e.setOrientation(Quaternion::fromAxisAngle(Vector3::unitZ, 0.5f));
        e.setPosition(Vector3(7, 0, 0));
        ElementInstance* added = nullptr;
        if (between == NodeAdded) {
            added = boxNode(3, Vector3(0, 2, 0), 1, keep);
            // Having no flags set, the new node does not count as stale. The next placement must
            // mark it although the element had already marked its other nodes.
            added->flags = 0; // brought in up to date
            ASSERT_NE(e.attachAtNode(added, 1, 0), 0u);
        } else if (between == NodeRefreshedAlone) {
            // Updates the child without the rest of the tree, so its stale mark goes while the
            // others keep theirs.
            e.updateMatrix();
            child->updateFrom(e.getOrientation().toTransposedMatrix(), e.worldMatrix());
            // Tells the element that its nodes are no longer marked throughout. Without it the
            // next placement could skip the marking and leave the child at the old place.
            e.nodeRefreshed();
            EXPECT_EQ(child->flags & ElementInstance::Stale, 0u);
        }
        e.setPosition(Vector3(10, 20, 30));
        e.setOrientation(Quaternion::identity);
        EXPECT_NE(child->flags & ElementInstance::Stale, 0u);
        if (added) {
            EXPECT_NE(added->flags & ElementInstance::Stale, 0u);
        }

        e.updateTransforms();
        EXPECT_EQ(e.root()->getWorldPosition(), Vector3(10, 20, 30));
        // The last orientation is the identity, so the child's offset of 5 is added along z
        // unturned. The added node's 2 along y works the same way.
        EXPECT_EQ(child->getWorldPosition(), Vector3(10, 20, 35));
        if (added) {
            EXPECT_EQ(added->getWorldPosition(), Vector3(10, 22, 30));
        }
    }
}

// An element moved, turned, rescaled and re-centred in any order between matrix updates answers the
// matrices, centre and node places of an element placed once at its last pose.
TEST(ElementTest, MatricesFollowEveryChangeOfPose)
{
    const Quaternion turned = Quaternion::fromAxisAngle(Vector3(0.3f, -0.4f, 0.866f), 0.7f);
    const Quaternion other = Quaternion::fromAxisAngle(Vector3::unitX, -1.2f);
    struct Step {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture; the two rotations
        // are handed to each of them as arguments.
        void (*change)(Element&, const Quaternion&, const Quaternion&);
    };
    const Step steps[] = {
        {"moved", [](Element& e, const Quaternion&, const Quaternion&) { e.setPosition(Vector3(10.5f, -3, 7)); }},
        {"turned", [](Element& e, const Quaternion& q, const Quaternion&) { e.setOrientation(q); }},
        {"moved again", [](Element& e, const Quaternion&, const Quaternion&) { e.setPosition(Vector3(-40, 2.25f, 1)); }},
        {"turned the same way", [](Element& e, const Quaternion& q, const Quaternion&) { e.setOrientation(q); }},
        {"moved and turned", [](Element& e, const Quaternion&, const Quaternion& q) {
             // Here the second rotation is used, so the turn differs from the one already in
             // place. The next step swaps the order of turning and moving.
             e.setPosition(Vector3(100, 200, 300));
             e.setOrientation(q);
         }},
        {"turned and moved", [](Element& e, const Quaternion& q, const Quaternion&) {
             e.setOrientation(q);
             e.setPosition(Vector3(1, 2, 3));
         }},
        {"rescaled", [](Element& e, const Quaternion&, const Quaternion&) { e.setScale(Vector3(2, 0.5f, 3)); }},
        {"moved when rescaled", [](Element& e, const Quaternion&, const Quaternion&) { e.setPosition(Vector3(9, 9, 9)); }},
        {"rescaled back", [](Element& e, const Quaternion&, const Quaternion&) { e.setScale(Vector3(1, 1, 1)); }},
        {"re-centred", [](Element& e, const Quaternion&, const Quaternion&) { e.setBoundingCentre(Vector3(0, 0, 4)); }},
        {"nodes invalidated", [](Element& e, const Quaternion&, const Quaternion&) { e.invalidateNodes(); }},
        {"turned to the identity", [](Element& e, const Quaternion&, const Quaternion&) {
             e.setOrientation(Quaternion::identity);
         }},
    };
    std::vector<std::vector<std::uint8_t>> keep;
    Element e;
    ElementInstance* child = addRootAndChild(e, keep);
    e.updateTransforms();
    // The changes pile up on one element, so each step also starts from whatever cached state the
    // earlier ones left behind.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(e, turned, other);
        e.updateTransforms();

        // The reference has no history: it gets the final pose once, so a difference can only come
        // from how the other element kept its matrices.
        Element placed;
        ElementInstance* placedChild = addRootAndChild(placed, keep);
        placed.setScale(e.getScale());
        placed.setOrientation(e.getOrientation());
        placed.setPosition(e.getPosition());
        placed.setBoundingCentre(e.centre);
        placed.updateTransforms();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column) {
                // Compared for exact equality, so the matrices must follow from the pose by the
                // same arithmetic and may not gather rounding errors from step to step.
                EXPECT_EQ(e.worldMatrix().m[row][column], placed.worldMatrix().m[row][column]) << row << column;
                EXPECT_EQ(e.inverseWorldMatrix().m[row][column], placed.inverseWorldMatrix().m[row][column])
                    << row << column;
            }
        EXPECT_EQ(e.getWorldCentre(), placed.getWorldCentre());
        EXPECT_EQ(child->getWorldPosition(), placedChild->getWorldPosition());
    }
}

TEST(ElementTest, AttachingNumbersSubtreesAndDetachingGivesThemBack)
{
    std::vector<std::vector<std::uint8_t>> keep;
    Element e;
    ASSERT_TRUE(e.addNode(boxNode(1, Vector3(), 1, keep)));
    std::vector<std::uint32_t> numbers;
    // One attempt more than there are numbers: 62 succeed, and the last one gets 0 and stays with
    // the caller, who deletes it.
    for (int i = 0; i < 63; ++i) {
        ElementInstance* part = boxNode(10, Vector3(), 1, keep);
        numbers.push_back(e.attachAtNode(part, 1, 0));
        if (numbers.back() == 0)
            delete part;
    }
    EXPECT_EQ(numbers[0], 1u);
    // Each number has a single bit below the top one: 31 of them use bits 0 to 30 alone, and the
    // next 31 repeat those bits with the top bit set, from 0x80000001 to 0xC0000000.
    EXPECT_EQ(numbers[30], 0x40000000u);
    EXPECT_EQ(numbers[31], 0x80000001u);
    EXPECT_EQ(numbers[61], 0xC0000000u);
    EXPECT_EQ(numbers[62], 0u);
    // A missing subtree has its own answer, different from the 0 for having run out of numbers.
    EXPECT_EQ(e.attachSubtree(nullptr, e.root()), static_cast<std::uint32_t>(-2));

    // The full mask takes off the attachments of both halves at once and returns them linked as
    // siblings.
    ElementInstance* chain = e.detachInstance(0xFFFFFFFFu);
    int detached = 0;
    while (chain) {
        // The next piece is read and the link cut before the delete, so the walk does not touch
        // freed memory.
        ElementInstance* next = chain->nextSibling;
        chain->nextSibling = nullptr;
        EXPECT_EQ(chain->instance, 0u);
        delete chain;
        chain = next;
        ++detached;
    }
    EXPECT_EQ(detached, 62);
    EXPECT_EQ(e.root()->firstChild, nullptr);
    ElementInstance* again = boxNode(10, Vector3(), 1, keep);
    // Detaching released the numbers, so counting starts at 1 again.
    EXPECT_EQ(e.attachAtNode(again, 1, 0), 1u);
    EXPECT_EQ(e.findNodeByInstance(nullptr, 1), again);

    // A sibling chain attaches whole, all with one number, and the flat order takes it in.
    ElementInstance* a = boxNode(20, Vector3(), 1, keep);
    a->nextSibling = boxNode(21, Vector3(), 1, keep);
    const std::uint32_t n = e.attachSubtree(a, again);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(a->nextSibling->instance, 2u);
    int count = 0;
    // The count takes in the root, the part attached before and the two siblings, so the flat
    // order covers the whole chain and not just its first node.
    for (bool more = e.nodeCursor.first(); more; more = e.nodeCursor.next() != nullptr)
        ++count;
    EXPECT_EQ(count, 4);
    EXPECT_EQ(e.lastNode(), a->nextSibling);
}

TEST(ElementTest, DetachingAnInstanceLeavesOtherAttachmentsOnTheElement)
{
    std::vector<std::vector<std::uint8_t>> keep;
    Element e;
    ASSERT_TRUE(e.addNode(boxNode(1, Vector3(), 1, keep)));
    ElementInstance* shield = boxNode(30, Vector3(), 1, keep);
    ElementInstance* boss = boxNode(31, Vector3(), 1, keep);
    // The subtree is linked by hand before it is attached, so both directions have to be set.
    shield->firstChild = boss;
    boss->parent = shield;
    ASSERT_EQ(e.attachAtNode(shield, 1, 0), 1u);
    ElementInstance* gem = boxNode(40, Vector3(), 1, keep);
    // The gem hangs inside the shield's subtree but came by a separate call, so it has its own
    // number.
    ASSERT_EQ(e.attachSubtree(gem, boss), 2u);

    ElementInstance* off = e.detachInstance(1);
    ASSERT_EQ(off, shield);
    EXPECT_EQ(shield->nextSibling, nullptr);
    EXPECT_EQ(shield->firstChild, boss); // detached below it, hung back under it
    EXPECT_EQ(boss->firstChild, nullptr);
    // Detaching goes by number and not by position in the tree. The gem's parent leaves, so the
    // gem moves up to the root instead of going with it.
    EXPECT_EQ(gem->parent, e.root()); // another attachment stays with the element
    EXPECT_EQ(gem->instance, 2u);
    // The mask keeps one bit for each number in use: number 1 is free again and number 2 is still
    // taken.
    EXPECT_EQ(e.instanceMaskLow, 2u);
    delete shield;
}

TEST(ElementTest, GraftingHangsEachNodeUnderItsNamesake)
{
    std::vector<std::vector<std::uint8_t>> keep;
    Element body;
    ASSERT_TRUE(body.addNode(boxNode(1, Vector3(), 1, keep)));
    ElementInstance* arm = boxNode(2, Vector3(5, 0, 0), 1, keep);
    arm->parentNameId = 1;
    ASSERT_TRUE(body.addNode(arm));

    // Armour: pieces named like the body's nodes, and one the body lacks.
    ElementInstance* chest = boxNode(1, Vector3(0, 0, 3), 1, keep);
    ElementInstance* sleeve = boxNode(2, Vector3(1, 1, 1), 1, keep);
    ElementInstance* cape = boxNode(9, Vector3(), 1, keep);
    // The sleeve and the cape are siblings under the chest, but grafting takes the pieces one by
    // one and gives each its own parent by name.
    chest->firstChild = sleeve;
    sleeve->nextSibling = cape;
    const std::uint32_t n = body.graftSubtree(chest);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(chest->parent, body.root());
    EXPECT_EQ(sleeve->parent, arm);
    // The piece now sits at its namesake, so its own offset of 1, 1, 1 is dropped; kept, it would
    // shift the sleeve away from the arm.
    EXPECT_EQ(sleeve->localPosition, Vector3());
    EXPECT_EQ(sleeve->instance, 1u);
    int count = 0;
    for (ElementInstance* node = body.root(); node; node = node->flatNext)
        ++count;
    EXPECT_EQ(count, 4); // the cape found no node and is gone
    // The pieces hung at two different nodes, yet they come back as one sibling chain because they
    // share the number.
    ElementInstance* off = body.detachInstance(n);
    int pieces = 0;
    while (off) {
        ElementInstance* next = off->nextSibling;
        off->nextSibling = nullptr;
        delete off;
        off = next;
        ++pieces;
    }
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ(body.root()->firstChild, arm);
    EXPECT_EQ(arm->firstChild, nullptr);
}

TEST(ElementTest, DetachingTheRootAndBounds)
{
    std::vector<std::vector<std::uint8_t>> keep;
    Element e;
    ElementInstance* root = boxNode(1, Vector3(), 1, keep);
    ASSERT_TRUE(e.addNode(root));
    for (int id : {2, 3}) {
        // The children stand at heights 20 and 30, so the further one decides the element's
        // radius.
        ElementInstance* child = boxNode(id, Vector3(0, 0, 10.0f * id), 2, keep);
        child->parentNameId = 1;
        ASSERT_TRUE(e.addNode(child));
    }
    e.computeBounds();
    // The root's own sphere against the children's: |(0,0,30)| + the child's sphere.
    const float childSphere = e.findNode(3, nullptr, 0)->mesh()->record().radius;
    EXPECT_FLOAT_EQ(e.modelRadius, 30.0f + childSphere);

    // The root is taken without its children. Another node takes its place, so the children still
    // have a parent and keep their order, and the caller owns the node taken off.
    ElementInstance* taken = e.detachNode(root, false);
    EXPECT_EQ(taken, root);
    ASSERT_NE(e.root(), nullptr);
    EXPECT_NE(e.root(), root);
    EXPECT_EQ(e.root()->firstChild->nameId, 2);
    EXPECT_EQ(e.root()->firstChild->nextSibling->nameId, 3);
    EXPECT_EQ(e.root()->firstChild->parent, e.root());
    delete taken;
    EXPECT_EQ(e.detachNode(nullptr, true), nullptr);

    // A root without mesh at the origin with identity orientation and one child takes its bounds.
    Element single;
    auto* bare = new ElementInstance;
    bare->nameId = 5;
    ASSERT_TRUE(single.addNode(bare));
    ElementInstance* only = boxNode(6, Vector3(), 3, keep);
    only->parentNameId = 5;
    ASSERT_TRUE(single.addNode(only));
    single.computeBounds();
    // The child's radius is taken over as it is. The bare root adds nothing, since it has no mesh
    // and no offset.
    EXPECT_FLOAT_EQ(single.modelRadius, only->mesh()->record().radius);
}

} // namespace
