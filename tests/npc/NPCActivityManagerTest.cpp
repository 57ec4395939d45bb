// Schedules run by game time: windows over the day, the operations that move through records,
// default and pending activities, the conversation and combat holds, the approach events and the
// glances.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/CrashBox.h"
#include "npc/ActivityBase.h"
#include "npc/ActivityCoordinator.h"
#include "npc/ActivityScheduleTable.h"
#include "npc/NPCActivityManager.h"
#include "npc/NPCRecord.h"
#include "npc/ScheduleRecord.h"
#include "tests/npc/ActivityFixture.h"
#include "tools/ScheduleWriter.h"
#include "world/ItemServices.h"

namespace {

// One schedule instruction in shorthand. The operands, minute and seconds default to 0, so an
// operation such as Call needs only its record number. The minute counts from midnight: 485 is
// 08:05.
struct Op {
    ScheduleOp op;
    std::uint16_t a1 = 0;
    std::uint16_t a2 = 0;
    std::uint16_t minute = 0;
    std::uint16_t seconds = 0;
};

// The id is the number that Call operands and the schedule stack name, not the position in the
// list. Record 1 has to exist because an empty stack starts there.
struct Record {
    std::uint8_t id;
    std::vector<Op> ops;  // the end instruction is added
};

// Turns the shorthand into the stored byte form, keeping the order of records and steps, so a
// test's schedule enters the table as encoded data and not as ready-made objects.
std::vector<std::uint8_t> entry(const std::vector<Record>& records)
{
    std::vector<ScheduleWriterRecord> stored;
    for (const Record& r : records) {
        ScheduleWriterRecord record{r.id, {}};
        for (const Op& op : r.ops)
            record.steps.push_back({static_cast<std::uint8_t>(op.op), op.a1, op.a2, op.minute, op.seconds});
        stored.push_back(record);
    }
    return ScheduleWriter::entryBytes(stored);
}

// A type without a master: the schedule moves on without an activity to wait for.
constexpr std::uint16_t NoMaster = 9;
// Unlike NoMaster, starting this type creates a process of type 31, and the schedule waits for it
// before moving on.
constexpr std::uint16_t Stand = 1;

class NPCActivityManagerTest : public ActivityFixture {
protected:
    void SetUp() override
    {
        ActivityFixture::SetUp();
        table = std::make_unique<ActivityScheduleTable>();
        // Borrowed from the table, so the pointer is valid only until TearDown resets the table.
        manager = &table->manager();
        // The sink captures this fixture, so it must be replaced before the fixture is destroyed.
        previousSink = setLogSink([this](const char* text) { log.emplace_back(text); });
    }
    void TearDown() override
    {
        // The old sink goes back first: whatever is logged while the table is torn down no longer
        // reaches this fixture's log.
        setLogSink(previousSink);
        table.reset();
        ActivityFixture::TearDown();
    }

    void schedule(int npc, const std::vector<Record>& records)
    {
        // A failed assertion returns from this helper only; the calling test carries on without a
        // schedule.
        ASSERT_TRUE(table->setSchedule(npc, entry(records)));
    }

    // Jumps the clock straight to the minute and runs a single step for the smith. The minutes in
    // between are never stepped, and the smith's schedule state carries over from one call to the
    // next.
    void stepAt(int minute)
    {
        setMinute(minute);
        manager->scheduleStep(Smith);
    }

    // The running master ends as its base run would end it.
    static void endActivity()
    {
        killAllProcesses();
        initProcessTable();
        // The killed processes never get to finish by themselves, so the record is cleared by
        // hand. While the type is nonzero the schedule still counts the activity as running.
        npcTable[Smith].activityType = 0;
        npcTable[Smith].flags &= ~NPCFlag::LeafActivityRunning;
    }

    std::unique_ptr<ActivityScheduleTable> table;
    NPCActivityManager* manager = nullptr;
    std::vector<std::string> log;
    LogSink previousSink;
};

} // namespace

