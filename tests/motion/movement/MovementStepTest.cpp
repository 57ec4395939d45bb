// Movement commands, steps, turning, falls and jumps over a small terrain.

#include "core/CrashBox.h"
#include "core/MonoScreen.h"
#include "core/ProcessTable.h"
#include "motion/animation/FrameCallbackTable.h"
#include "tests/motion/movement/MovementFixture.h"
#include "tests/support/MapHandleStore.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace movementsteptest {

using namespace movetest;

constexpr float pi = std::numbers::pi_v<float>;
constexpr float deg = pi / 180.0f;

int doneFailures = 0;
int doneSuccesses = 0;
int collisions = 0;

void onDone(int, int, const ItemHandle&, int failed, std::int32_t, std::int32_t)
{
    ++(failed ? doneFailures : doneSuccesses);
}

void onCollision(std::int32_t, std::int32_t, const ItemHandle&)
{
    ++collisions;
}

class MovementStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        initProcessTable();
        processTable().setRegistrationEnabled(false);   // the controllers are run by hand
        movetest::tickNow = 1000;
        QOMovementCon::setTickSource(&injectedTick);
        doneFailures = doneSuccesses = collisions = 0;
        QOMovementCon::setDoneHook(20, &onDone);
        QOMovementCon::setCollisionHook(20, &onCollision);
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
        con->setDoneCallback(20, 0, 0);
        con->setCollisionCallback(20, 0, 0);
        return con;
    }

    TerrainBody body;
};

TEST_F(MovementStep, StepUpToTheStepHeightOnly)
{
    struct Case {
        float rise;
        float slope;
        bool stuck;
        bool accepted;
    } cases[] = {{50.0f, 0.0f, false, true}, {50.5f, 0.0f, false, false}, {10.0f, 1.0f, false, false},
                 {-10.0f, 1.0f, false, true}, {30.0f, 0.5f, false, true}};
    for (const Case& c : cases) {
        body.blocks = {{-1000, 30, 1000, 1000, c.rise, c.slope}};
        auto con = bind();
        GroundRecord record;
        EXPECT_EQ(con->canMoveTo(Vector3(0, 0, 0), Vector3(0, 40, 0), record), c.accepted)
            << "rise " << c.rise << " slope " << c.slope;
    }
}

// A floor query that notes where the controller stands while it runs.
struct WatchedBody : TerrainBody {
    const QOMovementCon* con = nullptr;
    Vector3 standing;
    float findFloor(const Vector3& p, float& slope, Vector3& normal, std::uint32_t& flags) override
    {
        standing = con->getPositionRef();
        return TerrainBody::findFloor(p, slope, normal, flags);
    }
};

// A contact test run by the floor query measures the character from the probed point, so a step
// away from a combatant it touches is judged where it would stand.
TEST_F(MovementStep, TheControllerStandsAtTheProbedPointForTheFloorQuery)
{
    WatchedBody watched;
    watched.start = Vector3(0, 0, 0);
    auto con = std::make_unique<QOMovementCon>();
    ASSERT_TRUE(con->setItem(&watched));
    watched.con = con.get();
    const Vector3 before = con->getPositionRef();
    GroundRecord record;
    ASSERT_TRUE(con->canMoveTo(before, Vector3(15, 40, 0), record));
    EXPECT_EQ(watched.standing.x, 15.0f);
    EXPECT_EQ(watched.standing.y, 40.0f);
    const Vector3 after = con->getPositionRef();
    EXPECT_TRUE(after.x == before.x && after.y == before.y && after.z == before.z) << "back where it stood";
}

