// Stone blocks, attracting pillars, proximity sensors, puzzle timers and rolling fireballs over
// game time, and their saved records.

#include "MechanismFixture.h"

#include "core/ProcessTable.h"
#include "motion/movement/QOMovementCon.h"

#include "usecode/AttracterRepellerProcess.h"
#include "usecode/AvatarProximityProcess.h"
#include "usecode/FireBallProcess.h"
#include "usecode/PuzzleTimerProcess.h"
#include "usecode/StoneBlockProcess.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"
#include "world/Type.h"

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace {

// Puzzle mechanisms are driven here the way the game drives them: an item is placed in a fake
// world, a usecode event starts its process, and frames are run until positions, flags or fired
// triggers can be compared. The tests share the fixture's world, its process table and the list of
// fired triggers, so a loop over cases has to clear what the previous case left behind. A test
// that depends on elapsed time sets world.step, the milliseconds per frame, before running frames.
// Sensors and timers also need their configuration property in place before the event that starts
// them.
constexpr int blockType = 2220;
constexpr int pillarType = 2234;
constexpr int sensorType = 5113;
constexpr int timerType = 1094;
constexpr int crateType = 3000;
constexpr int heavyCrateType = 3001;

// Adds two crate types that differ in how attracting pillars treat them, and small helpers for
// reading heights and waiting for processes to end.
class PuzzleProcessesTest : public MechanismFixture {
protected:
    PuzzleProcessesTest()
    {
        // The attraction class is the type's weight byte read signed; the byte after volume is
        // never read.
        Type::get(crateType)->weight = 1;
        // Read as a signed byte, 200 is 200 - 256 = -56, a class that the pillar code 0x13 leaves
        // alone. Setting the reserved byte to 1, the light crate's class, shows that this byte
        // does not decide.
        Type::get(heavyCrateType)->weight = 200;
        Type::get(heavyCrateType)->reserved = 1;
    }

    int z(const Item* item) { return world.position(item).z; }
    // Frames until no process of the type runs on the item (at most limit); the count.
    int framesWhile(const Item* item, int procType, int limit = 5000)
    {
        int n = 0;
        // The limit keeps a process that never ends from hanging the test. Reaching it is not
        // reported as a failure here, so a caller that needs the end checks findItemProcess
        // itself. An item without such a process gives 0.
        while (findItemProcess(item, procType) && n < limit) {
            runProcesses();
            ++n;
        }
        return n;
    }
    Item* crate(WorldPoint at) { return world.add(crateType, at, 0x10 | Item::flagSolid); }
};

} // namespace

TEST_F(PuzzleProcessesTest, StoneBlocksMoveAndReactAsTheirCodeSays)
{
    // At 100 ms a frame, a stone block takes a step on every second frame, starting with the
    // first.
    world.step = 100;
    struct Case {
        const char* what;
        int code;
        int start;
        // Heights at (100, 100) that the block cannot move to.
        std::vector<int> blocked;
        int endZ;
        bool destroyed;
    };
    // The blocked cases follow from steps of four. Code 0 rises 1000, 1004, 1008, meets 1012 and
    // backs off 8 to end at 1000. Codes 5 and 13 both sink to 996 and meet 992; the first then
    // goes back up to 1000, while the second is destroyed at 996. Bit 15 added to code 1 turns the
    // arrival into destruction.
    const Case cases[] = {
        {"code 1 sinks to 0", 1, 1000, {}, 0, false},
        {"code 0x8001 is destroyed on arrival", 0x8001, 10, {}, 0, true},
        {"code 0 backs off under a ceiling and stops", 0, 1000, {1012}, 1000, false},
        {"code 5 returns to its start when blocked", 5, 1000, {992}, 1000, false},
        {"code 13 crumbles when blocked", 13, 1000, {992}, 996, true},
    };
    for (const Case& c : cases) {
        // Blocked points stay in the world until cleared, so one case's ceiling or floor would
        // stop the next case's block.
        world.blocked.clear();
        for (int b : c.blocked)
            world.blocked.emplace_back(100, 100, static_cast<std::int16_t>(b));
        Item* block = world.add(blockType, {100, 100, static_cast<std::int16_t>(c.start)}, 0x10 | Item::flagSolid);
        // The fourth argument carries the code that selects the block's behaviour.
        send(block, usecodeEvent::Trigger, nullptr, c.code, 0);
        framesWhile(block, StoneBlockProcess::type);
        EXPECT_EQ(world.state(block).destroyed, c.destroyed) << c.what;
        // The height is read from the world's state record, which can still be read for the two
        // cases that end with the block destroyed.
        EXPECT_EQ(world.state(block).position.z, c.endZ) << c.what;
        EXPECT_EQ(findItemProcess(block, StoneBlockProcess::type), nullptr) << c.what;
    }

    // A step of four units once 100 ms have gathered, one unit for the last three.
    world.blocked.clear();
    Item* block = world.add(blockType, {100, 100, 10}, 0x10 | Item::flagSolid);
    send(block, usecodeEvent::Trigger, nullptr, 1, 0);
    std::vector<int> heights;
    for (int frame = 0; frame < 8; ++frame) {
        runProcesses();
        heights.push_back(z(block));
    }
    // From 10 the block goes to 6 and 2 in steps of four. With only 2 units left it takes single
    // units, so it lands on 0 exactly instead of passing it. Each height appears twice because the
    // frames between steps do not move it.
    EXPECT_EQ(heights, (std::vector<int>{6, 6, 2, 2, 1, 1, 0, 0}));
}

