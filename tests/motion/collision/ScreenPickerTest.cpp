// Screen picks through a real collision world: the eye looks north at a wall whose face lies at
// y = 300, so a ray's stop point follows from the probe's radius by hand.

#include <gtest/gtest.h>

#include <cmath>

#include "motion/collision/CollisionPick.h"
#include "motion/collision/SweepFlags.h"
#include "scene/CameraController.h"
#include "scene/ScreenPicker.h"
#include "scene/WorldView.h"
#include "tests/motion/collision/CollisionFixture.h"
#include "tests/support/NullCameraWorld.h"

namespace collisiontest {
namespace {

class PickWorld : public NullCameraWorld {
public:
    explicit PickWorld(CollisionWorld& world) : world_(world) {}
    void frameTimes(float& realMs, float& gameMs) const override { realMs = gameMs = 0.0f; }
    void pick(const Vector3& from, const Vector3& to, float radius, std::uint32_t mask, Pick& result) const override
    {
        lastRadius = radius;
        lastMask = mask;
        pickThroughCollision(world_, from, to, radius, mask, result);
    }
    bool playing() const override { return inPlay; }
    bool inPlay = true;
    mutable float lastRadius = 0.0f;
    mutable std::uint32_t lastMask = 0;

private:
    CollisionWorld& world_;
};

class ScreenPickerTest : public CollisionFixture {
protected:
    void SetUp() override
    {
        CollisionFixture::SetUp();
        wall = scene.model({scene.box(Vector3(-2000, 300, -500), Vector3(2000, 400, 1000))}, Vector3(0, 0, 0));
        wallItem = item(Plain);
        bind(scene.add(wall), wallItem);
        view.setScreenSize(640, 480, 16);
        view.setFieldOfView(90.0f);
        view.setFarClipDistance(5000.0f);
        view.setCameraMode(1);
        view.setCameraDistance(100);
        view.setYaw(0.0f);
        aim(0.0f, Vector3(0, 100, 50));
        camera.setWorld(&world);
    }

    void aim(float pitch, const Vector3& target)
    {
        view.setPitch(pitch);
        view.rebuildCamera();
        view.setCameraTarget(target);
        view.rebuildCamera();
    }

    Element* wall = nullptr;
    Item* wallItem = nullptr;
    WorldView view;
    CameraController camera{&view};
    PickWorld world{scene.world};
    ScreenPicker picker{&camera};
};

TEST_F(ScreenPickerTest, RaysStopAtTheWallByTheProbeRadius)
{
    ASSERT_NEAR(view.eye().x, 0.0f, 1e-3f);
    ASSERT_NEAR(view.eye().y, 0.0f, 1e-3f);
    ASSERT_NEAR(view.eye().z, 50.0f, 1e-3f);
    // Half a focal length right of the centre the ray runs (0.5, 1, 0); the radius-8 ball touches
    // the face when its centre reaches y = 292, at x = 146.
    const int right = 320 + static_cast<int>(std::lround(view.focalX() * 0.5f));
    const struct {
        int x, y;
        bool playing;
        Vector3 expected;
    } cases[] = {
        {320, 240, true, Vector3(0, 292, 50)},
        {right, 240, true, Vector3(146, 292, 50)},
        {320, 240, false, Vector3(0, 299, 50)},
    };
    for (const auto& c : cases) {
        world.inPlay = c.playing;
        EXPECT_EQ(picker.pickRay(c.x, c.y, 0, 0x2), wall);
        EXPECT_NEAR(picker.hitPoint.x, c.expected.x, 0.05f) << c.x << " " << c.playing;
        EXPECT_NEAR(picker.hitPoint.y, c.expected.y, 0.05f);
        EXPECT_NEAR(picker.hitPoint.z, c.expected.z, 0.05f);
        EXPECT_EQ(world.lastRadius, c.playing ? 8.0f : 1.0f);
        EXPECT_EQ(world.lastMask, 0xAu);
    }
    camera.dungeon = true;
    picker.pickRay(320, 240, 0, 0);
    EXPECT_EQ(world.lastMask, 0x108u);
}

TEST_F(ScreenPickerTest, WorldPointAndTileOfTheHitOrTheTarget)
{
    Item* item = reinterpret_cast<Item*>(1);
    const WorldPoint p = picker.pickWorldPoint(320, 240, &item);
    EXPECT_EQ(p, WorldPoint(0, 292, 50));
    EXPECT_EQ(item, wallItem);

    // Looking up over the wall nothing is hit: the target stands in for the hit point.
    aim(1.2f, Vector3(200, 100, 50));
    EXPECT_EQ(picker.pickWorldPoint(320, 0, nullptr), WorldPoint(200, 100, 50));

    aim(0.0f, Vector3(0, 100, 50));
    float height = 0.0f;
    int tx = -1, ty = -1, rx = -1, ry = -1;
    picker.pickTile(320, 240, &height, &tx, &ty, &rx, &ry);
    EXPECT_NEAR(height, 50.0f, 0.05f);
    EXPECT_EQ(tx, 0);
    EXPECT_EQ(ty, 2);   // 292 / 128 = 2.28
    EXPECT_EQ(rx, 0);
    EXPECT_EQ(ry, 2);

    Vector3 ground;
    ASSERT_TRUE(picker.screenToPlane(320, 480, 0.0f, ground));
    // A ray through the bottom edge looks down and meets the ground plane.
    EXPECT_NEAR(ground.z, 0.0f, 1e-3f);
    EXPECT_FALSE(picker.screenToPlane(320, 240, 0.0f, ground)); // level ray never meets it
}

// A character picked by its meshes answers the node that was hit: its name id and the instance
// number of the subtree it came with (0 for the model's own nodes).
TEST_F(ScreenPickerTest, ACharacterPickAnswersTheNodeHit)
{
    // A body of two stacked boxes in front of the wall (its front face at y 185): node 1 the legs
    // (world height -20..20), node 2 the chest (20..60) hung under it.
    Element* body = scene.model({scene.box(Vector3(-15, -15, 0), Vector3(15, 15, 40)),
                                 scene.box(Vector3(-15, -15, 40), Vector3(15, 15, 80))},
                                Vector3(0, 200, -20));
    body->collisionShape = 2;
    body->radius = body->cylinderRadius = 15.0f;
    body->cylinderHeight = 80.0f;
    Item* bodyItem = item(HeavyCharacter);
    bind(scene.add(body), bodyItem);
    ElementInstance* chest = body->root()->firstChild;
    ASSERT_NE(chest, nullptr);
    chest->instance = 3;

    // The eye at height 50 looks north: the ray meets the chest.
    EXPECT_EQ(picker.pickRay(320, 240, 0, SweepFlags::CharacterMeshes), body);
    EXPECT_EQ(picker.hitA, 2);
    EXPECT_EQ(picker.hitB, 3);
    // Looking down through (0, 185, 0) at the legs.
    aim(-0.2f, Vector3(0, 100, 85.0f * std::tan(0.2f)));
    EXPECT_EQ(picker.pickRay(320, 240, 0, SweepFlags::CharacterMeshes), body);
    EXPECT_EQ(picker.hitA, 1);
    EXPECT_EQ(picker.hitB, 0);
    // Without the mesh flag the body is a plain cylinder, hit at its root.
    EXPECT_EQ(picker.pickRay(320, 240, 0, 0), body);
    EXPECT_EQ(picker.hitA, 1);
}

} // namespace
} // namespace collisiontest
