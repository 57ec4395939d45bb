// The two layers of an NPC's activity: leaf time and winding down, walks and their arrival check,
// the master's time and its leaves, the random choices, the animation callback and the saved
// records.

#include <cmath>
#include <cstdio>

#include "motion/animation/FrameCallbackTable.h"
#include "npc/ActivityBase.h"
#include "npc/ActivityCoordinator.h"
#include "npc/MasterActivity.h"
#include "npc/MasterActivityFactory.h"
#include "npc/NPCRecord.h"
#include "tests/npc/ActivityFixture.h"
#include "world/ItemHandleTable.h"
#include "world/ItemProcess.h"

namespace {

// A leaf that counts its calls.
class CountingLeaf : public ActivityBase {
public:
    using ActivityBase::ActivityBase;
    void update() override { ++updates; }
    void onPathFailed() override { ++pathFailures; }
    void onAnimationDone(std::int32_t anim) override { done.push_back(anim); }
    void onAnimationMarker(std::int32_t, std::int32_t code) override { markers.push_back(code); }
    // Makes a clip count as the one now playing. Frame events are compared with it, so after
    // setCurrent(438) an event for clip 439 is dropped.
    void setCurrent(std::int32_t anim) { currentAnimation_ = anim; }
    // Gives the saved fields values that can be told apart: word i holds 100 + i, so word 7 must
    // come back as 107, along with phase 3 and pending animation 438.
    void setWords()
    {
        phase_ = 3;
        for (int i = 0; i < wordCount; ++i)
            words_[static_cast<std::size_t>(i)] = 100 + i;
        block_[0] = 7;
        block_[255] = 9;
        pendingAnimation_ = 438;
    }
    int updates = 0;
    int pathFailures = 0;
    std::vector<std::int32_t> done;
    std::vector<std::int32_t> markers;
};

// An item process with the same items as an activity: the size of the part before its layer.
class Plain : public ItemProcess {
public:
    // Does nothing, because the object is made just to be saved and measured.
    void run() override {}
};

// Saves the process to a temporary file and takes the write position as its size in bytes.
// Subtracting two such sizes cancels the part both records share and leaves the size of the extra
// layer.
long savedSize(Process& process)
{
    std::FILE* file = std::tmpfile();
    process.save(file);
    const long size = std::ftell(file);
    std::fclose(file);
    return size;
}

using ActivityFrameworkTest = ActivityFixture;

} // namespace

// The remaining time lives in the NPC's record, not in the leaf. With steps of 400 ms, 1000 falls
// to 600 and then 200 with an update each; the third step would pass zero, so the time stops at 0
// and no update follows.
TEST_F(ActivityFrameworkTest, LeafCountsItsTimeThenWindsDownAndEnds)
{
    NPCRecord& smith = npcTable[Smith];
    smith.activityType = 1;
    smith.leafActivityTimer = 1000;
    // The tests never delete the processes they make; TearDown clears them with killAllProcesses.
    // Ending sets a flag, so the leaf can still be read after the run that terminates it.
    auto* leaf = new CountingLeaf(Smith);
    EXPECT_TRUE(smith.flags & NPCFlag::LeafActivityRunning);
    activityCalls.stepMs = 400;
    leaf->run();
    leaf->run();
    EXPECT_EQ(leaf->updates, 2);
    EXPECT_EQ(smith.leafActivityTimer, 200);
    leaf->run();  // time over: winding down, and the base finishUpdate ends it
    EXPECT_EQ(leaf->updates, 2);
    EXPECT_TRUE(leaf->hasFlag(Process::FlagTerminated));
    EXPECT_EQ(smith.leafActivityTimer, 0);
    EXPECT_FALSE(smith.flags & NPCFlag::LeafActivityRunning);
}

TEST_F(ActivityFrameworkTest, UnlimitedLeafRunsUntilAHoldOrItsBodyGoes)
{
    NPCRecord& smith = npcTable[Smith];
    smith.activityType = 1;
    // A time of -1 is unlimited and is not counted down: five steps of 100000 ms still give five
    // updates.
    smith.leafActivityTimer = -1;
    auto* leaf = new CountingLeaf(Smith);
    activityCalls.stepMs = 100000;
    for (int i = 0; i < 5; ++i)
        leaf->run();
    EXPECT_EQ(leaf->updates, 5);
    // A hold waiting as the next activity starts the winding down even though the leaf's time is
    // unlimited.
    smith.pendingActivityType = 0xfffe;
    leaf->run();
    EXPECT_TRUE(leaf->windingDown());

    auto* other = new CountingLeaf(Baker);
    npcTable[Baker].activityType = 1;
    npcTable[Baker].leafActivityTimer = -1;
    // With its NPC off the current map the leaf has no body to act on, so its first run ends it
    // before any update.
    npcTable[Baker].mapNumber = Unloaded;  // not on the current map
    other->run();
    EXPECT_TRUE(other->hasFlag(Process::FlagTerminated));
    EXPECT_EQ(other->updates, 0);
}