TEST_F(MovementStep, AFlyerFliesOverLandAndWater)
{
    body.blocks = {{-1000, -1000, 1000, 1000, 50.0f, 0.0f}};
    body.pool[0] = -1000;
    body.pool[1] = 100;
    body.pool[2] = 1000;
    body.pool[3] = 1000;
    body.water = 500.0f;
    struct Case {
        float y;           // 40: over land, 200: over water 450 deep
        bool avoidsWater;
        bool accepted;
    } cases[] = {{40.0f, true, true}, {40.0f, false, true}, {200.0f, true, true}, {200.0f, false, true}};
    for (const Case& c : cases) {
        auto con = bind();
        con->setTravelType(QOMovementCon::FLY, true);
        con->setAbilities(c.avoidsWater ? con->abilities() | QOMovementCon::AvoidWater
                                        : con->abilities() & ~QOMovementCon::AvoidWater);
        GroundRecord record;
        EXPECT_EQ(con->canMoveTo(Vector3(0, 0, 300), Vector3(0, c.y, 300), record), c.accepted)
            << "y " << c.y << " avoids water " << c.avoidsWater;
    }
}

TEST_F(MovementStep, QueueHoldsNineAndBeforeTheFirstRunIsNotIdle)
{
    auto con = bind();
    for (int n = 0; n < 9; ++n)
        EXPECT_TRUE(con->moveForward(-1, 0));
    EXPECT_FALSE(con->moveForward(-1, 0));
    EXPECT_EQ(con->queuedCount(), 9);
    EXPECT_FALSE(con->isIdle());
    con->resetCommands(false);
    runFrames(*con, 1);
    EXPECT_TRUE(con->isIdle());
}

TEST_F(MovementStep, WalksForwardAtTheStrideOfItsRadius)
{
    auto con = bind();
    runFrames(*con, 1);
    ASSERT_TRUE(con->moveForward(-1, 0));
    runFrames(*con, 1);
    EXPECT_NEAR(con->getPositionRef().y, 40.0f, 1e-3f);   // a stride of two radii, facing +y
    EXPECT_EQ(con->getMovement(), QOMovementCon::FORWARD);
    runFrames(*con, 40);
    EXPECT_NEAR(body.model.y, 40.0f, 1e-3f);
    EXPECT_TRUE(con->isIdle());
    EXPECT_GE(doneSuccesses, 1);
}

TEST_F(MovementStep, WallTriesNineStepsThenCallsBothCallbacks)
{
    body.blocks = {{-1000, 2, 1000, 1000, 500.0f}};
    auto con = bind();
    runFrames(*con, 1);
    ASSERT_TRUE(con->moveForward(-1, 0));
    runFrames(*con, 1);
    EXPECT_EQ(doneFailures, 1);
    EXPECT_EQ(collisions, 1);
    EXPECT_EQ(con->failedSteps(), 1);
    EXPECT_NEAR(con->getPositionRef().y, 0.0f, 1e-4f);
}

TEST_F(MovementStep, LedgeRefusedWithoutFallWalkAndFallsWithIt)
{
    body.blocks = {{-1000, -1000, 1000, 10, 120.0f}};
    body.start = Vector3(0, 8, 120);
    {
        auto con = bind();
        con->setAbilities(con->abilities() & ~QOMovementCon::FallWalk);
        runFrames(*con, 1);
        con->moveForward(-1, 0);
        runFrames(*con, 1);
        EXPECT_EQ(doneFailures, 1);
        EXPECT_EQ(con->getTravelType(), QOMovementCon::WALK);
    }
    auto con = bind();
    runFrames(*con, 1);
    con->moveForward(-1, 0);
    bool fell = false;
    std::int32_t landing = -1;
    for (int n = 0; n < 300 && !(fell && con->getTravelType() == QOMovementCon::WALK); ++n) {
        runFrames(*con, 1);
        fell = fell || con->getTravelType() == QOMovementCon::FALL;
        if (con->state() & QOMovementCon::AnimHold)
            landing = con->pendingAnimation();
    }
    EXPECT_TRUE(fell);
    EXPECT_EQ(con->getTravelType(), QOMovementCon::WALK);
    EXPECT_NEAR(con->getPositionRef().z, 0.0f, 1e-3f);
    EXPECT_NEAR(body.model.z, 0.0f, 1e-3f);
    EXPECT_EQ(landing, 487);   // a fall of less than half a second
}