TEST_F(PuzzleProcessesTest, ARetryingBlockWaitsWhileItsStepIsTakenAndTargetsFollowMarkers)
{
    world.step = 100;
    world.blocked = {WorldPoint(100, 100, 12)};
    Item* block = world.add(blockType, {100, 100, 20}, 0x10 | Item::flagSolid);
    // Code 9 retries. From 20 the first frame sinks the block to 16, the third finds 12 taken, and
    // backing off 8 units puts it at 24, with 12 remembered as the height to try again.
    send(block, usecodeEvent::Trigger, nullptr, 9, 0);
    frames(3);
    auto* process = dynamic_cast<StoneBlockProcess*>(findItemProcess(block, StoneBlockProcess::type));
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(z(block), 24) << "backed off 8 units";
    EXPECT_EQ(process->retryHeight(), 12);
    // Forty frames are four seconds, long enough for several retries if the block did not respect
    // the taken step.
    frames(40);
    EXPECT_EQ(z(block), 24) << "waits while the step is taken";
    // Once the height is free the same process resumes by itself, without a new event, and sinks
    // to 0.
    world.blocked.clear();
    framesWhile(block, StoneBlockProcess::type);
    EXPECT_EQ(z(block), 0);

    // Code 3, or code 2 without a marker, leaves the block where it is and ends at once.
    for (int code : {3, 2}) {
        // The last argument is the tag, 4. No marker with that tag exists yet, which is what
        // leaves code 2 without a target; the marker below must therefore be added after this
        // loop.
        Item* idle = world.add(blockType, {100, 100, 300}, 0x10, 4);
        send(idle, usecodeEvent::Trigger, nullptr, code, 0);
        EXPECT_EQ(findItemProcess(idle, StoneBlockProcess::type), nullptr) << code;
        EXPECT_EQ(z(idle), 300) << code;
    }
    Item* marked = world.add(blockType, {500, 500, 300}, 0x10, 4);
    // The marker shares tag 4 with the block and stands 20 units higher and 40 to the side. The
    // check is on the height, which must become the marker's 320.
    world.add(1134, {540, 500, 320}, 0x10, 4);
    send(marked, usecodeEvent::Trigger, nullptr, 2, 0);
    framesWhile(marked, StoneBlockProcess::type);
    EXPECT_EQ(z(marked), 320);
}