TEST_F(ActivityFrameworkTest, WalkArrivalIsCheckedAtTheNextIdleRun)
{
    NPCRecord& smith = npcTable[Smith];
    smith.activityType = 1;
    smith.leafActivityTimer = -1;
    auto* leaf = new CountingLeaf(Smith);
    // The walk is recorded and not carried out, so the NPC stays at (2000, 3000). The flags go in
    // as 32 and come out as 33, since the walk sets bit 1 as well.
    leaf->startWalkTo(2500, 3000, 100.0f, 32);
    ASSERT_EQ(activityCalls.walks.size(), 1u);
    const PathRequest& walk = activityCalls.walks[0];
    EXPECT_EQ(walk.npc, Smith);
    EXPECT_EQ(walk.flags, 33u);
    // The walk gets the address of the leaf's own time in the record, so both work on one
    // countdown.
    EXPECT_EQ(walk.countdownWord, &smith.leafActivityTimer);
    EXPECT_FLOAT_EQ(walk.goalX, 2500.0f);
    EXPECT_EQ(walk.searchBatch, 1);
    EXPECT_EQ(walk.searchBudget, 30);
    // The walk ended short of its goal.
    smith.flags |= NPCFlag::TravelEnded;
    // The NPC is still 500 units from the goal and the arrival radius is 100, so this run reports
    // a failed path.
    leaf->run();
    EXPECT_EQ(leaf->pathFailures, 1);
    // Within the radius it counts as arrived.
    leaf->startWalkTo(2050, 3000, 100.0f, 0);
    // The new goal is 50 units away, inside the radius of 100, so the failure count stays at 1.
    leaf->run();
    EXPECT_EQ(leaf->pathFailures, 1);
}

TEST_F(ActivityFrameworkTest, FaceTowardTurnsOnlyBeyondTheTolerance)
{
    npcTable[Smith].activityType = 1;
    auto* leaf = new CountingLeaf(Smith);
    // The record stands at (2000, 3000); without a controller its yaw counts as 0 (facing +y).
    leaf->faceToward(Vector3(2000, 4000, 0), 0.0f, 0.05f);
    // The point lies straight along +y, the way a yaw of 0 faces, so the difference is 0 and no
    // turn is asked for.
    EXPECT_TRUE(activityCalls.turns.empty());
    leaf->faceToward(Vector3(1000, 3000, 0), 0.0f, 0.05f);
    ASSERT_EQ(activityCalls.turns.size(), 1u);
    // Headings grow from +y toward -x: a point 1000 units along -x lies at plus a quarter turn.
    EXPECT_NEAR(activityCalls.turns[0].second, 1.5707963f, 1e-4f);
    // Straight behind may come out as plus or minus pi, which are the same direction, so the sign
    // is dropped.
    EXPECT_NEAR(std::fabs(leaf->angleTo(Vector3(2000, 2000, 0), 0.0f)), 3.14159265f, 1e-4f);
}

TEST_F(ActivityFrameworkTest, AnimationCallbackAnswersOnlyTheActivityOfThatBody)
{
    npcTable[Smith].activityType = 1;
    auto* leaf = new CountingLeaf(Smith);
    leaf->setCurrent(438);
    const ItemHandle body(npcs->liveItem(Smith));
    // An event must match the current clip, the body and the activity's pid to get through. The
    // first two calls do, which leaves one marker and one finished clip; the other three each
    // break one condition.
    ActivityBase::onFrameEvent(438, 1, body, leaf->getPid(), 0);
    ActivityBase::onFrameEvent(438, ActivityBase::doneEvent, body, leaf->getPid(), 0);
    ActivityBase::onFrameEvent(439, ActivityBase::doneEvent, body, leaf->getPid(), 0);  // another clip
    const ItemHandle other(npcs->liveItem(Baker));
    ActivityBase::onFrameEvent(438, ActivityBase::doneEvent, other, leaf->getPid(), 0);  // another body
    auto* master = new ActivityCoordinator(Baker);
    ActivityBase::onFrameEvent(438, ActivityBase::doneEvent, body, master->getPid(), 0);  // not an activity
    EXPECT_EQ(leaf->markers, std::vector<std::int32_t>{1});
    EXPECT_EQ(leaf->done, std::vector<std::int32_t>{438});
}