TEST_F(NPCActivityManagerTest, InstructionsRunInTheirWindowsOverTheDay)
{
    schedule(Smith, {{1,
                      {{ScheduleOp::StartActivity, NoMaster, 0, 480},
                       {ScheduleOp::StartActivity, NoMaster, 0, 720},
                       {ScheduleOp::StartActivity, NoMaster, 0, 1200}}}});
    const NPCRecord& smith = npcTable[Smith];
    struct Case {
        int minute;
        int entry;      // program counter afterwards
        int windowEnd;  // scheduleEntryTime afterwards
    };
    // The order matters, since each case starts from the state the last one left. At 479 nothing
    // has opened yet and the end is still 0; at 480 the counter moves to 1 and the window ends at
    // 720, the next instruction's minute. The third window runs over midnight, so at 1300 its end
    // is 480, the first instruction's minute. At 100 the counter is back at 0 while that end stays
    // 480.
    for (const Case& c : {Case{479, 0, 0}, Case{480, 1, 720}, Case{719, 1, 720}, Case{720, 2, 1200},
                          Case{1300, 3, 480}, Case{100, 0, 480}, Case{479, 0, 480}, Case{480, 1, 720}}) {
        stepAt(c.minute);
        EXPECT_EQ(smith.scheduleEntry, c.entry) << "minute " << c.minute;
        EXPECT_EQ(smith.scheduleEntryTime, c.windowEnd) << "minute " << c.minute;
    }
    setMinute(0);
    // Midnight reads as minute 1, never as 0, which is the value an instruction without a time
    // carries.
    EXPECT_EQ(manager->currentScheduleMinute(), 1);
}

TEST_F(NPCActivityManagerTest, InstructionsSharingOneMinuteRunOnlyAtIt)
{
    schedule(Smith, {{1, {{ScheduleOp::TalkEvent, 5, 0, 600}, {ScheduleOp::StartActivity, NoMaster, 0, 600}}}});
    for (int minute : {599, 600, 600, 601, 700})
        stepAt(minute);
    // Five steps give one talk: the second step at 600 finds the counter already past it, and 601
    // and 700 do not catch up on it.
    EXPECT_EQ(activityCalls.talks, (std::vector<std::pair<int, int>>{{Smith, 5}}));
}

TEST_F(NPCActivityManagerTest, StartedActivityIsLoggedAndEndsWhenItsWindowCloses)
{
    schedule(Smith, {{1, {{ScheduleOp::StartActivity, Stand, 0, 480}, {ScheduleOp::StartActivity, Stand, 0, 720}}}});
    NPCRecord& smith = npcTable[Smith];
    // A step need not hit the opening minute: 485 lies inside the window from 480 to 720, so the
    // activity starts late, and the log shows the time of the step, 0805, not 0800.
    stepAt(485);
    EXPECT_EQ(smith.activityType, Stand);
    EXPECT_EQ(smith.activityTimer, -1);  // 0 seconds: unlimited
    ASSERT_NE(findProcess(31), nullptr);
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& line) { return line.starts_with("schedule: NPC 40 activity 1 at 0805"); }),
              log.end());
    stepAt(700);
    EXPECT_EQ(smith.activityTimer, -1);
    stepAt(720);  // the window closes: the activity's time ends
    EXPECT_EQ(smith.activityTimer, 0);
    // The counter stays at 1 although the second window is open: the next activity starts only
    // after the running one has ended, here at 721.
    EXPECT_EQ(smith.scheduleEntry, 1);
    endActivity();
    stepAt(721);
    EXPECT_EQ(smith.activityType, Stand);
    EXPECT_EQ(smith.scheduleEntry, 2);
}

TEST_F(NPCActivityManagerTest, CallsReturnsJumpsAndLabels)
{
    schedule(Smith, {{1, {{ScheduleOp::Call, 2}, {ScheduleOp::TalkEvent, 11}}},
                     {2,
                      {{ScheduleOp::TalkEvent, 21},
                       {ScheduleOp::GotoLabel, 5},
                       {ScheduleOp::TalkEvent, 99},
                       {ScheduleOp::Label, 5},
                       {ScheduleOp::TalkEvent, 22},
                       {ScheduleOp::Return}}},
                     {3, {{ScheduleOp::TalkEvent, 31}, {ScheduleOp::Call, 2}}}});
    NPCRecord& smith = npcTable[Smith];
    stepAt(600);  // an empty stack starts at record 1, which calls record 2
    // The step stops at the call, so record 2 is on the stack but has not run; its talks come with
    // the next step.
    EXPECT_EQ(smith.scheduleDepth, 1);
    EXPECT_EQ(smith.scheduleStack[1], 2);
    EXPECT_TRUE(smith.stateFlags & NPCStateFlag::ScheduleDirty);
    stepAt(600);  // record 2 jumps over 99 and returns
    EXPECT_EQ(activityCalls.talks, (std::vector<std::pair<int, int>>{{Smith, 21}, {Smith, 22}}));
    EXPECT_EQ(smith.scheduleDepth, 0);
    // The return also ends the step. The counter stands at 0 and not behind the call, so talk 11
    // has not run.
    EXPECT_EQ(smith.scheduleEntry, 0);

    // A call of a record already on the stack unwinds to it.
    smith.scheduleDepth = 2;
    smith.scheduleStack[1] = 2;
    smith.scheduleStack[2] = 3;
    // Record 2 is found at index 1, so the depth drops from 2 to 1 and record 3 is dropped, where
    // a plain push would have made the depth 3.
    manager->callScheduleRecord(Smith, 2);
    EXPECT_EQ(smith.scheduleDepth, 1);
    // A jump replaces the top.
    manager->setScheduleRecord(Smith, 3);
    EXPECT_EQ(smith.scheduleDepth, 1);
    EXPECT_EQ(smith.scheduleStack[1], 3);
    // A stack top naming no record starts again at record 1.
    smith.scheduleStack[1] = 77;
    activityCalls.talks.clear();
    stepAt(600);
    // The depth is 1 and not 0 because the same step that restarts at record 1 also runs its call
    // of record 2.
    EXPECT_EQ(smith.scheduleDepth, 1);
    EXPECT_EQ(smith.scheduleStack[0], 1);
    EXPECT_EQ(smith.scheduleStack[1], 2);
}