TEST_F(PuzzleProcessesTest, AttractersPullWithinReachEverySecondFrame)
{
    struct Case {
        const char* what;
        int code;
        WorldPoint start;
        WorldPoint afterPull;
        int type = crateType;
    };
    // The step applies to each axis in full and is not shared out along the diagonal: with 33 a
    // step, (300, 100) becomes (267, 67). Bit 15 reverses the direction, giving (333, 133), and
    // bit 14 leaves z out, so (200, 0, 200) becomes (167, 0, 200). An axis on which the crate is
    // level with the pillar stays put.
    const Case cases[] = {
        {"out of reach", 0x13, {500, 0, 0}, {500, 0, 0}},
        {"pulled 33 a step", 0x13, {300, 100, 0}, {267, 67, 0}},
        {"within 64 units stays", 0x13, {60, 0, 16}, {60, 0, 16}},
        {"pushed away", 0x8013, {300, 100, 0}, {333, 133, 0}},
        {"vertical too", 0x13, {200, 0, 200}, {167, 0, 167}},
        {"bit 14 keeps the height", 0x4013, {200, 0, 200}, {167, 0, 200}},
        {"strength 2 steps 16", 0x23, {300, 0, 16}, {284, 0, 16}},
        {"a heavy crate (class -56) stays", 0x13, {300, 100, 0}, {300, 100, 0}, heavyCrateType},
    };
    for (const Case& c : cases) {
        // An earlier case's pillar process would otherwise go on pulling alongside the new one.
        killAllProcesses();
        Item* pillar = world.add(pillarType, {0, 0, 0});
        Item* box = world.add(c.type, c.start, 0x10 | Item::flagSolid);
        send(pillar, usecodeEvent::Trigger, nullptr, c.code, 0);
        // The flag is already set by the event itself, before a frame has run.
        EXPECT_TRUE(pillar->flags() & AttracterRepellerProcess::flagOn) << c.what;
        // Two frames contain exactly one pull. A pull on each frame would take the crate from 300
        // to 234 rather than 267.
        frames(2);
        EXPECT_EQ(world.position(box), c.afterPull) << c.what;
        world.destroy(box);
        world.destroy(pillar);
    }

    // A blocked diagonal slide goes along x alone; switching off stops the items in range.
    Item* pillar = world.add(pillarType, {0, 0, 0});
    Item* box = crate({300, 100, 0});
    // This is the spot the diagonal step from (300, 100) would reach. With it taken, x still
    // advances by 33 while y keeps its 100.
    world.blocked = {WorldPoint(267, 67, 0)};
    // A crate at rest could not show that switching off stops it, so it is given a speed to lose.
    world.state(box).linear = Vector3(5, 5, 0);
    send(pillar, usecodeEvent::Trigger, nullptr, 0x13, 0);
    frames(2);
    EXPECT_EQ(world.position(box), WorldPoint(267, 100, 0));
    // Code 0 switches the running pillar off. The request is worked off over the next frames,
    // after which both flags are clear, the crate's speed is zero and the process is gone.
    send(pillar, usecodeEvent::Trigger, nullptr, 0, 0);
    frames(3);
    EXPECT_FALSE(pillar->flags() & (AttracterRepellerProcess::flagOn | AttracterRepellerProcess::flagOffRequest));
    EXPECT_EQ(world.state(box).linear, Vector3());
    EXPECT_EQ(findItemProcess(pillar, AttracterRepellerProcess::type), nullptr);
}

namespace {

// A character's controller whose cylinder stands where the test puts it; it records where it is put.
struct PulledController : QOMovementCon {
    explicit PulledController(const Vector3& cylinder) { cylinderPos_ = cylinder; }
    // Recording the point lets the test count the pulls, and moving the cylinder along makes a
    // later pull start from the new place. Returning true reports that the move succeeded.
    bool teleport(const Vector3& point, float, float, bool) override
    {
        teleports.push_back(point);
        cylinderPos_ = point;
        return true;
    }
    std::vector<Vector3> teleports;
};

// The lookup lambda captures nothing, so it reaches the test's item and controller through these
// two variables.
const Item* pulledItem = nullptr;
QOMovementCon* pulledController = nullptr;

} // namespace