TEST_F(MovementStep, FallCoversTheGravityCurve)
{
    body.blocks = {{-1000, -1000, 1000, 10, 1000.0f}};
    body.start = Vector3(0, 0, 1000);
    auto con = bind();
    runFrames(*con, 1);
    con->moveForward(-1, 0);
    runFrames(*con, 1);   // the step over the edge records the fall
    runFrames(*con, 1);   // the step ends; the fall starts
    for (int n = 0; n < 100 && con->getTravelType() != QOMovementCon::FALL; ++n)
        runFrames(*con, 1);
    ASSERT_EQ(con->getTravelType(), QOMovementCon::FALL);
    const float start = con->getMeshPositionRef().z;
    runFrames(*con, 25);   // 0.5 s
    const float t = con->airTime();
    EXPECT_NEAR(t, 0.5f, 1e-4f);
    EXPECT_NEAR(start - con->getMeshPositionRef().z, 160.0f * t + 313.6f * t * t, 0.05f);
}

TEST_F(MovementStep, JumpArcFollowsTheWalkingSpeed)
{
    auto con = bind();
    runFrames(*con, 1);
    for (int n = 0; n < 3; ++n)
        con->moveForward(-1, 0);
    runFrames(*con, 30);   // reach the walking speed: 126 per 1.0333 s
    ASSERT_NEAR(con->currentSpeed(), 126.0f / 1.0333f, 0.01f);
    con->resetCommands(true);
    const Vector3 from = con->getPositionRef();
    ASSERT_TRUE(con->teleport(from, 0.0f, 50.0f, false));
    ASSERT_TRUE(con->startJump(from + Vector3(0, 200, 0)));
    EXPECT_EQ(con->getTravelType(), QOMovementCon::JUMP);
    const float h = 1.5f * con->currentSpeed();
    const float t = 200.0f / h;
    EXPECT_NEAR(con->horizontalSpeed(), h, 1e-3f);
    EXPECT_NEAR(con->verticalSpeed(), 313.6f * t, 1e-2f);   // landing at the start height
    // Mid-air the model follows v t - g/2 t^2 and covers the ground at the horizontal speed.
    runFrames(*con, 10);
    const float at = con->airTime();
    EXPECT_NEAR(at, 0.2f, 1e-4f);
    EXPECT_NEAR(con->getMeshPositionRef().z, con->verticalSpeed() * at - 313.6f * at * at, 0.05f);
    EXPECT_NEAR(con->getMeshPositionRef().y - from.y, h * at, 0.05f);
    runFrames(*con, 100);
    EXPECT_NEAR(con->getMeshPositionRef().y - from.y, 200.0f, 1e-3f);
    EXPECT_EQ(con->getTravelType(), QOMovementCon::WALK);
}

TEST_F(MovementStep, Turning)
{
    auto con = bind();
    runFrames(*con, 1);
    // A target 0.005 degrees off finishes at once.
    ASSERT_TRUE(con->setTargetYaw(0.005f * deg, -1, true));
    runFrames(*con, 1);
    EXPECT_FALSE(con->state() & QOMovementCon::Turning);
    EXPECT_FLOAT_EQ(con->getYaw(), 0.005f * deg);
    // The roll equal to the current one answers false.
    EXPECT_FALSE(con->setTargetRoll(0.0f));
    // A point 100 degrees to the left with turn-first turns 19 degrees and holds the move.
    con->setYaw(0.0f);
    con->setAbilities(con->abilities() | QOMovementCon::TurnFirst);
    const Vector3 point(-std::sin(100 * deg) * 100, std::cos(100 * deg) * 100, 0);
    ASSERT_TRUE(con->moveTo(point, -1, 0, true));
    EXPECT_NEAR(con->getTargetYaw(), 19.0f * deg, 1e-3f);
    EXPECT_TRUE(con->state() & QOMovementCon::QueueHold);
    EXPECT_EQ(con->queuedCount(), 1);
    runFrames(*con, 10);   // pi per second: 19 degrees take about 0.1 s
    EXPECT_FALSE(con->state() & QOMovementCon::QueueHold);
    EXPECT_EQ(con->queuedCount(), 0);
}

