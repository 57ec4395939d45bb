// The ship's controller: quiet (idle, no walks, no cylinder, slow turns), floating on the water
// surface, suspended outside the fast area, and placed with collision off for the move.

#include "creatures/ShipMovementController.h"

#include "core/ProcessTable.h"
#include "tests/motion/movement/MovementFixture.h"

#include <gtest/gtest.h>

namespace shipmovementcontrollertest {

// The ships are locals of each test, bound to a terrain body whose pool spans -1000 to 1000 on
// both axes with its surface at 120. Registration is switched off so that they stay out of the
// process table.
class ShipMovementControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initProcessTable();
        processTable().setRegistrationEnabled(false);
        QOMovementCon::setTickSource(&movetest::injectedTick);
        body.solid = false;
        body.pool[0] = -1000.0f;
        body.pool[1] = -1000.0f;
        body.pool[2] = 1000.0f;
        body.pool[3] = 1000.0f;
        body.water = 120.0f;
    }
    // The tick source and the registration setting outlive the fixture, so both are put back for
    // other tests.
    void TearDown() override
    {
        QOMovementCon::setTickSource(nullptr);
        processTable().setRegistrationEnabled(true);
    }
    movetest::TerrainBody body;
};

TEST_F(ShipMovementControllerTest, TheShipControllerStaysQuiet)
{
    ShipMovementController ship;
    EXPECT_EQ(ship.getProcType(), 164);
    EXPECT_STREQ(ship.getName(), "ShipMovementController");
    EXPECT_EQ(ship.getRunMask(), 63u);
    EXPECT_FALSE(ship.abilities() & (QOMovementCon::AvoidWater | QOMovementCon::FallWalk));
    // Choosing the default animations and then binding the body are both done before the check, so
    // neither step may fill in a walk.
    ship.setDefaultTravelAnimations();
    ASSERT_TRUE(ship.setItem(&body));
    for (int m = 0; m < QOMovementCon::Movements; ++m)
        EXPECT_EQ(ship.travelAnimation(QOMovementCon::WALK, m), -1) << m;
    ship.setCylinder(40.0f, 200.0f);
    // Starting from 1 shows that zeros are really written, and that the 40 by 200 set above was
    // ignored.
    float radius = 1.0f;
    float height = 1.0f;
    ship.getCylinder(radius, height);
    EXPECT_EQ(radius, 0.0f);
    EXPECT_EQ(height, 0.0f);
    EXPECT_TRUE(ship.isIdle());
    // The command is accepted, yet five frames later the ship has not advanced along y.
    EXPECT_TRUE(ship.moveForward(-1, 0));
    movetest::runFrames(ship, 5);
    EXPECT_EQ(ship.getPositionRef().y, body.start.y);
}

TEST_F(ShipMovementControllerTest, TheGroundIsTheWaterSurfaceAndOutsideTheFastAreaNothing)
{
    ShipMovementController ship;
    ASSERT_TRUE(ship.setItem(&body));
    GroundRecord record;
    ship.probeGround(record, Vector3(10.0f, 20.0f, 0.0f));
    EXPECT_FLOAT_EQ(record.water, 120.0f);
    // The ground height is the ship's own height, not that of the terrain below it.
    EXPECT_FLOAT_EQ(record.height, ship.getPositionRef().z);
    EXPECT_FLOAT_EQ(record.normal.z, 1.0f);

    body.present = false;
    // The same record is used again and still holds 120 from the first probe, so the zeros prove
    // that it is cleared.
    ship.probeGround(record, Vector3(10.0f, 20.0f, 0.0f));
    EXPECT_EQ(record.water, 0.0f);
    EXPECT_EQ(record.height, 0.0f);
    ship.run();
    EXPECT_TRUE(ship.hasFlag(Process::FlagSuspended));
}

TEST_F(ShipMovementControllerTest, PlacingTheShipKeepsItsCollisionSetting)
{
    // Both settings are tried because placeAt changes the flag for the move: one that left it on
    // would fail the first pass, and one that simply cleared it would fail the second.
    for (const bool off : {false, true}) {
        ShipMovementController ship;
        ASSERT_TRUE(ship.setItem(&body));
        ship.setCollisionOff(off);
        EXPECT_TRUE(ship.placeAt(Vector3(300.0f, 400.0f, 120.0f), 1.0f));
        EXPECT_FLOAT_EQ(ship.getPositionRef().x, 300.0f);
        EXPECT_EQ((ship.abilities() & QOMovementCon::NoCollis) != 0, off);
    }
}

} // namespace shipmovementcontrollertest
