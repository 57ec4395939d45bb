// The winged gargoyle's standing test over a small terrain: in FLY, SWIM and TREADWATER ground up to
// the unscaled step height above a candidate raises it onto the ground, higher ground refuses it;
// the plain controller refuses flying candidates under ground and a walker steps as before. A fish
// school swims on above the lake bed, is refused under it, and dives freely with a body that is not
// solid (whose probe reads its own height, not ground).

#include "core/ProcessTable.h"
#include "creatures/monsters/GargoyleWingedMovementController.h"
#include "creatures/swimming/FishControllers.h"
#include "tests/motion/movement/MovementFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace gargoylewingedcontrollertest {

using namespace movetest;

class GargoyleWingedController : public ::testing::Test {
protected:
    void SetUp() override
    {
        initProcessTable();
        processTable().setRegistrationEnabled(false);   // the controllers are run by hand
        QOMovementCon::setTickSource(&injectedTick);
    }
    void TearDown() override
    {
        QOMovementCon::setTickSource(nullptr);
        initProcessTable();
    }

    TerrainBody body;
};

TEST_F(GargoyleWingedController, GroundUpToTheStepHeightRaisesAFlyingOrSwimmingCandidate)
{
    constexpr float At = 300.0f;
    struct Case {
        bool gargoyle;
        std::int16_t travel;
        float rise;        // of the ground under the candidate over the candidate's height
        float scale;
        bool accepted;
        float standsAt;    // the candidate's height handed back
    } cases[] = {
        {true, QOMovementCon::FLY, 30.0f, 1.0f, true, At + 30.0f},
        {true, QOMovementCon::FLY, 50.0f, 1.0f, true, At + 50.0f},
        {true, QOMovementCon::FLY, 60.0f, 1.0f, false, At},
        {true, QOMovementCon::FLY, 60.0f, 2.0f, false, At},   // the step height is not scaled
        {true, QOMovementCon::FLY, -40.0f, 1.0f, true, At},   // ground below: the height is kept
        {true, QOMovementCon::SWIM, 40.0f, 1.0f, true, At + 40.0f},
        {true, QOMovementCon::TREADWATER, 40.0f, 1.0f, true, At + 40.0f},
        {false, QOMovementCon::FLY, 30.0f, 1.0f, false, At},
        {false, QOMovementCon::FLY, -40.0f, 1.0f, true, At},
    };
    for (const Case& c : cases) {
        body.blocks = {{-1000, 30, 1000, 1000, At + c.rise}};
        std::unique_ptr<QOMovementCon> con;
        if (c.gargoyle)
            con = std::make_unique<GargoyleWingedMovementController>();
        else
            con = std::make_unique<QOMovementCon>();
        con->setDefaultTravelAnimations();
        ASSERT_TRUE(con->setItem(&body));
        con->setScale(c.scale);
        con->setTravelType(c.travel, true);
        Vector3 candidate(0, 40, At);
        GroundRecord record;
        EXPECT_EQ(con->canStandAt(Vector3(0, 0, At), candidate, record), c.accepted)
            << "gargoyle " << c.gargoyle << " travel " << c.travel << " rise " << c.rise << " scale " << c.scale;
        EXPECT_FLOAT_EQ(candidate.z, c.standsAt) << "travel " << c.travel << " rise " << c.rise;
    }
}

TEST_F(GargoyleWingedController, ASwimmerKeepsItsHeightOverTheBedAndIsRefusedUnderIt)
{
    constexpr float Water = 850.0f;
    struct Case {
        bool solid;
        float bed;
        float candidateZ;
        bool accepted;
    } cases[] = {
        {true, 300.0f, 600.0f, true},
        {true, 700.0f, 600.0f, false},
        {false, 300.0f, 600.0f, true},   // diving from 650: its own height is no ground above it
    };
    for (const Case& c : cases) {
        body.blocks = {{-1000, -1000, 1000, 1000, c.bed}};
        body.pool[0] = body.pool[1] = -1000.0f;
        body.pool[2] = body.pool[3] = 1000.0f;
        body.water = Water;
        body.solid = c.solid;
        body.start = Vector3(0, 0, 650);
        FishSchoolMovementController fish;
        ASSERT_TRUE(fish.setItem(&body));
        ASSERT_EQ(fish.getTravelType(), QOMovementCon::SWIM);
        Vector3 candidate(0, 40, c.candidateZ);
        GroundRecord record;
        EXPECT_EQ(fish.canStandAt(Vector3(0, 0, 650), candidate, record), c.accepted)
            << "solid " << c.solid << " bed " << c.bed << " candidate " << c.candidateZ;
        EXPECT_FLOAT_EQ(candidate.z, c.candidateZ) << "a swimmer is never raised onto the bed";
    }
}

} // namespace gargoylewingedcontrollertest
