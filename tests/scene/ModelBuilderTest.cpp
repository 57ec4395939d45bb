// The model builder's derived values: mass properties, cylinder, bounds, and baking rotations.

#include "scene/Element.h"
#include "scene/ModelBuilder.h"
#include "tools/AppearanceWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// A closed box mesh of half size h centred on c, faces wound outward.
std::unique_ptr<MeshBuffer> box(const Vector3& c, float h)
{
    return AppearanceWriter::boxBuffer(c, Vector3(h, h, h), {1, 1, 1});
}

// The caller owns the returned node until a builder accepts it. An empty parent name makes the
// node a root; any other name has to match a node that was added earlier.
BuilderNode* node(const char* name, const char* parent, const Vector3& at)
{
    auto* n = new BuilderNode;
    n->name = name;
    n->parentName = parent;
    n->position = at;
    return n;
}

TEST(ModelBuilderTest, ClosedBoxGivesVolumeMassCentreAndInertia)
{
    ModelBuilder builder;
    BuilderNode* root = node("root", "", Vector3());
    root->meshes.push_back(box(Vector3(0, 0, 1), 1.0f));
    ASSERT_TRUE(builder.addNode(root));
    BuilderNode* orphan = node("x", "missing", Vector3());
    EXPECT_FALSE(builder.addNode(orphan));
    // A refused node stays with the caller, so it is deleted here; accepted nodes are left to the
    // builder.
    delete orphan;
    builder.computeProperties();
    EXPECT_NEAR(builder.mass, 8.0f, 1e-4);
    EXPECT_NEAR(builder.centreOfMass.z, 1.0f, 1e-5);
    EXPECT_NEAR(builder.centreOfMass.x, 0.0f, 1e-5);
    // A solid 2 x 2 x 2 box of mass 8: diagonal 8 / 12 x 8, inverted.
    EXPECT_NEAR(builder.inverseInertia[0][0], 12.0f / 64.0f, 1e-5);
    EXPECT_EQ(builder.inertiaValid, 1);
    EXPECT_FLOAT_EQ(builder.cylinderHeight, 2.0f);
    // The cylinder is as tall as the box, which spans z from 0 to 2, and its base point carries z
    // = 1, the middle of that span.
    EXPECT_FLOAT_EQ(builder.cylinderBase.z, 1.0f);
    EXPECT_EQ(builder.boxMinimum, Vector3(-1, -1, 0));
    EXPECT_EQ(builder.centre, Vector3(0, 0, 1));
    // One mesh under an unmoved root, so the model's radius is just the mesh's own.
    EXPECT_FLOAT_EQ(builder.radius, root->meshes[0]->radius);

    Element element;
    element.initFromBuilder(builder);
    EXPECT_FLOAT_EQ(element.mass, builder.mass);
    EXPECT_EQ(element.lodThresholds[3], -1);
    EXPECT_FLOAT_EQ(element.modelRadius, builder.radius);
}

TEST(ModelBuilderTest, OpenSurfaceTakesTheBoxMiddleAndChildrenFollowTheirParents)
{
    ModelBuilder builder;
    BuilderNode* root = node("root", "", Vector3());
    auto sheet = MeshBuffer::withCapacity(1);
    // A single triangle encloses no volume, so it adds bounds to the model but no mass.
    sheet->addTriangle(Vector3(0, 0, 0), Vector3(0, 4, 0), Vector3(4, 0, 0));
    sheet->computeBounds(true);
    root->meshes.push_back(std::move(sheet));
    ASSERT_TRUE(builder.addNode(root));
    BuilderNode* arm = node("arm", "root", Vector3(10, 0, 0));
    ASSERT_TRUE(builder.addNode(arm));
    BuilderNode* hand = node("hand", "arm", Vector3(0, 5, 0));
    hand->meshes.push_back(box(Vector3(), 1.0f));
    ASSERT_TRUE(builder.addNode(hand));
    EXPECT_EQ(hand->parent, arm);
    EXPECT_EQ(builder.findNode("hand"), hand);
    // Positions add up along the parent chain: (0, 0, 0) + (10, 0, 0) + (0, 5, 0).
    EXPECT_EQ(builder.getWorldPosition(*hand), Vector3(10, 5, 0));
    builder.computeProperties();
    // The hand's box reaches 1 beyond its world position (10, 5, 0) on each axis, which gives (11,
    // 6, 1). Without the parents' offsets it would end at (1, 1, 1).
    EXPECT_EQ(builder.boxMaximum, Vector3(11, 6, 1));
    EXPECT_GT(builder.mass, 0.01f); // the hand's box encloses volume

    ModelBuilder flat;
    BuilderNode* only = node("only", "", Vector3());
    auto tri = MeshBuffer::withCapacity(1);
    tri->addTriangle(Vector3(0, 0, 0), Vector3(0, 4, 0), Vector3(4, 0, 0));
    tri->computeBounds(true);
    only->meshes.push_back(std::move(tri));
    flat.addNode(only);
    flat.computeProperties();
    // A model that encloses nothing gets the smallest mass, 0.01, instead of zero.
    EXPECT_FLOAT_EQ(flat.mass, 0.01f);
    // This is the middle of the bounding box from (0, 0, 0) to (4, 4, 0). The triangle's own
    // centroid would be (4/3, 4/3, 0).
    EXPECT_EQ(flat.centreOfMass, Vector3(2, 2, 0));
}

