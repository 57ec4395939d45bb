#include "FakeUsecodeWorld.h"

#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "usecode/MeshAttachPoint.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr float quarterTurn = 1.5707963f;

std::unique_ptr<Mesh> meshOf(const std::vector<Vector3>& vertices, const std::vector<Mesh::Face>& faces)
{
    auto mesh = std::make_unique<Mesh>();
    mesh->modelVertices = vertices;
    mesh->faces = faces;
    return mesh;
}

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
        auto root = std::make_unique<ElementInstance>();
        // Face 0: right angle at B (listed second); faces 1 and 2 elsewhere.
        root->setMesh(meshOf({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 0, 5}, {1, 0, 5}, {0, 1, 5}},
                             {{{0, 1, 2}, 50, 0}, {{3, 4, 5}, 133, 25}, {{3, 4, 5}, 50, 25}}));
        auto child = std::make_unique<ElementInstance>();
        child->setPosition(Vector3(10, 0, 0));
        child->setOrientation(Quaternion::fromAxisAngle(Vector3::unitZ, quarterTurn));
        child->setMesh(meshOf({{2, 0, 0}, {0, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}, 50, 0}}));
        childNode = child.get();
        root->addChild(std::move(child));
        model.setRoot(std::move(root));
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
    ASSERT_TRUE(point.isValid());
    EXPECT_EQ(point.faceIndex, 2); // the kind-133 face is passed over

    point = findNextAttachPoint(lamp, point);
    ASSERT_TRUE(point.isValid());
    EXPECT_EQ(point.node, childNode);
    // The child's right angle at its (0, 0, 0), moved 10 along x under the model's place.
    expectNear(point.getPosition(), Vector3(110, 200, 0));
    const Quaternion turn = point.getTransform();
    EXPECT_NEAR(turn.getRotationZ(), quarterTurn, 1e-4f);

    EXPECT_FALSE(findNextAttachPoint(lamp, point).isValid());
}

TEST_F(MeshAttachPointTest, ClassesOutsideTheFourKeepThePreviousOne)
{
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
    expectNear(point.getPosition(), Vector3(0, 4, 50));
}

} // namespace
