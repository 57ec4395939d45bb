// NPC straight walks, forward steps and timed turns through a real movement controller over a
// small terrain; their records.

#include "FakeUsecodeWorld.h"

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "core/ScalarMath.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "tests/motion/movement/MovementFixture.h"
#include "tests/support/ProcessBytes.h"
#include "usecode/BeeLinePathFind.h"
#include "usecode/HeadTurnProcess.h"
#include "usecode/NpcWalks.h"
#include "usecode/TurnToAngleProcess.h"
#include "usecode/WaitToHurl.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace npcwalktest {

constexpr float pi = std::numbers::pi_v<float>;
constexpr int npc = 7;
// Used for both the tick source and world.step, so the controller and the processes see the same
// time pass in a frame.
constexpr std::uint32_t frameMs = 16;

// A controller that turns as fast as it is asked to, so that the turns measured are the process's.
class QuickTurner : public QOMovementCon {
public:
    QuickTurner() { yawRate_ = 100.0f; }
};

// The controller lookup is a lambda without captures, so it reaches the fixture's objects through
// these two pointers. They own nothing: the constructor sets them and the destructor clears them.
QOMovementCon* walker = nullptr;
Item* walkerItem = nullptr;

// Joins the walk and turn processes to a real controller. A test starts a process for the NPC,
// which raises the record's moverCount; frame() then moves the clock, lets the processes ask for
// movement and lets the controller carry it out. When the process ends, moverCount falls back to
// 0, and that is what untilIdle() waits for.
class NpcWalkTest : public ::testing::Test {
protected:
    NpcWalkTest()
    {
        // Starts from an empty process table and a fresh NPC table, so nothing a former test left
        // can move this NPC or change its counts.
        killAllProcesses();
        initProcessTable();
        resetNpcTable();
        movetest::tickNow = 1000;
        QOMovementCon::setTickSource(&movetest::injectedTick);
        npcwalk::registerCallbacks();
        walkerItem = world.add(300, {0, 0, 0});
        npcs.setLiveItem(npc, walkerItem);
        record().hitPoints = 20;
        body.startHeading = 0.0f;
        // Built with registration off, the controller stays out of the process table. The fixture
        // owns it and frame() runs it by hand after the processes; in the table it would run a
        // second time in each frame.
        setProcessRegistrationEnabled(false);
        con = std::make_unique<QuickTurner>();
        setProcessRegistrationEnabled(true);
        con->setDefaultTravelAnimations();
        EXPECT_TRUE(con->setItem(&body));
        con->run();
        walker = con.get();
        QOMovementCon::setControllerLookup(
            [](const ItemHandle& h) -> QOMovementCon* { return h.get() == walkerItem ? walker : nullptr; });
        world.step = frameMs;
    }
    ~NpcWalkTest() override
    {
        // The processes go first, while the lookup, the world and the controller they use still
        // exist; members are destroyed only after this body.
        killAllProcesses();
        initProcessTable();
        QOMovementCon::setControllerLookup(nullptr);
        QOMovementCon::setTickSource(nullptr);
        walker = nullptr;
        walkerItem = nullptr;
        resetNpcTable();
    }

    static NPCRecord& record() { return *getNpcRecord(npc); }
    // One frame: the processes, then the controller.
    void frame()
    {
        // The clock moves before the processes, and the controller runs last, so a request made by
        // a process is acted on in the same frame.
        movetest::tickNow += frameMs;
        runProcesses();
        con->run();
    }
    // Frames until the NPC is no longer busy; answers the frames run.
    int untilIdle(int limit = 400)
    {
        // Answers 0 for an NPC that is idle already and the limit itself for one that never stops,
        // which is why callers check for fewer than 400 frames.
        int n = 0;
        while (record().moverCount != 0 && n < limit) {
            frame();
            ++n;
        }
        return n;
    }
    Vector3 where() const { return con->getPositionRef(); }

    // Members are destroyed in reverse order: the controller goes first, while the body it was
    // given and the world are still there.
    FakeUsecodeWorld world{std::vector<int>(600, 0)};
    NPCDataManager npcs;
    movetest::TerrainBody body;
    std::unique_ptr<QOMovementCon> con;
};