// A pulled character moves from its movement cylinder, here 40 units beside its item, and only
// horizontally.
TEST_F(PuzzleProcessesTest, AttractersMoveACharacterFromItsMovementCylinder)
{
    Item* pillar = world.add(pillarType, {0, 0, 0});
    Item* character = world.add(300, {300, 0, 0}, 0x10 | Item::flagSolid);
    // The controller is a local object, so it is built with registration off and stays out of the
    // process table. Registration has to be back on before the pillar is triggered, or its process
    // would not be run by the frames.
    setProcessRegistrationEnabled(false);
    PulledController controller(Vector3(300.0f, 40.0f, 10.0f));
    setProcessRegistrationEnabled(true);
    pulledItem = character;
    pulledController = &controller;
    QOMovementCon::setControllerLookup(
        [](const ItemHandle& h) { return h.get() == pulledItem ? pulledController : nullptr; });
    send(pillar, usecodeEvent::Trigger, nullptr, 0x13, 0);
    frames(2);
    // The lookup hands out a pointer to a local, so it is removed before the controller goes out
    // of scope. It also comes before the assertion, which can leave the test early.
    QOMovementCon::setControllerLookup(nullptr);
    ASSERT_EQ(controller.teleports.size(), 1u);
    // x falls by the usual 33, while y and z keep the cylinder's 40 and 10. Starting from the item
    // instead would have given 0 for both.
    EXPECT_EQ(controller.teleports.front(), Vector3(267.0f, 40.0f, 10.0f));
}

TEST_F(PuzzleProcessesTest, SensorsFireOnceOnEnteringAndOnceOnLeaving)
{
    struct Case {
        const char* what;
        std::int32_t config;
        std::vector<int> walk; // x of the avatar, each held 2.5 s
        std::vector<int> triggers;
    };
    // The low part holds the inner radius, 100, and the upper 16 bits the outer one, 300; 0x1000
    // arms the sensor. The shift binds tighter than the bitwise or, so no brackets are needed.
    const std::int32_t plain = 100 | 0x1000 | 300 << 16;
    // Trigger 0 reports entering and 1 leaving. In the first walk 200 lies between the radii and
    // changes nothing in either direction, and the second 350 does not report leaving again. In
    // the hysteresis walk the first 50 is silent because the avatar has not yet been outside; 350
    // then fires 1, and the return to 50 fires 0.
    const Case cases[] = {
        {"in at 50, out beyond 300", plain, {500, 400, 200, 50, 50, 200, 350, 350}, {0, 1}},
        {"hysteresis waits for the outside", plain | 0x2000, {200, 50, 200, 350, 50}, {1, 0}},
        {"no outer radius: leaving reports nothing", 100 | 0x1000, {500, 50, 500, 5000}, {0}},
        {"not armed: nothing", 100 | 300 << 16, {500, 50, 500}, {}},
        {"the starting state fires with 0x4000", plain | 0x4000, {50}, {0}},
    };
    world.step = 20;
    for (const Case& c : cases) {
        killAllProcesses();
        fired.clear();
        Item* hero = avatar({c.walk.front(), 0, 0});
        Item* sensor = world.add(sensorType, {0, 0, 0});
        world.setProperty(sensor, 61, c.config);
        send(sensor, usecodeEvent::FastArea, nullptr, 1, 0);
        for (int x : c.walk) {
            world.state(hero).position = WorldPoint(x, 0, 0);
            // A sensor sleeps between checks, so each position is held long enough for it to wake
            // and notice the change.
            frames(125);
        }
        EXPECT_EQ(firedOn(sensor), c.triggers) << c.what;
    }
}

