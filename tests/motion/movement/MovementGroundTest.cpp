// Following the ground and water: classification, entering water, diving and surfacing,
// teleporting and the search for a free spot.

#include "core/ProcessTable.h"
#include "tests/motion/movement/MovementFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace movementgroundtest {

using namespace movetest;

class MovementGround : public ::testing::Test {
protected:
    void SetUp() override
    {
        initProcessTable();
        processTable().setRegistrationEnabled(false);
        movetest::tickNow = 1000;
        QOMovementCon::setTickSource(&injectedTick);
    }
    void TearDown() override
    {
        QOMovementCon::setTickSource(nullptr);
        initProcessTable();
    }

    std::unique_ptr<QOMovementCon> bind()
    {
        auto con = std::make_unique<QOMovementCon>();
        con->setDefaultTravelAnimations();
        EXPECT_TRUE(con->setItem(&body));
        return con;
    }

    // A pool over y >= 50 whose floor lies at -300 and whose surface is at water.
    void pool(float water)
    {
        body.blocks = {{-1000, -1000, 1000, 50, 300.0f}};
        body.start = Vector3(0, 0, 300);
        for (Block& b : body.blocks)
            b.height = 300.0f;
        body.blocks.push_back({-1000, 50, 1000, 1000, 0.0f});
        body.pool[0] = -1000;
        body.pool[1] = 50;
        body.pool[2] = 1000;
        body.pool[3] = 1000;
        body.water = water;
    }

    TerrainBody body;
};

TEST_F(MovementGround, TreadingWaterFloatsAtTheGroundOrTheSwimLevel)
{
    body.pool[2] = body.pool[3] = 1000;
    body.pool[0] = body.pool[1] = -1000;
    struct Case {
        float water;
        float targetHeight;
        float expected;
        std::int16_t type;
    } cases[] = {{101.0f, 50.0f, 0.0f, QOMovementCon::WALK},
                 {201.0f, 150.0f, 100.0f, QOMovementCon::TREADWATER},
                 {401.0f, 150.0f, 150.0f, QOMovementCon::SWIM}};
    for (const Case& c : cases) {
        body.water = c.water;
        auto con = bind();
        con->setTravelType(QOMovementCon::TREADWATER, true);
        Vector3 to(0, 10, c.targetHeight);
        GroundRecord record;
        InterruptRecord interrupt;
        std::int16_t type = con->getTravelType();
        EXPECT_FALSE(con->classifyMove(Vector3(0, 0, c.targetHeight), to, record, interrupt, type));
        EXPECT_FLOAT_EQ(to.z, c.expected) << c.water;
        EXPECT_EQ(type, c.type) << c.water;
    }
}

TEST_F(MovementGround, SwimAndTreadWaterFallBackByAbility)
{
    auto con = bind();
    con->setAbilities(QOMovementCon::TreadWater);
    con->setTravelType(QOMovementCon::SWIM, true);
    EXPECT_EQ(con->getTravelType(), QOMovementCon::TREADWATER);
    EXPECT_TRUE(con->abilities() & QOMovementCon::Dive);
    con->setAbilities(0);
    con->setTravelType(QOMovementCon::SWIM, true);
    EXPECT_EQ(con->getTravelType(), QOMovementCon::WALK);
    EXPECT_FALSE(con->abilities() & QOMovementCon::Dive);
}

TEST_F(MovementGround, FollowsTheGroundDownWhenStandingAboveIt)
{
    body.start = Vector3(0, 0, 30);
    auto con = bind();
    runFrames(*con, 1);
    runFrames(*con, 60);
    EXPECT_NEAR(con->getPositionRef().z, 0.0f, 1e-3f);
    EXPECT_NEAR(body.model.z, 0.0f, 1e-3f);
}

TEST_F(MovementGround, WalksIntoWaterDivesAndSurfaces)
{
    pool(290.0f);   // from the shore at 300 the swim level (189) lies within the maximum drop
    auto con = bind();
    runFrames(*con, 1);
    for (int n = 0; n < 4; ++n)
        con->moveForward(-1, 0);
    runFrames(*con, 150);
    ASSERT_EQ(con->getTravelType(), QOMovementCon::TREADWATER);
    EXPECT_NEAR(con->getPositionRef().z, 189.0f, 1e-3f);
    EXPECT_GT(con->getPositionRef().y, 50.0f);

    // Dive: swimming pitched 20 degrees down goes below the swim level.
    con->setTravelType(QOMovementCon::SWIM, true);
    con->setTargetPitch(-0.35f);
    runFrames(*con, 30);
    ASSERT_NEAR(con->getPitch(), 2.0f * 3.14159265f - 0.35f, 1e-3f);
    for (int n = 0; n < 4; ++n)
        con->moveForward(-1, 0);
    runFrames(*con, 150);
    const float dived = con->getPositionRef().z;
    EXPECT_LT(dived, 189.0f - 20.0f);
    EXPECT_EQ(con->getTravelType(), QOMovementCon::SWIM);

    // Surface: pitched up, the target rises to the swim level and the body treads water.
    con->setTargetPitch(0.5f);
    runFrames(*con, 30);
    for (int n = 0; n < 9; ++n)
        con->moveForward(-1, 0);
    runFrames(*con, 400);
    EXPECT_NEAR(con->getPositionRef().z, 189.0f, 1e-3f);
    EXPECT_EQ(con->getTravelType(), QOMovementCon::TREADWATER);
}