TEST_F(NPCActivityManagerTest, LabelLoopWithoutAStopEnds)
{
    schedule(Smith, {{1, {{ScheduleOp::Label, 1}, {ScheduleOp::Nop}, {ScheduleOp::GotoLabel, 1}}}});
    // No instruction here ever ends the step, so the step itself must give up and log it;
    // otherwise this line would not return.
    stepAt(600);
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& line) { return line.find("without stopping") != std::string::npos; }),
              log.end());
}

TEST_F(NPCActivityManagerTest, DefaultAndPendingActivities)
{
    NPCRecord& smith = npcTable[Smith];
    smith.defaultActivityType = Stand;
    manager->scheduleStep(Smith);  // no schedule: the default
    EXPECT_EQ(smith.activityType, Stand);
    endActivity();

    // A pending activity waits while the body is on another map, then starts.
    NPCRecord& baker = npcTable[Baker];
    baker.pendingActivityType = Stand;
    baker.mapNumber = Unloaded;
    // Pending activities are started by update, not by scheduleStep, and the pending type is kept
    // until the start succeeds.
    manager->update();
    EXPECT_EQ(baker.activityType, 0);
    EXPECT_EQ(baker.pendingActivityType, Stand);
    baker.mapNumber = Loaded;
    manager->update();
    EXPECT_EQ(baker.activityType, Stand);
    EXPECT_EQ(baker.pendingActivityType, 0u);
}

TEST_F(NPCActivityManagerTest, ConversationHoldWindsTheActivityDownAndHoldsTheNpc)
{
    NPCRecord& smith = npcTable[Smith];
    ASSERT_TRUE(manager->startActivity(Smith, Stand, 0, 0));
    auto* master = findProcess<ActivityCoordinator>(31);
    ASSERT_NE(master, nullptr);
    activityCalls.stepMs = 50;
    // The leaf process exists only after the master has run once.
    master->run();
    auto* leaf = findProcess<ActivityBase>(ActivityBase::type);
    ASSERT_NE(leaf, nullptr);

    suspendNpcActivity(Smith);
    manager->update();
    // The first update only takes the time away from the activity. The processes wind down in
    // their own runs, leaf before master, and the hold is set by the next update, once the type is
    // 0.
    EXPECT_EQ(smith.activityTimer, 0);
    EXPECT_EQ(smith.leafActivityTimer, 0);
    leaf->run();
    master->run();
    EXPECT_EQ(smith.activityType, 0);
    manager->update();
    EXPECT_EQ(smith.activityType, NPCActivityManager::conversationHold);
    EXPECT_EQ(smith.pendingActivityType, 0u);
    EXPECT_EQ(smith.activityTimer, -1);
    // A hold is only a type in the record with unlimited time; no master process stands behind it.
    EXPECT_EQ(findProcess(31), nullptr);
    manager->scheduleStep(Smith);  // held: the schedule does nothing
    EXPECT_EQ(smith.activityType, NPCActivityManager::conversationHold);

    resumeNpcActivity(Smith);
    EXPECT_EQ(smith.activityType, 0);
}

TEST_F(NPCActivityManagerTest, HoldDuringAHighwayWalkPausesIt)
{
    NPCRecord& smith = npcTable[Smith];
    smith.flags |= NPCFlag::OnHighway;
    smith.activityTimer = 1;
    suspendNpcActivity(Smith);
    manager->update();
    // A walk is paused, not wound down: OnHighway stays set through the hold, so releasing it only
    // has to clear the pause flag.
    EXPECT_TRUE(smith.stateFlags & NPCStateFlag::HighwayPaused);
    EXPECT_TRUE(smith.flags & NPCFlag::OnHighway);
    manager->update();
    EXPECT_EQ(smith.activityType, NPCActivityManager::conversationHold);
    resumeNpcActivity(Smith);
    EXPECT_FALSE(smith.stateFlags & NPCStateFlag::HighwayPaused);
    EXPECT_TRUE(smith.flags & NPCFlag::OnHighway);
}