TEST_F(MovementStep, NoTurnDuringAFallAndHeadingsClassify)
{
    auto con = bind();
    con->setTravelType(QOMovementCon::FALL, true);
    EXPECT_FALSE(con->setTargetYaw(1.0f, -1, true));
    EXPECT_EQ(con->getTargetYaw(), 0.0f);
    struct Case {
        float yaw;
        std::int16_t movement;
        float out;
    } cases[] = {{0.1f, QOMovementCon::FORWARD, 0.1f}, {pi / 2, QOMovementCon::LEFT, 0.0f},
                 {pi, QOMovementCon::BACKWARD, 0.0f}, {3 * pi / 2, QOMovementCon::RIGHT, 0.0f}};
    for (const Case& c : cases) {
        float out = -1.0f;
        EXPECT_EQ(con->classifyHeading(c.yaw, out), c.movement) << c.yaw;
        EXPECT_NEAR(std::fmod(out + 1e-4f, 2 * pi), c.out, 1e-3f) << c.yaw;
    }
}

TEST_F(MovementStep, PlayerControlledQueueIsEmptiedEveryFrame)
{
    auto con = bind();
    con->setAbilities(con->abilities() | QOMovementCon::PlayerCon);
    runFrames(*con, 1);
    con->moveForward(-1, 0);
    con->moveForward(-1, 0);
    runFrames(*con, 1);
    EXPECT_EQ(con->queuedCount(), 0);
}

TEST_F(MovementStep, ClimbsALedgeWithinTheClimbHeightOnly)
{
    struct Case {
        float ledge;
        bool climbs;
    } cases[] = {{100.0f, true}, {210.0f, true}, {211.0f, false}, {40.0f, false}};
    for (const Case& c : cases) {
        body.blocks = {{-1000, 20, 1000, 1000, c.ledge}};
        // Each case's character stands at the origin again (the body keeps where the last one left it).
        body.start = Vector3();
        doneFailures = 0;
        auto con = bind();
        runFrames(*con, 1);
        ASSERT_TRUE(con->climb());
        runFrames(*con, 5);
        EXPECT_EQ(doneFailures, c.climbs ? 0 : 1) << c.ledge;
        const Vector3 expected = c.climbs ? Vector3(0, 30, c.ledge) : Vector3();
        EXPECT_NEAR(con->getPositionRef().z, expected.z, 1e-3f) << c.ledge;
        EXPECT_NEAR(con->getPositionRef().y, expected.y, 1e-3f) << c.ledge;
        EXPECT_FALSE(con->state() & QOMovementCon::Slaved) << c.ledge;
    }
}

// The clip's end marker can end a climb before the frames' steps have carried the body all the way
// up (a long frame, or the clip run first): the body still ends on the ledge.
TEST_F(MovementStep, AClimbEndedEarlyByItsClipStandsOnTheLedge)
{
    body.blocks = {{-1000, 20, 1000, 1000, 100.0f}};
    auto con = bind();
    runFrames(*con, 1);
    ASSERT_TRUE(con->climb());
    runFrames(*con, 1);
    ASSERT_LT(con->getPositionRef().z, 100.0f);
    con->requestEndSlave();
    runFrames(*con, 1);
    EXPECT_FALSE(con->state() & QOMovementCon::Slaved);
    EXPECT_NEAR(con->getPositionRef().z, 100.0f, 1e-3f);
    EXPECT_NEAR(con->getPositionRef().y, 30.0f, 1e-3f);
}

TEST_F(MovementStep, PauseEmptiesTheQueueAndHolds)
{
    auto con = bind();
    runFrames(*con, 1);
    con->moveForward(-1, 0);
    con->pause();
    EXPECT_TRUE(con->isPaused());
    EXPECT_EQ(con->queuedCount(), 0);
    con->resume();
    EXPECT_FALSE(con->isPaused());
}