TEST_F(MovementGround, TeleportRefusesAnNpcAndSwimsInDeepWater)
{
    body.blocks = {{100, 100, 200, 200, 0.0f, 0.0f, true}};
    auto con = bind();
    EXPECT_FALSE(con->teleport(Vector3(150, 150, 0), 0.0f, 50.0f, false));
    EXPECT_TRUE(con->teleport(Vector3(300, 300, 0), 1.0f, 50.0f, false));
    EXPECT_EQ(con->getPositionRef(), Vector3(300, 300, 0));
    EXPECT_FLOAT_EQ(con->getYaw(), 1.0f);

    // A swimmer placed in deep water swims where it was put, below the swim level (189).
    pool(290.0f);
    auto swimmer = bind();
    EXPECT_TRUE(swimmer->teleport(Vector3(0, 500, 0), 0.0f, 50.0f, false));
    EXPECT_EQ(swimmer->getTravelType(), QOMovementCon::SWIM);
    EXPECT_NEAR(swimmer->getPositionRef().z, 0.0f, 1e-3f);
}

TEST_F(MovementGround, CacheInFindsTheSecondRing)
{
    body.blocks = {{-30, -30, 30, 30, 500.0f}};
    auto con = bind();
    ASSERT_TRUE(con->cacheIn(Vector3(0, 0, 0), 0.0f, false));
    EXPECT_EQ(con->getPositionRef(), Vector3(-40, -40, 0));   // ring 2, first row
    con->setShadowStrength(250);
    EXPECT_EQ(con->shadowStrength(), 255);
}

// Caching in looks for a free spot only in loaded cells, and leaves the item where it was when the
// point itself lies in a cell that is not loaded.
TEST_F(MovementGround, CacheInStaysInLoadedCells)
{
    struct Case {
        float blockedToX;   // a wall 500 high from x = -1000 to here
        Vector3 point;
    };
    for (const Case c : {Case{30.0f, Vector3(0, 0, 0)}, Case{1000.0f, Vector3(100, 0, 0)}}) {
        SCOPED_TRACE(c.point.x);
        body.blocks = {{-1000, -1000, c.blockedToX, 1000, 500.0f}};
        body.unloadedFromX = 30.0f;
        auto con = bind();
        const Vector3 before = con->getPositionRef();
        body.model = Vector3(-1, -1, -1);
        EXPECT_FALSE(con->cacheIn(c.point, 0.0f, false));
        EXPECT_EQ(con->getPositionRef(), before);
        EXPECT_EQ(body.model, c.point.x < body.unloadedFromX ? c.point : Vector3(-1, -1, -1));
    }
}

// A combatant touching a standing character makes its ground test answer the character's own top,
// on a character: that is no ground to settle on, neither lifting the body by less than a step nor
// caching it in elsewhere as if it stood inside something.
TEST_F(MovementGround, AFloorOnACharacterLeavesAStandingBodyWhereItStands)
{
    for (const float top : {40.0f, 100.0f}) {
        body.blocks = {{-1000, -1000, 1000, 1000, 0.0f}};
        body.type = 7;
        body.hasHome = true;
        body.home = Vector3(300, 300, 0);
        auto con = bind();
        runFrames(*con, 2);
        ASSERT_EQ(con->getPositionRef(), Vector3(0, 0, 0));
        body.blocks.push_back({-30, -30, 30, 30, top, 0.0f, true});
        con->checkGround();
        EXPECT_EQ(con->getPositionRef(), Vector3(0, 0, 0)) << top;
    }
}

TEST_F(MovementGround, FoundInsideSomethingIsCachedInNearbyOrAtHome)
{
    body.blocks = {{-30, -30, 30, 30, 200.0f}};
    struct Case {
        std::int32_t type;
        bool hasHome;
        Vector3 expected;
    } cases[] = {{0, true, Vector3(-40, -40, 0)},         // the avatar ignores the home
                 {7, true, Vector3(300, 300, 0)},         // an NPC goes home
                 {7, false, Vector3(-40, -40, 0)}};
    for (const Case& c : cases) {
        body.type = c.type;
        body.hasHome = c.hasHome;
        body.home = Vector3(300, 300, 0);
        // Each case's character stands inside the block again (the body keeps where the last one left it).
        body.start = Vector3();
        auto con = bind();
        con->setAbilities(con->abilities() | QOMovementCon::NoCollis);   // no checks on the first run
        runFrames(*con, 1);
        con->setAbilities(con->abilities() & ~QOMovementCon::NoCollis);
        con->checkGround();
        EXPECT_EQ(con->getPositionRef(), c.expected) << c.type << c.hasHome;
    }
}

} // namespace movementgroundtest