TEST_F(ActivityFrameworkTest, AnimationEndCallbackLeavesTheBodyHandleAndTheActivityAsTheyWere)
{
    // The callback table is shared beyond this test, so both entries are kept and put back at the
    // end. The checks in between are all EXPECT, which lets the function run on to the restore
    // after a failure.
    const FrameCallbackEntry saved[2] = {FrameCallbackTable::get(ActivityBase::animationCallback),
                                         FrameCallbackTable::get(ActivityBase::emptyCallback)};
    ActivityBase::registerCallbacks();
    npcTable[Smith].activityType = 1;
    auto* leaf = new CountingLeaf(Smith);
    leaf->setCurrent(438);
    const ItemHandle body(npcs->liveItem(Smith));
    // Read after the local handle is made, so the count already includes it. A callback that
    // released or kept the handle it is passed would change this number.
    const std::int32_t references = ItemHandleTable::getRow(body.getIndex())->refCount;
    // As the controller calls the end role: (animation, first, its own handle, second, 0).
    FrameCallbackTable::animation(ActivityBase::emptyCallback)(438, leaf->getPid(), body, 0, 0);
    // In the end role the pid stands where the marker role has its event code. The entry for it
    // must therefore do nothing, or the pid would be taken for an event.
    EXPECT_EQ(ItemHandleTable::getRow(body.getIndex())->refCount, references);
    EXPECT_EQ(body.get(), npcs->liveItem(Smith));
    EXPECT_TRUE(leaf->done.empty());
    EXPECT_TRUE(leaf->markers.empty());
    EXPECT_FALSE(leaf->hasFlag(Process::FlagTerminated));
    // The marker entry still answers the activity.
    FrameCallbackTable::animation(ActivityBase::animationCallback)(438, ActivityBase::doneEvent, body, leaf->getPid(), 0);
    EXPECT_EQ(leaf->done, std::vector<std::int32_t>{438});
    FrameCallbackTable::set(ActivityBase::animationCallback, saved[0]);
    FrameCallbackTable::set(ActivityBase::emptyCallback, saved[1]);
}

TEST_F(ActivityFrameworkTest, LeafTimesAndRandomChoicesOfTheMaster)
{
    NPCRecord& smith = npcTable[Smith];
    ActivityCoordinator& master = *new ActivityCoordinator(Smith);
    smith.activityTimer = 12000;
    // A leaf may not outlast its master: the smaller of 30000 and the 12000 left is used. With the
    // master's time at -1 there is no such limit.
    master.setLeafTime(30000);
    EXPECT_EQ(smith.leafActivityTimer, 12000);
    smith.activityTimer = -1;
    master.setLeafTime(30000);
    EXPECT_EQ(smith.leafActivityTimer, 30000);
    // An empty range gives its start.
    master.setRandomLeafTime(5000, 5000);
    EXPECT_EQ(smith.leafActivityTimer, 5000);
    for (int i = 0; i < 50; ++i) {
        // The master's time is still -1, so the drawn value is not cut. The start of the range can
        // be drawn, its end cannot.
        master.setRandomLeafTime(5000, 15000);
        EXPECT_GE(smith.leafActivityTimer, 5000);
        EXPECT_LT(smith.leafActivityTimer, 15000);
    }
    // Two choices alternate; one choice is always 0 instead of drawing for ever.
    int last = master.pickRandomExcept(2);
    for (int i = 0; i < 20; ++i) {
        const int next = master.pickRandomExcept(2);
        EXPECT_NE(next, last);
        last = next;
    }
    // The last pick may be 0 or 1 here, so the second of these calls is the one sure to ask for 0
    // right after 0. No choices at all gives 0 too.
    EXPECT_EQ(master.pickRandomExcept(1), 0);
    EXPECT_EQ(master.pickRandomExcept(1), 0);
    EXPECT_EQ(master.pickRandomExcept(0), 0);
}