TEST_F(PuzzleProcessesTest, SensorsSleepByTheirMarginAndAreArmedBySignals)
{
    world.step = 20;
    Item* hero = avatar({1000, 0, 0});
    Item* sensor = world.add(sensorType, {0, 0, 0});
    world.setProperty(sensor, 61, 100 | 0x1000 | 300 << 16);
    send(sensor, usecodeEvent::FastArea, nullptr, 1, 0);
    frames(1);
    auto* process = dynamic_cast<AvatarProximityProcess*>(findItemProcess(sensor, AvatarProximityProcess::type));
    ASSERT_NE(process, nullptr);
    // The avatar is 1000 units away, 900 beyond the inner radius of 100, and the sleep is 10 more
    // than that margin.
    EXPECT_EQ(process->sleepTime(), 910u);

    // 150 units above counts as outside whatever the distance.
    world.state(hero).position = WorldPoint(0, 0, 150);
    // 120 frames of 20 ms make 2400 ms, which outlasts the 910 ms sleep begun at the old position.
    frames(120);
    EXPECT_TRUE(sensor->flags() & AvatarProximityProcess::flagOutside);

    // A signal disarms it, the next arms it again.
    send(sensor, usecodeEvent::Trigger, nullptr, 0, 0);
    frames(1);
    EXPECT_FALSE(process->armed());
    // The avatar steps inside while the sensor is disarmed, and nothing may fire. Once armed
    // again, the sensor reports the entry within two frames although the avatar has not moved
    // since.
    world.state(hero).position = WorldPoint(10, 0, 0);
    frames(120);
    EXPECT_TRUE(firedOn(sensor).empty());
    send(sensor, usecodeEvent::Trigger, nullptr, 0, 0);
    frames(2);
    EXPECT_TRUE(process->armed());
    EXPECT_EQ(firedOn(sensor), (std::vector<int>{0}));

    // Its cell leaving the fast area ends it and clears the sensor's state.
    world.unloaded = {WorldPoint(0, 0, 0)};
    frames(1);
    EXPECT_EQ(findItemProcess(sensor, AvatarProximityProcess::type), nullptr);
    EXPECT_EQ(sensor->flags() & AvatarProximityProcess::stateFlags, 0u);
}

TEST_F(PuzzleProcessesTest, TimersFireOnTheirSchedule)
{
    struct Case {
        const char* what;
        std::int32_t config;
        // Fired triggers at each 100 ms frame, as "frame:which".
        std::vector<std::string> expected;
        int framesRun;
        bool endsItself;
    };
    // The upper 16 bits count the period in units of 10 ms, so 100 is one second or ten frames.
    // Bits from 4 up give the on fraction in tenths: 5 fires trigger 0 at 500 ms and trigger 1 at
    // the full second. Without a fraction the end of the period fires 0. Bit 0 repeats, and bit 1
    // holds the timer back until a signal.
    const Case cases[] = {
        {"once after a second", 100 << 16, {"10:0"}, 30, true},
        {"on fraction, repeating", 100 << 16 | 5 << 4 | 1, {"5:0", "10:1", "15:0", "20:1"}, 22, false},
        {"on fraction, once", 100 << 16 | 3 << 4, {"3:0", "10:1"}, 20, true},
        {"waits for a start signal", 100 << 16 | 2, {}, 20, false},
    };
    world.step = 100;
    for (const Case& c : cases) {
        killAllProcesses();
        fired.clear();
        Item* timer = world.add(timerType, {0, 0, 0});
        world.setProperty(timer, PuzzleTimerProcess::configProperty, c.config);
        send(timer, usecodeEvent::FastArea, nullptr, 1, 0);
        std::vector<std::string> seen;
        for (int frame = 1; frame <= c.framesRun; ++frame) {
            // Entries are appended during the frame, so those past the old size belong to this
            // frame. Counting frames from 1 makes the label equal to the elapsed time in 100 ms
            // steps.
            const std::size_t before = fired.size();
            runProcesses();
            for (std::size_t i = before; i < fired.size(); ++i)
                seen.push_back(std::to_string(frame) + ":" + std::to_string(fired[i].which));
        }
        EXPECT_EQ(seen, c.expected) << c.what;
        // No process is expected in two situations: the timer ran out, or bit 1 kept it from
        // starting at all.
        EXPECT_EQ(findItemProcess(timer, PuzzleTimerProcess::type) == nullptr, c.endsItself || c.config & 2) << c.what;
    }
}