TEST_F(MovementStep, StandingClipsAndAJumpFromRestDivideByNothing)
{
    auto con = bind();
    runFrames(*con, 1);
    con->selectAnimation(177);   // a turn in place: stride 0
    EXPECT_EQ(con->targetSpeed(), 0.0f);
    EXPECT_EQ(con->currentSpeed(), 0.0f);
    EXPECT_TRUE(std::isfinite(con->stridePeriod()));
    EXPECT_FALSE(con->startJump(Vector3(0, 100, 0)));   // no speed to jump with
    EXPECT_EQ(doneFailures, 1);
    EXPECT_EQ(con->getTravelType(), QOMovementCon::WALK);
}

// Ground steeper than the Slide Angle (40 degrees) ahead: walking onto it turns into a slide down
// the slope that ends walking on the flat ground below.
TEST_F(MovementStep, SlidesDownASteepSlopeAndWalksAtItsFoot)
{
    body.blocks = {{-1000, -1000, 1000, 10, 200.0f}, {-1000, 10, 1000, 110, 200.0f, -2.0f}};
    body.start = Vector3(0, 0, 200);
    auto con = bind();
    runFrames(*con, 1);
    con->moveForward(-1, 0);
    bool slid = false;
    for (int n = 0; n < 300 && !(slid && con->getTravelType() == QOMovementCon::WALK); ++n) {
        runFrames(*con, 1);
        slid = slid || con->getTravelType() == QOMovementCon::SLIDE;
    }
    EXPECT_TRUE(slid);
    EXPECT_EQ(con->getTravelType(), QOMovementCon::WALK);
    EXPECT_GT(con->getPositionRef().y, 110.0f);
    EXPECT_NEAR(con->getPositionRef().z, 0.0f, 1e-3f);
}

// Sitting down: a move without collisions whose step speed is set slides the model there at that
// speed, whatever the walk's stride.
TEST_F(MovementStep, AStepAtASetSpeedSlidesThereAtThatSpeed)
{
    auto con = bind();
    runFrames(*con, 1);
    con->setCollisionOff(true);
    ASSERT_TRUE(con->moveTo(Vector3(0, 64, 0), -1, 0, false));
    con->setStepSpeed(128.0f);
    runFrames(*con, 1, 250);
    EXPECT_NEAR(body.model.y, 32.0f, 1e-3f);
    runFrames(*con, 1, 200);
    EXPECT_NEAR(body.model.y, 57.6f, 1e-3f);
    runFrames(*con, 1, 100);
    EXPECT_NEAR(body.model.y, 64.0f, 1e-3f);
    EXPECT_TRUE(con->isIdle());
}

// A body standing for a world item of a given type (a record in a test handle store).
class TypedBody : public TerrainBody {
public:
    explicit TypedBody(std::uint16_t itemType)
    {
        Item::at(record)->setType(itemType);
        const std::uint32_t row = ItemHandleTable::acquireInStore(Item::at(record), &store);
        item.load(row);
        ItemHandleTable::release(row);
    }
    ~TypedBody() override { item.release(); }
    ItemHandle handle() const override { return item; }

    alignas(8) std::uint8_t record[64] = {};
    MapHandleStore store{7};
    ItemHandle item;
};