TEST(ModelBuilderTest, RecordsWrittenFromABuilderCarryItsValues)
{
    ModelBuilder builder;
    BuilderNode* root = node("root", "", Vector3());
    // The id is what the loaded element is searched by further down, so each node needs a
    // different one.
    root->nameId = 4;
    root->meshes.push_back(box(Vector3(0, 0, 1), 1.0f));
    ASSERT_TRUE(builder.addNode(root));
    BuilderNode* lid = node("lid", "root", Vector3(0, 0, 3));
    lid->nameId = 5;
    lid->meshes.push_back(box(Vector3(), 0.5f));
    ASSERT_TRUE(builder.addNode(lid));
    const std::vector<std::uint8_t> record = AppearanceWriter::fromBuilder(builder).bytes();
    Element element;
    // The values checked below have passed through the record's bytes, so writer and loader must
    // agree on the layout.
    ASSERT_TRUE(element.loadAppearance(-1, record));
    EXPECT_FLOAT_EQ(element.mass, builder.mass);
    EXPECT_FLOAT_EQ(element.inverseInertia[2][2], builder.inverseInertia[2][2]);
    // The lid's box has half size 0.5 and sits at z = 3, so it raises the top to 3.5, while x and
    // y still come from the root's box.
    EXPECT_EQ(element.maximum, Vector3(1, 1, 3.5f));
    EXPECT_FLOAT_EQ(element.cylinderHeight, 3.5f);
    ASSERT_NE(element.findNode(5, nullptr, 0), nullptr);
    // The parent link is rebuilt on loading and points to the element's own root, not to a builder
    // node.
    EXPECT_EQ(element.findNode(5, nullptr, 0)->parent, element.root());
}

TEST(ModelBuilderTest, BakingRotationTurnsThePositions)
{
    ModelBuilder builder;
    BuilderNode* root = node("root", "", Vector3());
    // A positive quarter turn about z carries the x axis onto the y axis.
    root->orientation = Quaternion::fromAxisAngle(Vector3::unitZ, std::numbers::pi_v<float> / 2.0f);
    auto sheet = MeshBuffer::withCapacity(1);
    sheet->addTriangle(Vector3(0, 0, 0), Vector3(0, 4, 0), Vector3(4, 0, 0));
    root->meshes.push_back(std::move(sheet));
    // The child has no mesh, so only its position can show the effect of the root's rotation.
    BuilderNode* child = node("child", "root", Vector3(3, 0, 0));
    ASSERT_TRUE(builder.addNode(root));
    ASSERT_TRUE(builder.addNode(child));
    builder.bakeRotation();
    // Position 2 is the third point given to addTriangle. The first lies on the axis and would not
    // move.
    const Vector3 p = root->meshes[0]->position(2); // (4, 0, 0) turned a quarter about z
    EXPECT_NEAR(p.x, 0.0f, 1e-5);
    EXPECT_NEAR(p.y, 4.0f, 1e-5);
    // The child's position turns into the root's frame with it.
    EXPECT_NEAR(child->position.x, 0.0f, 1e-5);
    // (3, 0, 0) becomes (0, 3, 0). If only the mesh were turned, the child would be left behind at
    // its old place.
    EXPECT_NEAR(child->position.y, 3.0f, 1e-5);
}

} // namespace