TEST_F(ActivityFrameworkTest, MasterMakesLeavesUntilItsTimeEnds)
{
    NPCRecord& smith = npcTable[Smith];
    smith.activityType = 1;
    smith.activityTimer = 1000;
    ASSERT_TRUE(createMasterActivity(Smith, 1));
    auto* master = findProcess<ActivityCoordinator>(31);
    ASSERT_NE(master, nullptr);
    EXPECT_STREQ(master->getName(), "MasterActivityStand");
    activityCalls.stepMs = 300;
    master->run();
    auto* leaf = findProcess<ActivityBase>(ActivityBase::type);
    ASSERT_NE(leaf, nullptr);
    // The master counts its step before it makes the leaf: 1000 - 300 leaves 700, and the leaf's
    // time is held to that.
    EXPECT_EQ(smith.leafActivityTimer, 700);
    master->run();  // 400 left
    leaf->run();
    master->run();  // 100 left
    master->run();  // over: the leaf's time ends with it
    EXPECT_EQ(smith.activityTimer, 0);
    EXPECT_EQ(smith.leafActivityTimer, 0);
    // The master's time is up, but it stays alive until its leaf has stopped. Ending first would
    // leave the leaf running without a master.
    master->run();  // waits for the leaf
    EXPECT_FALSE(master->hasFlag(Process::FlagTerminated));
    leaf->run();
    EXPECT_TRUE(leaf->hasFlag(Process::FlagTerminated));
    master->run();
    EXPECT_TRUE(master->hasFlag(Process::FlagTerminated));
    // The master clears the activity type as it ends, so the record no longer names a running
    // activity.
    EXPECT_EQ(smith.activityType, 0);
}

TEST_F(ActivityFrameworkTest, TypesWithoutAMasterAndTheHolds)
{
    NPCRecord& smith = npcTable[Smith];
    smith.activityType = 9;
    EXPECT_FALSE(createMasterActivity(Smith, 9));
    // A type without a master is reported as a failure and also cleared from the record.
    EXPECT_EQ(smith.activityType, 0);
    smith.activityType = 0xfffe;
    EXPECT_TRUE(createMasterActivity(Smith, 0xfffe));
    // A hold counts as success although no master process is made for it.
    EXPECT_EQ(findProcess(31), nullptr);
    smith.activityType = 0xffff;
    smith.activityArg = 1;
    EXPECT_TRUE(createMasterActivity(Smith, 0xffff));
    // For 0xffff the activity's argument names the other party: argument 1 gives the pair (Smith,
    // 1).
    ASSERT_EQ(activityCalls.engaged.size(), 1u);
    EXPECT_EQ(activityCalls.engaged[0], std::make_pair(Smith, 1));
}

TEST_F(ActivityFrameworkTest, SavedActivitiesLoadAsTheyWere)
{
    npcTable[Smith].activityType = 1;
    auto* leaf = new CountingLeaf(Smith);
    leaf->setWords();
    leaf->startWalkTo(2500, 3100, 64.0f, 0);
    Plain& plain = *new Plain;
    plain.setMapToCurrent();
    plain.addItem(npcs->liveItem(Smith));
    // The plain process has the same map and the same single item, so this is the length of the
    // part before the activity's own layer. It is also where that layer starts in the file.
    const long before = savedSize(plain);
    EXPECT_EQ(savedSize(*leaf) - before, ActivityBase::recordSize);

    std::FILE* file = std::tmpfile();
    ASSERT_EQ(leaf->save(file), 1);
    std::rewind(file);
    ActivityBase& loaded = *new ActivityBase;
    ASSERT_EQ(loaded.load(file), 1);
    std::fclose(file);
    // The loaded leaf was built without an NPC, so its index, record and body all come from what
    // load read.
    EXPECT_EQ(loaded.npcIndex(), Smith);
    EXPECT_EQ(loaded.record(), &npcTable[Smith]);
    EXPECT_EQ(loaded.body(), npcs->liveItem(Smith));
    EXPECT_EQ(loaded.phase(), 3);
    EXPECT_EQ(loaded.word(7), 107);
    EXPECT_EQ(loaded.pendingAnimation(), 438);
    EXPECT_EQ(loaded.startActivityType(), 1);

    auto* master = new ActivityCoordinator(Smith);
    EXPECT_EQ(savedSize(*master) - before, ActivityCoordinator::recordSize);

    // Another version or an NPC outside the table is refused.
    for (const auto& [offset, value] : {std::pair{0L, 5}, std::pair{4L, 512}, std::pair{4L, -1}}) {
        std::FILE* bad = std::tmpfile();
        leaf->save(bad);
        // The layer begins with its version at offset 0, followed by the NPC's index at offset 4.
        // Each case overwrites one of these 4-byte values in an otherwise good record.
        std::fseek(bad, before + offset, SEEK_SET);
        std::fwrite(&value, 4, 1, bad);
        std::rewind(bad);
        auto* refused = new ActivityBase;
        EXPECT_EQ(refused->load(bad), 0) << offset;
        std::fclose(bad);
    }
}