TEST_F(MovementStep, DebugPanelShowsTheFirstControllerOfItsItemTypeEvery100ms)
{
    ItemHandleTable::destroy();
    ItemHandleTable::init();
    QOMovementCon::setMonoType(613);
    {
        TypedBody other(612), shown(613), second(613);
        QOMovementCon a, b, c;
        ASSERT_TRUE(a.setItem(&other));
        ASSERT_TRUE(b.setItem(&shown));
        ASSERT_TRUE(c.setItem(&second));
        EXPECT_EQ(b.debugType(), 613);
        EXPECT_EQ(QOMovementCon::debugController(), &b);

        // Closed, the page is left as it was (the page lives as long as the program, so an earlier
        // test may have drawn on it); open, the debug controller's run fills its 22 lines.
        const auto pageText = [] {
            std::string text;
            for (int row = 0; row < MonoScreen::Rows; ++row)
                text += QOMovementCon::debugPage().rowText(row) + '\n';
            return text;
        };
        const std::string before = pageText();
        runFrames(b, 1);
        EXPECT_EQ(pageText(), before);
        QOMovementCon::openDebugPanel();
        runFrames(a, 1);
        EXPECT_EQ(pageText(), before);
        runFrames(b, 1);
        EXPECT_EQ(QOMovementCon::debugPage().rowText(0), "Status");
        EXPECT_EQ(QOMovementCon::debugPage().rowText(1), "TravelType: WALK");
        EXPECT_EQ(QOMovementCon::debugPage().rowText(20), "Abilities");
        EXPECT_EQ(QOMovementCon::debugPage().rowText(21).substr(0, 10), "PlayerCon-");

        // A change shows at the first run 100 ms after the last drawing, not before.
        b.setTravelType(QOMovementCon::RUN, true);
        runFrames(b, 4);   // 80 ms
        EXPECT_EQ(QOMovementCon::debugPage().rowText(1), "TravelType: WALK");
        runFrames(b, 1);   // 100 ms
        EXPECT_EQ(QOMovementCon::debugPage().rowText(1), "TravelType: RUN");
        QOMovementCon::closeDebugPanel();
    }
    // The controller shown is gone: none is, until the next of the type is bound.
    EXPECT_EQ(QOMovementCon::debugController(), nullptr);
    QOMovementCon::setMonoType(0);
    ItemHandleTable::destroy();
}

// A body the camera does not see.
class HiddenBody : public TerrainBody {
public:
    bool offScreen() const override { return true; }
};

bool overrideOn = false;

TEST_F(MovementStep, SleepsOffScreenUnlessAScriptedCameraOverridesTheView)
{
    struct Case {
        bool hook, override;
        float reached;   // y after a forward command: a stride of two radii, or none
    };
    for (const Case c : {Case{false, false, 0.0f}, Case{true, false, 0.0f}, Case{true, true, 40.0f}}) {
        SCOPED_TRACE(c.override);
        overrideOn = c.override;
        QOMovementCon::setCameraOverrideCheck(c.hook ? +[] { return overrideOn; } : nullptr);
        HiddenBody hidden;
        QOMovementCon con;
        con.setDefaultTravelAnimations();
        ASSERT_TRUE(con.setItem(&hidden));
        con.setAbilities(con.abilities() | QOMovementCon::SleepOffScreen);
        ASSERT_TRUE(con.moveForward(-1, 0));
        runFrames(con, 2);
        EXPECT_NEAR(con.getPositionRef().y, c.reached, 1e-3f);
    }
    QOMovementCon::setCameraOverrideCheck(nullptr);
}

// Hands the step search an interrupt of a travel type that no interrupt takes.
class StrayInterruptCon : public QOMovementCon {
public:
    bool classifyMove(const Vector3& from, Vector3& to, GroundRecord& record, InterruptRecord& interrupt,
                      std::int16_t& travelType) override
    {
        const bool found = QOMovementCon::classifyMove(from, to, record, interrupt, travelType);
        if (found)
            interrupt.travelType = LADDER;
        return found;
    }
};

TEST_F(MovementStep, AStrayInterruptIsReportedToTheLogAndChangesNothing)
{
    body.blocks = {{-1000, -1000, 1000, 10, 120.0f}};
    body.start = Vector3(0, 8, 120);
    std::string logged;
    const LogSink before = setLogSink([&logged](const char* text) { logged += text; });
    StrayInterruptCon con;
    con.setDefaultTravelAnimations();
    ASSERT_TRUE(con.setItem(&body));
    runFrames(con, 1);
    con.moveForward(-1, 0);
    runFrames(con, 100);
    setLogSink(before);
    EXPECT_NE(logged.find("Invalid movement interrupt!"), std::string::npos);
    EXPECT_EQ(con.getTravelType(), QOMovementCon::WALK);
}

} // namespace movementsteptest