TEST_F(PuzzleProcessesTest, StoppedTimersEndAndRestartFromTheBeginning)
{
    world.step = 100;
    Item* timer = world.add(timerType, {0, 0, 0});
    world.setProperty(timer, PuzzleTimerProcess::configProperty, 100 << 16 | 1);
    send(timer, usecodeEvent::FastArea, nullptr, 1, 0);
    frames(5);
    // The stop comes halfway, at 500 ms of 1000. The following two seconds would have shown a
    // firing had the timer kept running.
    send(timer, usecodeEvent::Trigger, nullptr, 0, 0);
    frames(20);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(findItemProcess(timer, PuzzleTimerProcess::type), nullptr);
    send(timer, usecodeEvent::Trigger, nullptr, 0x8000, 0);
    // Nine silent frames and a firing on the tenth prove a full new period. Resuming from the 500
    // ms already counted would have fired on the fifth.
    frames(9);
    EXPECT_TRUE(fired.empty());
    frames(1);
    EXPECT_EQ(firedOn(timer), (std::vector<int>{0}));

    // Fire only while armed: out of the fast area (kept running by bit 2) it counts on silently.
    fired.clear();
    // The restarted timer repeats, and would otherwise keep adding to the cleared list.
    killAllProcesses();
    Item* quiet = world.add(timerType, {0, 0, 0});
    // The period is 100 ms, one frame, so ten periods pass unheard in the ten frames below.
    world.setProperty(quiet, PuzzleTimerProcess::configProperty, 10 << 16 | 1 | 4 | 8);
    send(quiet, usecodeEvent::FastArea, nullptr, 1, 0);
    send(quiet, usecodeEvent::FastArea, nullptr, 0, 0);
    frames(10);
    EXPECT_TRUE(fired.empty());
    EXPECT_NE(findItemProcess(quiet, PuzzleTimerProcess::type), nullptr);
}

// A fireball facing +y rolls a 2000-unit leg; blocked after 700 units it turns by 135 degrees
// about z and rolls a new 2000-unit leg from where it stopped.
TEST_F(PuzzleProcessesTest, ABlockedFireballTurnsBy135DegreesAndRollsANewLegFromWhereItStopped)
{
    Item* ball = world.add(crateType, {0, 0, 0}, 0x10 | 0x4000 | Item::flagSolid);
    // The barrier is 20 units deep, so a roll that does not land exactly on 701 still meets it.
    for (int y = 701; y <= 720; ++y)
        world.blocked.emplace_back(0, y, 0);
    auto* fireball = new FireBallProcess(UsecodeArgs{ItemHandle(ball), ItemHandle(), 1, 0});
    ASSERT_EQ(fireball->legEnd(), WorldPoint(0, 2000, 0));
    const ItemHandle keep(ball);
    // A changed leg end is the sign that the ball has turned. The frame limit stops the loop if
    // that never happens, and the assertion after it tells the two apart.
    for (int n = 0; n < 5000 && fireball->legEnd() == WorldPoint(0, 2000, 0); ++n)
        runProcesses();
    ASSERT_NE(fireball->legEnd(), WorldPoint(0, 2000, 0)) << "the first leg never ended";

    // Half of 135 degrees: the quaternion's scalar and z parts.
    const float half = 2.3561945f / 2.0f;
    // A turn about z is stored by its half angle, here 67.5 degrees: w is about 0.383 and z about
    // 0.924.
    EXPECT_NEAR(fireball->heading().w, std::cos(half), 1e-5f);
    EXPECT_NEAR(fireball->heading().z, std::sin(half), 1e-5f);
    EXPECT_NEAR(world.orientation(ball).w, std::cos(half), 1e-5f) << "the ball is turned too";
    EXPECT_NEAR(world.orientation(ball).z, std::sin(half), 1e-5f);
    // (0, 2000) turned by 135 degrees is (-1414.2, -1414.2), cut toward zero, from the stop short
    // of the block.
    const WorldPoint end = fireball->legEnd();
    EXPECT_EQ(end.x, -1414);
    // How far short of the block the ball stops depends on its step, so a stop between 690 and 700
    // is accepted, giving an end between -724 and -714. x needs no such range, since the first leg
    // ran along x = 0.
    EXPECT_LE(end.y, 700 - 1414);
    EXPECT_GE(end.y, 690 - 1414);
    for (int n = 0; n < 5000 && world.position(ball) != end; ++n)
        runProcesses();
    EXPECT_EQ(world.position(ball), end) << "the new leg is rolled to its end";
    fireball->fail();
}

