/*
 * Checks how attachment points are found on an item's model and where they lie in the world. The
 * fixture builds a small model of two nodes whose marked faces differ in kind and class, then ties
 * it to an item through the fake world. Searches walk the faces node by node, each continuing from
 * the point found before, and a found point reads the model's place again whenever its position is
 * asked for.
 */
#include "FakeUsecodeWorld.h"

#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/MeshBuffer.h"
#include "usecode/MeshAttachPoint.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr float quarterTurn = 1.5707963f;

struct Face {
    Vector3 corners[3];
    std::uint8_t attachKind;
    std::uint8_t attachClass;
};

// A mesh whose attachment set holds the faces, their kind and class in bytes 122 and 123.
std::unique_ptr<Mesh> meshOf(const std::vector<Face>& faces)
{
    auto buffer = MeshBuffer::withCapacity(static_cast<int>(faces.size()));
    for (const Face& f : faces) {
        // The call returns the bytes of the new triangle, so its kind and class can be written in
        // place before the mesh takes the buffer.
        std::uint8_t* t = buffer->addAttachTriangle(f.corners[0], f.corners[1], f.corners[2]);
        t[122] = f.attachKind;
        t[123] = f.attachClass;
    }
    auto mesh = std::make_unique<Mesh>();
    mesh->initFromBuffer(buffer.release(), true);
    return mesh;
}

// Rotations leave small rounding errors, so the components are compared within 1e-4 and not
// exactly.
void expectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// A model at (100, 200, 0): the root carries three marked faces, a child turned a quarter about z
// and moved 10 along x carries one more.
class MeshAttachPointTest : public ::testing::Test {
protected:
    MeshAttachPointTest() : world(std::vector<int>(700, 0))
    {
        auto* root = new ElementInstance();
        root->nameId = 1;
        // Face 0: right angle at B (listed second); faces 1 and 2 elsewhere.
        const Face right = {{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}, 50, 0};
        const Face far = {{{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, 133, 25};
        // Has the same corners and class as the face before it but kind 50, so a search that finds
        // one and not the other has told them apart by kind.
        const Face farAgain = {{far.corners[0], far.corners[1], far.corners[2]}, 50, 25};
        root->setMesh(meshOf({right, far, farAgain}));
        auto* child = new ElementInstance();
        child->nameId = 2;
        // Names the root as parent through its id 1, so the child moves with it.
        child->parentNameId = 1;
        child->setMesh(meshOf({{{{2, 0, 0}, {0, 0, 0}, {0, 1, 0}}, 50, 0}}));
        child->setPosition(Vector3(10, 0, 0));
        child->setOrientation(Quaternion::fromAxisAngle(Vector3::unitZ, quarterTurn));
        childNode = child;
        EXPECT_TRUE(model.addNode(root));
        EXPECT_TRUE(model.addNode(child));
        model.setPosition(100, 200, 0);
        lamp = world.add(600, {100, 200, 0});
        world.elements[lamp] = &model;
    }

    FakeUsecodeWorld world;
    Element model;
    ElementInstance* childNode = nullptr;
    Item* lamp = nullptr;
};

TEST_F(MeshAttachPointTest, FindsFacesInNodeOrderAndGivesTheRightAngleCorner)
{
    MeshAttachPoint point(lamp, 50, 0);
    ASSERT_TRUE(point.isValid());
    EXPECT_EQ(point.faceIndex, 0);
    EXPECT_EQ(point.node, model.root());
    expectNear(point.getPosition(), Vector3(104, 200, 0)); // B, the right angle
    expectNear(point.getModelCorner(), Vector3(4, 0, 0));

    point = findNextAttachPoint(lamp, point);
    // A next point exists because face 2 also has kind 50, although its class is 25 and the search
    // began with class 0.
    ASSERT_TRUE(point.isValid());
    EXPECT_EQ(point.faceIndex, 2); // the kind-133 face is passed over

    point = findNextAttachPoint(lamp, point);
    ASSERT_TRUE(point.isValid());
    EXPECT_EQ(point.node, childNode);
    // The child's right angle at its (0, 0, 0), moved 10 along x under the model's place.
    expectNear(point.getPosition(), Vector3(110, 200, 0));
    const Quaternion turn = point.getTransform();
    // The model itself is not turned, so the transform shows just the child's quarter turn.
    EXPECT_NEAR(turn.getRotationZ(), quarterTurn, 1e-4f);

    EXPECT_FALSE(findNextAttachPoint(lamp, point).isValid());
}

TEST_F(MeshAttachPointTest, ClassesOutsideTheFourKeepThePreviousOne)
{
    // Kind -1 accepts any kind, so the first face of class 25 is taken, which is face 1 with kind
    // 133.
    MeshAttachPoint point(lamp, -1, 25);
    EXPECT_EQ(point.faceIndex, 1);
    point = MeshAttachPoint(lamp, 50, 30); // class 25 stays
    EXPECT_EQ(point.faceIndex, 2);
    point = MeshAttachPoint(lamp, 50, 0);
    EXPECT_EQ(point.faceIndex, 0);
}

TEST_F(MeshAttachPointTest, ItemWithoutAModelGivesAnInvalidPoint)
{
    Item* outside = world.add(600, {0, 0, 0}, 0);
    const MeshAttachPoint point(outside, 50, 0);
    EXPECT_FALSE(point.isValid());
    // An invalid point answers with the zero vector and the default rotation, so callers that must
    // tell it from a real point at the origin have to ask isValid.
    EXPECT_EQ(point.getPosition(), Vector3::zero);
    EXPECT_EQ(point.getTransform(), Quaternion());
    EXPECT_FALSE(findNextAttachPoint(outside, point).isValid());
    EXPECT_FALSE(MeshAttachPoint(lamp, 77, 0).isValid());
}

TEST_F(MeshAttachPointTest, PositionFollowsTheModelWhenItMoves)
{
    const MeshAttachPoint point(lamp, 50, 0);
    expectNear(point.getPosition(), Vector3(104, 200, 0));
    model.setPosition(0, 0, 50);
    model.setOrientation(Quaternion::fromAxisAngle(Vector3::unitZ, quarterTurn));
    // The corner (4, 0, 0) turns by a quarter to (0, 4, 0), and the model's height adds 50. The
    // point was made before the move, so its position can't be a stored one.
    expectNear(point.getPosition(), Vector3(0, 4, 50));
}

} // namespace
