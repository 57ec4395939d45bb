// A highway walker in view: each point of its edge is a found-path leg, a leg that ends short sends
// it on detours around the obstacle, and a leg that arrives moves it on.

#include <string>
#include <vector>

#include "core/CrashBox.h"
#include "npc/HighwayManager.h"
#include "npc/NPCRecord.h"
#include "tests/npc/ActivityFixture.h"
#include "tools/HighwayWriter.h"

namespace {

using HighwayInViewTest = ActivityFixture;

} // namespace

TEST_F(HighwayInViewTest, LegsDetoursAndArrival)
{
    HighwayManager highways;
    ASSERT_TRUE(highways.network().read(
        HighwayWriter::bytes({{1, 2000, 3000}, {2, 2000, 4000}, {3, 3000, 4000}}, {{1, 3, 0, {2, 3}}}), "highway.dat"));
    std::vector<std::string> log;
    const LogSink previous = setLogSink([&log](const char* text) { log.emplace_back(text); });
    NPCRecord& smith = npcTable[Smith];
    smith.flags |= NPCFlag::OnHighway;
    ASSERT_EQ(highways.startWalk(Smith, 1, 3, 0, false), 0);
    // The first leg heads for node 2, watched by the record's activity timer and cancel count.
    ASSERT_EQ(activityCalls.walks.size(), 1u);
    const PathRequest& leg = activityCalls.walks[0];
    EXPECT_FLOAT_EQ(leg.goalX, 2000.0f);
    EXPECT_FLOAT_EQ(leg.goalY, 4000.0f);
    EXPECT_EQ(leg.countdownWord, &smith.activityTimer);
    EXPECT_EQ(leg.watchWord, &smith.travelCancelCount);
    EXPECT_EQ(leg.stepCallback, HighwayManager::stepCallback);
    EXPECT_EQ(leg.searchBudget, 50);
    EXPECT_EQ(smith.activityTimer, 1);
    EXPECT_TRUE(highways.slot(0).flags & MovingNpcSlot::MoverRunning);
    EXPECT_EQ(log, std::vector<std::string>{"highway: NPC 40 leg 0"});

    // The leg was blocked: the walker detours until a fresh straight leg is tried.
    smith.flags |= NPCFlag::TravelEnded;
    highways.onMoverEnded(Smith, false);
    bool detoured = false;
    for (int frame = 0; frame < 200 && !detoured; ++frame) {
        highways.update();
        highways.update();
        EXPECT_FALSE(smith.flags & NPCFlag::TravelEnded);
        if (activityCalls.walks.size() > 1 && (activityCalls.walks.back().flags & 0x20)) {
            detoured = true;
            EXPECT_EQ(activityCalls.walks.back().searchBudget, 1);
        }
        highways.onMoverEnded(Smith, true);  // a detour that ends does not advance the walk
        EXPECT_EQ(highways.slot(0).pointIndex, 0);
    }
    EXPECT_TRUE(detoured);

    // A straight leg that arrives moves on to the next point, and the last one ends the walk.
    while (highways.slot(0).flags & MovingNpcSlot::Detouring) {
        highways.update();
        highways.update();
        highways.onMoverEnded(Smith, false);
    }
    if (!(highways.slot(0).flags & MovingNpcSlot::MoverRunning)) {
        highways.update();
        highways.update();
    }
    ASSERT_TRUE(highways.slot(0).flags & MovingNpcSlot::MoverRunning);
    highways.onMoverEnded(Smith, true);
    EXPECT_EQ(highways.slot(0).pointIndex, 1);
    highways.update();
    highways.update();
    highways.onMoverEnded(Smith, true);
    EXPECT_EQ(highways.slotCount(), 0);
    EXPECT_FALSE(smith.flags & NPCFlag::OnHighway);
    setLogSink(previous);
}