TEST_F(NPCActivityManagerTest, CombatHoldEngagesTheCombatant)
{
    NPCRecord& smith = npcTable[Smith];
    manager->holdForCombat(Smith, 1);
    // With no activity to wind down, a single update sets the hold and passes the second argument
    // on to the engage call.
    manager->update();
    EXPECT_EQ(smith.activityType, NPCActivityManager::combatHold);
    EXPECT_EQ(activityCalls.engaged, (std::vector<std::pair<int, int>>{{Smith, 1}}));
    manager->releaseCombatHold(Smith);
    EXPECT_EQ(smith.activityType, 0);
}

TEST_F(NPCActivityManagerTest, ApproachEventsFireOnCrossingsOnly)
{
    NPCRecord& smith = npcTable[Smith];
    smith.nearTriggerDistance = 300;
    smith.farTriggerDistance = 600;
    NPCRecord& avatar = npcTable[0];
    // With equal y the x offset alone is the distance.
    avatar.positionY = smith.positionY;
    std::vector<int> events;
    for (int distance : {1000, 800, 200, 100, 400, 200, 700, 900, 250}) {
        avatar.positionX = smith.positionX + distance;
        activityCalls.talks.clear();
        manager->checkAvatarApproach(Smith);
        for (const auto& [npc, state] : activityCalls.talks)
            events.push_back(state);
    }
    // The near event (2) fires at 200, and again only after the far distance has been passed: 400
    // lies between 300 and 600, so the return to 200 is silent. 700 fires the far event (3), 900
    // nothing, and 250 the near event again. Starting out at 1000 fires nothing, as nobody was
    // near before.
    EXPECT_EQ(events, (std::vector<int>{2, 3, 2}));
}

namespace {

struct Glance {
    int looker;
    int target;
    int ms;
};
// Kept outside the fixture because the recording hook is a plain function with no object to write
// to; the test clears it before each count.
std::vector<Glance> glances;

void recordGlance(Item* looker, Item* target, int ms)
{
    glances.push_back({looker->type(), target->type(), ms});
}

} // namespace

TEST_F(NPCActivityManagerTest, OnlyLoiteringTownsfolkGlanceAndOnlyWhenTheTimerRunsOut)
{
    glances.clear();
    ActivityWorld::get().lookAtItem = recordGlance;
    // The bodies have no models here: a scripted camera counts every item as shown.
    struct ScriptedCamera {
        // The initializer saves the old hook before the constructor body replaces it, and the
        // destructor restores it even when a failed assertion leaves the test early.
        decltype(ItemServices::cameraScripted) saved = ItemServices::get().cameraScripted;
        ScriptedCamera() { ItemServices::get().cameraScripted = [] { return true; }; }
        ~ScriptedCamera() { ItemServices::get().cameraScripted = saved; }
    } camera;
    // Nobody loiters: nobody glances.
    for (int i = 0; i < 100; ++i)
        manager->chooseGlance();
    EXPECT_TRUE(glances.empty());

    // The smith loiters and looks at the baker (the avatar has no body here), for 2 to 12 s,
    // or 1 to 3 s while held for a conversation; never at itself.
    npcTable[Smith].stateFlags |= NPCStateFlag::LoiterSounds;
    for (std::uint16_t type : {std::uint16_t{0}, NPCActivityManager::conversationHold}) {
        npcTable[Smith].activityType = type;
        glances.clear();
        for (int i = 0; i < 400; ++i)
            manager->chooseGlance();
        // Without this check the loop below would pass on an empty list.
        ASSERT_FALSE(glances.empty()) << type;
        for (const Glance& g : glances) {
            EXPECT_EQ(g.looker, Smith);
            EXPECT_EQ(g.target, Baker);
            EXPECT_GE(g.ms, type == 0 ? 2000 : 1000);
            EXPECT_LT(g.ms, type == 0 ? 12000 : 3000);
        }
    }

    // The update chooses once its timer passes three seconds, and starts counting again.
    npcTable[Smith].activityType = 0;
    activityCalls.stepMs = 1000;
    for (int i = 0; i < 3; ++i)
        manager->update();
    // Exactly 3000 is not enough. The fourth update brings the timer to 4000, which triggers the
    // choice and resets it to 0 without keeping the surplus.
    EXPECT_EQ(manager->glanceTimer(), 3000);
    manager->update();
    EXPECT_EQ(manager->glanceTimer(), 0);
}
