// A movement controller over the collision world: steps onto boxes, up a ramp and off a ledge, and
// stops at walls.

#include "core/ProcessTable.h"
#include "tests/support/NullMovementBody.h"
#include "tests/motion/collision/CollisionFixture.h"
#include "tests/motion/movement/MovementFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace collisiontest {
namespace {

// Puts walkers and boxes into one collision scene; a test queues forward commands on a walker's
// controller, then runs it frame by frame on an injected clock.
class MovementCollision : public CollisionFixture {
protected:
    void SetUp() override
    {
        CollisionFixture::SetUp();
        initProcessTable();
        // With registration off the controller advances when runFrames calls it, so 100 frames of
        // 20 ms are exactly 2 s.
        processTable().setRegistrationEnabled(false);
        movetest::tickNow = 1000;
        QOMovementCon::setTickSource(&movetest::injectedTick);
        // Ground from x, y 0 to 1000, its top at 0.
        bind(scene.add(scene.model({scene.box(Vector3(0, 0, -20), Vector3(1000, 1000, 0))}, Vector3(0, 0, 0))),
             item(Immovable));
    }
    void TearDown() override
    {
        QOMovementCon::setTickSource(nullptr);
        initProcessTable();
        CollisionFixture::TearDown();
    }

    void block(const Vector3& lo, const Vector3& hi)
    {
        bind(scene.add(scene.model({scene.box(lo, hi)}, Vector3(0, 0, 0))), item(Immovable));
    }

    // A character of radius 10 and height 100 standing at base, facing +y.
    std::unique_ptr<QOMovementCon> walker(const Vector3& base)
    {
        CollisionObject* object = scene.add(scene.character(10.0f, 100.0f, base));
        bind(object, item(HeavyCharacter, static_cast<std::int32_t>(base.x), static_cast<std::int32_t>(base.y)));
        bodies.push_back(std::make_unique<NullCollisionBody>(object));
        auto con = std::make_unique<QOMovementCon>();
        con->setDefaultTravelAnimations();
        EXPECT_TRUE(con->setItem(bodies.back().get()));
        con->setYaw(0.0f);
        return con;
    }

    // Controllers work through raw pointers to these bodies, which must outlive them. Held by
    // unique_ptr, a body stays put when the vector grows.
    std::vector<std::unique_ptr<NullCollisionBody>> bodies;
};

} // namespace

TEST_F(MovementCollision, StepsUpFiftyButNotFiftyAndAHalf)
{
    // The greatest step height is 50: this box just meets it, the next is half a unit over.
    block(Vector3(100, 120, 0), Vector3(200, 300, 50.0f));
    block(Vector3(500, 120, 0), Vector3(600, 300, 50.5f));
    struct Case {
        float x;
        float height;
    } cases[] = {{150.0f, 50.0f}, {550.0f, 0.0f}};
    for (const Case& c : cases) {
        auto con = walker(Vector3(c.x, 100, 0));
        movetest::runFrames(*con, 1);
        // A stride is two radii, here 20, so three lead from y 100 to 160, past the face at 120.
        for (int n = 0; n < 3; ++n)
            con->moveForward(-1, 0);
        movetest::runFrames(*con, 100);
        EXPECT_NEAR(con->getPositionRef().z, c.height, 0.01f) << c.x;
        // Height 0 marks the refused box. A walker who passed through it would also have z 0, so y
        // decides.
        if (c.height == 0.0f)
            EXPECT_LT(con->getPositionRef().y, 120.0f) << c.x;
        else
            EXPECT_GT(con->getPositionRef().y, 120.0f) << c.x;
    }
}

TEST_F(MovementCollision, WalksOffALedgeAndLands)
{
    block(Vector3(300, 0, 0), Vector3(400, 420, 150.0f));
    auto con = walker(Vector3(350, 400, 150));
    movetest::runFrames(*con, 1);
    bool fell = false;
    for (int n = 0; n < 4; ++n)
        con->moveForward(-1, 0);
    // Single frames catch the fall while it lasts: by 160 t + 313.6 t^2, a drop of 150 takes about
    // 0.48 s, some 24 frames.
    for (int n = 0; n < 300; ++n) {
        movetest::runFrames(*con, 1);
        fell = fell || con->getTravelType() == QOMovementCon::FALL;
    }
    EXPECT_TRUE(fell);
    EXPECT_EQ(con->getTravelType(), QOMovementCon::WALK);
    EXPECT_NEAR(con->getPositionRef().z, 0.0f, 0.01f);
    EXPECT_GT(con->getPositionRef().y, 420.0f);
}

TEST_F(MovementCollision, AWallTallerThanTheWalkerStopsHimAsALowOneDoes)
{
    // Walls 40 thick across his way, from below his knees to well over his head (100).
    float x = 50.0f;
    for (float height : {60.0f, 100.0f, 150.0f, 250.0f}) {
        block(Vector3(x - 40, 300, 0), Vector3(x + 40, 340, height));
        auto con = walker(Vector3(x, 250, 0));
        movetest::runFrames(*con, 1);
        // The queue holds nine, so the last three are refused; nine strides of 20 from y 250 would
        // still reach 430, beyond the wall.
        for (int n = 0; n < 12; ++n)
            con->moveForward(-1, 0);
        movetest::runFrames(*con, 600);
        EXPECT_LT(con->getPositionRef().y, 300.0f - 9.0f) << "wall " << height << " high";
        EXPECT_NEAR(con->getPositionRef().z, 0.0f, 0.01f) << "wall " << height << " high";
        // Earlier walls stay in the scene; each is 80 wide, so a shift of 120 leaves a gap of 40.
        x += 120.0f;
    }
}

} // namespace collisiontest