TEST_F(PuzzleProcessesTest, SavedProcessesComeBackAndRefuseOtherVersions)
{
    world.step = 100;
    Item* block = world.add(blockType, {100, 100, 40}, 0x10 | Item::flagSolid);
    Item* pillar = world.add(pillarType, {0, 0, 0});
    Item* sensor = world.add(sensorType, {0, 0, 0});
    Item* timer = world.add(timerType, {0, 0, 0});
    Item* ball = world.add(crateType, {0, 0, 0}, 0x10 | 0x4000);
    avatar({1000, 0, 0});
    world.setProperty(sensor, 61, 100 | 0x1000 | 300 << 16);
    world.setProperty(timer, PuzzleTimerProcess::configProperty, 30 << 16);
    send(block, usecodeEvent::Trigger, nullptr, 1, 0);
    send(pillar, usecodeEvent::Trigger, nullptr, 0x13, 0);
    send(sensor, usecodeEvent::FastArea, nullptr, 1, 0);
    send(timer, usecodeEvent::FastArea, nullptr, 1, 0);
    UsecodeArgs rolling{ItemHandle(ball), ItemHandle(), 1, 0};
    auto* fireball = new FireBallProcess(rolling);
    // The processes are saved in mid-course: the block is already sinking, and the timer has used
    // 200 of its 300 ms.
    frames(2);

    struct Saved {
        Item* item;
        int type;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Saved> saved;
    for (auto [item, type] : {std::pair{block, StoneBlockProcess::type}, std::pair{pillar, AttracterRepellerProcess::type},
                              std::pair{sensor, AvatarProximityProcess::type}, std::pair{timer, PuzzleTimerProcess::type}}) {
        Process* running = findItemProcess(item, type);
        ASSERT_NE(running, nullptr) << type;
        saved.push_back({item, type, testsupport::savedProcess(*running)});
    }
    saved.push_back({ball, FireBallProcess::type, testsupport::savedProcess(*fireball)});
    const ItemHandle keep[] = {ItemHandle(block), ItemHandle(pillar), ItemHandle(sensor), ItemHandle(timer),
                               ItemHandle(ball)};
    // The records are taken before this point. With the originals gone, whatever is found running
    // on these items later can only be a loaded process.
    killAllProcesses();

    // Each process type has its own loader, so the saved records can be checked in one loop.
    const std::map<int, std::function<Process*(const std::vector<std::uint8_t>&)>> load = {
        {StoneBlockProcess::type, [](const auto& b) { return restored<StoneBlockProcess>(b); }},
        {AttracterRepellerProcess::type, [](const auto& b) { return restored<AttracterRepellerProcess>(b); }},
        {AvatarProximityProcess::type, [](const auto& b) { return restored<AvatarProximityProcess>(b); }},
        {PuzzleTimerProcess::type, [](const auto& b) { return restored<PuzzleTimerProcess>(b); }},
        {FireBallProcess::type, [](const auto& b) { return restored<FireBallProcess>(b); }},
    };
    for (const Saved& s : saved) {
        // A record cut short by four bytes must be refused with a null result, before the complete
        // one is loaded.
        EXPECT_EQ(load.at(s.type)(std::vector<std::uint8_t>(s.bytes.begin(), s.bytes.end() - 4)), nullptr) << s.type;
        Process* back = load.at(s.type)(s.bytes);

        ASSERT_NE(back, nullptr) << s.type;
        // Saving the loaded process again has to give the same bytes, which shows that the fields
        // in the record survive loading. No frame runs in between, as that would change them.
        EXPECT_EQ(testsupport::savedProcess(*back), s.bytes) << s.type;
    }
    framesWhile(block, StoneBlockProcess::type);
    EXPECT_EQ(z(block), 0) << "the loaded block sinks on";
    frames(10);
    // The timer has no repeat bit, so a single 0 is expected however many frames the block needed
    // to reach the floor.
    EXPECT_EQ(firedOn(timer), (std::vector<int>{0})) << "the loaded timer fires on time";
}