TEST_F(NpcWalkTest, AStraightWalkEndsExactlyOnItsGoal)
{
    // The cases run on from one another. The second starts at (0, 300), where the first ended, so
    // its goal at y = -250 lies behind the NPC; the third starts at (-150, -250).
    const struct {
        const char* what;
        std::int32_t x, y;
        std::uint32_t flags;
        float radiusSquared;
    } cases[] = {
        {"ahead", 0, 300, 0, 0.0f},
        {"behind, turning first", -150, -250, npcwalk::turnFirst, 0.0f},
        {"within a radius", 200, 200, 0, 50.0f * 50.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startBeeLine(npc, c.x, c.y, 0, nullptr, nullptr, 0, c.flags, c.radiusSquared);
        EXPECT_EQ(record().moverCount, 1);
        EXPECT_LT(untilIdle(), 400);
        // The comparison is exact, so the end of a walk must put the NPC on the goal and not
        // merely near it. This holds with a radius of 50 too, where the walk may end before the
        // last step.
        EXPECT_EQ(where().x, static_cast<float>(c.x));
        EXPECT_EQ(where().y, static_cast<float>(c.y));
        EXPECT_EQ(con->queuedCount(), 0);
        EXPECT_EQ(record().flags & NPCRecord::flagTravelEnded, 0u);
    }
    // A goal where the NPC stands ends the walk at once.
    BeeLinePathFind* here = startBeeLine(npc, 200, 200, 0, nullptr, nullptr, 0, 0, 0.0f);
    // Asked before the frame, because the process ends in that frame and the pointer is not used
    // afterwards.
    EXPECT_TRUE(here->doneAtStart());
    frame();
    EXPECT_EQ(record().moverCount, 0);
}

TEST_F(NpcWalkTest, WatchedValuesCountdownsAndMissingBodiesEndWalksEarly)
{
    // A watched value that changes: the walk ends where the NPC is.
    record().skills[0] = 4;
    // The walk goes on while skills[0] equals the 4 given with it. Ten frames pass with the value
    // unchanged, then writing 5 ends the walk within one frame.
    startBeeLine(npc, 0, 2000, 0, nullptr, &record().skills[0], 4, 0, 0.0f);
    for (int i = 0; i < 10; ++i)
        frame();
    record().skills[0] = 5;
    frame();
    EXPECT_EQ(record().moverCount, 0);
    EXPECT_LT(where().y, 1000.0f) << "no snap to the goal";

    // A countdown of 100 ms runs out after about six frames and stays at 0.
    record().strength = 100;
    startBeeLine(npc, 0, -2000, 0, &record().strength, nullptr, 0, 0, 0.0f);
    // At 16 ms a frame, six frames take 96 from the 100 and the seventh uses up the last 4. The
    // value must stop at 0 and not pass below it.
    EXPECT_LE(untilIdle(), 8);
    EXPECT_EQ(record().strength, 0);

    // An NPC without a world item: the walk fails at once and the count is untouched.
    startBeeLine(12, 0, 100, 0, nullptr, nullptr, 0, 0, 0.0f);
    // The fixture gives a live item to NPC 7 alone, so the turn for NPC 12 fails in the same way
    // as the walk.
    startTurnToAngle(12, nullptr, 1.0f, nullptr, 0);
    frame();
    // A failed start that lowered the count without having raised it would show here as a value
    // other than 0.
    EXPECT_EQ(getNpcRecord(12)->moverCount, 0);
}

TEST_F(NpcWalkTest, CollisionsRaiseTheWalkSignal)
{
    // A wall across the way north.
    body.blocks.push_back({-200, 100, 200, 140, 500});
    // The goal at y = 400 lies beyond the wall, which begins at y = 100, so only the collision can
    // end this walk before the limit.
    startBeeLine(npc, 0, 400, 0, nullptr, nullptr, 0, npcwalk::stopOnCollision, 0.0f);
    EXPECT_LT(untilIdle(), 400);
    EXPECT_NE(record().flags & NPCRecord::flagTravelEnded, 0u) << "callback 7 raised the signal";
    EXPECT_LT(where().y, 100.0f);

    // Walking forward into it: callback 8 raises the signal and the step reports it once.
    record().flags &= ~NPCRecord::flagTravelEnded;
    int result = 0;
    int frames = 0;
    // The step is asked for anew in each frame. The frame after it lets the controller meet the
    // wall, so the signal is seen by the next call.
    while (result != 1 && frames++ < 400) {
        result = walkForwardStep(npc, 0.0f);
        frame();
    }
    EXPECT_EQ(result, 1);
    // The call that answers 1 also clears the flag, so one collision is not reported twice.
    EXPECT_EQ(record().flags & NPCRecord::flagTravelEnded, 0u);
    // An index that names no NPC answers 2, apart from the 1 of a collision.
    EXPECT_EQ(walkForwardStep(-1, 0.0f), 2);
}

TEST_F(NpcWalkTest, AQuarterTurnTakesAbout196Milliseconds)
{
    std::vector<std::string> log;
    // The sink writes to a local vector, so the former sink has to be put back before the test
    // returns.
    const LogSink previousSink = setLogSink([&log](const char* text) { log.emplace_back(text); });
    // A value other than 0 shows both halves of the rule: the turn sets the tolerance to 0 while
    // it runs and gives back what it found.
    con->setWalkingTurnTolerance(0.2f);
    startTurnToAngle(npc, nullptr, pi / 2, nullptr, 0);
    EXPECT_EQ(con->walkingTurnTolerance(), 0.0f);
    const int frames = untilIdle();
    // A quarter turn in 196 ms is about 8 radians a second. The time is 12.25 frames of 16 ms, and
    // the margin of two frames accepts 11 to 14.
    EXPECT_NEAR(static_cast<float>(frames * frameMs), 196.0f, 2.0f * frameMs);
    EXPECT_NEAR(angleDifference(con->getYaw(), pi / 2), 0.0f, 1e-5f);
    EXPECT_EQ(con->walkingTurnTolerance(), 0.2f) << "the threshold comes back";
    EXPECT_EQ(log, std::vector<std::string>{"turn: NPC 7 done"}) << "a turn that reaches its heading says so once";
    log.clear();

    // A countdown that runs out stops the turn where it is.
    record().dexterity = 50;
    // Half a turn at that speed needs about 390 ms, but 50 ms are used up in the fourth frame. By
    // then the NPC has turned about half a radian from pi / 2, hence the bounds below.
    startTurnToAngle(npc, &record().dexterity, -pi / 2, nullptr, 0);
    untilIdle();
    EXPECT_EQ(record().dexterity, 0);
    EXPECT_GT(con->getYaw(), 0.5f);
    EXPECT_LT(con->getYaw(), pi / 2);
    // The message is evaluated only if the check fails, so front() is not called on an empty log.
    EXPECT_TRUE(log.empty()) << "a turn cut short is not done: " << log.front();
    setLogSink(previousSink);
}

TEST_F(NpcWalkTest, WalkTurnHurlAndHeadTurnRecordsComeBack)
{
    record().skills[2] = 9;
    BeeLinePathFind* walk = startBeeLine(npc, 0, 900, 3, &record().strength, &record().skills[2], 9,
                                         npcwalk::stopOnCollision, 4.0f);
    TurnToAngleProcess* turn = startTurnToAngle(npc, nullptr, 1.0f, &record().intelligence, 0);
    Item* rock = world.add(400, {10, 10, 0}, Item::flagShown | Item::flagSolid);
    auto* hurl = new WaitToHurl(rock, 500);
    auto* look = new HeadTurnProcess(walkerItem, rock, 700);
    // One run by hand makes the elapsed time 16 ms, so that the copy is compared with a value
    // other than 0.
    look->run();

    // The copies are local objects, so they must not enter the process table, which would run them
    // along with the real ones.
    setProcessRegistrationEnabled(false);
    BeeLinePathFind walkCopy;
    TurnToAngleProcess turnCopy;
    WaitToHurl hurlCopy;
    HeadTurnProcess lookCopy;
    BeeLinePathFind refused;
    setProcessRegistrationEnabled(true);
    const std::vector<std::uint8_t> walkBytes = testsupport::savedProcess(*walk);
    const std::vector<std::uint8_t> lookBytes = testsupport::savedProcess(*look);
    for (auto [process, copy] : std::vector<std::pair<Process*, Process*>>{
             {walk, &walkCopy}, {turn, &turnCopy}, {hurl, &hurlCopy}, {look, &lookCopy}}) {
        const std::vector<std::uint8_t> bytes = testsupport::savedProcess(*process);
        EXPECT_EQ(testsupport::loadProcess(*copy, bytes), 1) << process->getName();
        // Saving the copy again and comparing the bytes covers saved fields that have no accessor
        // to ask.
        EXPECT_EQ(testsupport::savedProcess(*copy), bytes) << process->getName();
    }
    EXPECT_EQ(walkCopy.npc(), npc);
    EXPECT_EQ(lookCopy.looker().get(), walkerItem);
    EXPECT_EQ(lookCopy.target().get(), rock);
    EXPECT_EQ(lookCopy.elapsed(), frameMs);
    EXPECT_EQ(lookCopy.duration(), 700u);
    EXPECT_FALSE(lookCopy.tracksHead());
    EXPECT_EQ(lookCopy.getProcType(), HeadTurnProcess::type);

    // The watched field is saved as its place in the stored NPC table: index x 316 + 300.
    const std::size_t layer = walkBytes.size() - 84;
    auto wordAt = [&](std::size_t at) {
        return static_cast<std::int32_t>(walkBytes[at] | walkBytes[at + 1] << 8 | walkBytes[at + 2] << 16
                                         | walkBytes[at + 3] << 24);
    };
    // For NPC 7 the record starts at 7 x 316 = 2212, so strength is saved as 2252 and skills[2] as
    // 2512.
    EXPECT_EQ(wordAt(layer + 24), npc * 316 + 40);
    EXPECT_EQ(wordAt(layer + 28), npc * 316 + 300);
    // Offsets naming no saved field, NPCs outside the table and other versions are refused.
    const struct {
        std::size_t at;
        std::int32_t value;
    } bad[] = {{layer + 28, npc * 316 + 72}, {layer + 28, 512 * 316}, {layer + 4, 512}, {layer, 1}};
    // Each case damages one word of a fresh copy, so a refusal can come from that word alone. 512
    // x 316 is the first offset past a table of 512 records.
    for (const auto& b : bad) {
        std::vector<std::uint8_t> bytes = walkBytes;
        for (int i = 0; i < 4; ++i)
            bytes[b.at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(b.value >> (8 * i));
        EXPECT_EQ(testsupport::loadProcess(refused, bytes), 0) << "offset " << b.at - layer;
    }
    // The head turn's layer is 36 bytes led by version 1: another version or a cut record is refused.
    std::vector<std::uint8_t> otherVersion = lookBytes;
    otherVersion[lookBytes.size() - 36] = 2;
    setProcessRegistrationEnabled(false);
    HeadTurnProcess refusedLook;
    setProcessRegistrationEnabled(true);
    EXPECT_EQ(testsupport::loadProcess(refusedLook, otherVersion), 0);
    // The cut takes off the last 4 bytes, so the version is still right and only the length is
    // wrong.
    EXPECT_EQ(testsupport::loadProcess(refusedLook, {lookBytes.begin(), lookBytes.end() - 4}), 0);
}

TEST_F(NpcWalkTest, AHurlWaitsAndRetriesWhileTheItemCannotBeLifted)
{
    Item* rock = world.add(400, {10, 10, 0}, Item::flagShown | Item::flagSolid);
    auto* hurl = new WaitToHurl(rock, 40);
    // The place one unit above the rock is blocked, which is where the launch would lift it.
    world.blocked.push_back({10, 10, 1});
    for (int i = 0; i < 4; ++i)
        frame();
    // The 40 ms run out in the third frame, and the failed lift sets a new delay between 1000 and
    // 2000 ms. The lower bound leaves room for the two frames that may have counted down since.
    EXPECT_GE(hurl->delay(), 1000 - 2 * static_cast<int>(frameMs));
    EXPECT_LT(hurl->delay(), 2000);
    EXPECT_EQ(world.state(rock).launches, 0);
    world.blocked.clear();
    // 130 frames are 2080 ms, longer than the longest delay accepted above, so a retry must fall
    // within the loop.
    for (int i = 0; i < 130 && !world.state(rock).launches; ++i)
        frame();
    ASSERT_EQ(world.state(rock).launches, 1);
    EXPECT_EQ(world.state(rock).position.z, 1);
    EXPECT_EQ(world.state(rock).linear.z, -200.0f);
}

} // namespace npcwalktest
