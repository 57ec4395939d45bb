// NPCs walking the highways away from the player: slots, speeds, the off-screen steps and their
// timers, arrival, walkers removed while the update runs, and the saved block.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "motion/animation/FrameCallbackTable.h"
#include "npc/ActivityWorld.h"
#include "npc/HighwayManager.h"
#include "npc/NPCRecord.h"
#include "tools/HighwayWriter.h"

namespace {

// Nodes 1 (0, 0), 2 (3000, 0) and 3 (3000, 3000); edges 1 -> 3 through 2, and 2 -> 3.
std::vector<std::uint8_t> roads()
{
    // Each edge lists the points walked to after its from-node, so 1 -> 3 holds {2, 3} and its
    // last point is its to-node. No edge leads from 3 back to 1, which the refused walk relies on.
    return HighwayWriter::bytes({{1, 0, 0}, {2, 3000, 0}, {3, 3000, 3000}},
                                {{1, 3, 6000, {2, 3}}, {2, 3, 3000, {3}}});
}

// Kept at namespace scope so that the captureless lambda installed as frameMs can read it while a
// test changes it between updates.
std::uint32_t stepMs = 0;

// GoogleTest builds a new fixture for each test, so the slots start empty; the NPC table and
// ActivityWorld are global and have to be put back by hand.
class HighwayManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(highways.network().read(roads(), "highway.dat"));
        ActivityWorld::get() = ActivityWorld{};
        ActivityWorld::get().frameMs = [] { return stepMs; };
        stepMs = 0;
    }
    void TearDown() override
    {
        ActivityWorld::get() = ActivityWorld{};
        resetNpcTable();
    }

    static void walker(int npc, std::int32_t x, std::int32_t y)
    {
        NPCRecord& r = npcTable[npc];
        r.mapNumber = 14;
        r.positionX = x;
        r.positionY = y;
        // An update takes a walker without hit points off the highway, so a test walker needs some
        // to stay on it.
        r.hitPoints = 10;
        r.flags |= NPCFlag::OnHighway;
    }

    // Two update calls: the walks advance on every second one.
    void frame(std::uint32_t ms)
    {
        // Both calls see the same ms, yet a walk's timer loses it once: a timer of 466 outlasts
        // frame(400) and runs out in a following frame(100).
        stepMs = ms;
        highways.update();
        highways.update();
    }

    HighwayManager highways;
};

} // namespace

TEST(HighwayManagerMath, SpeedsOfTheEdgeAndItsDuration)
{
    // Speed is length over duration: 3000 / 100 = 30. A duration of 0 cannot divide and gives 7.5,
    // as 400 would; 3000 / 10000 = 0.3 is raised to 1.
    EXPECT_FLOAT_EQ(HighwayManager::speedFor(3000, 100), 30.0f);
    EXPECT_FLOAT_EQ(HighwayManager::speedFor(3000, 0), 7.5f);
    EXPECT_FLOAT_EQ(HighwayManager::speedFor(3000, 10000), 1.0f);
    EXPECT_FLOAT_EQ(HighwayManager::speedFor(3000, 300), 10.0f);
}

TEST(HighwayManagerMath, OffscreenStepsAlongTheMainAxis)
{
    struct Case {
        std::int32_t dx, dy, x, y;
        float fraction;
    };
    // The longer axis moves at most 512 and the other in proportion, cut toward zero: 300 * 512 /
    // 2000 = 76.8 gives 76, and -100 * 512 / 2000 = -25.6 gives -25. Under 512 the whole distance
    // is taken, and the fraction tells how much of a full step it was. No distance must give 0
    // rather than a division by zero.
    for (const Case& c : {Case{2000, 300, 512, 76, 1.0f}, Case{-2000, 300, -512, 76, 1.0f},
                          Case{300, 300, 300, 300, 300.0f / 512.0f}, Case{100, -2000, 25, -512, 1.0f}, Case{-100, 2000, -25, 512, 1.0f},
                          Case{0, 0, 0, 0, 0.0f}}) {
        std::int32_t x = 0, y = 0;
        // Starts at a value no case expects, so a step that leaves the fraction unwritten fails,
        // the zero case included.
        float fraction = -1.0f;
        HighwayManager::offscreenStep(c.dx, c.dy, x, y, fraction);
        EXPECT_EQ(x, c.x) << c.dx << "," << c.dy;
        EXPECT_EQ(y, c.y) << c.dx << "," << c.dy;
        EXPECT_FLOAT_EQ(fraction, c.fraction) << c.dx << "," << c.dy;
    }
}

TEST_F(HighwayManagerTest, SixtyFourWalkersAndNoMore)
{
    for (int npc = 1; npc <= 64; ++npc) {
        walker(npc, 0, 0);
        ASSERT_GE(highways.startWalk(npc, 1, 3, 0, false), 0) << npc;
    }
    walker(65, 0, 0);
    EXPECT_EQ(highways.startWalk(65, 1, 3, 0, false), -1);
    EXPECT_EQ(highways.slotCount(), 64);
    // A walker asking again keeps its slot.
    EXPECT_EQ(highways.startWalk(7, 2, 3, 0, false), highways.findSlot(7));
    // The second request named edge 2 -> 3, but the walk under way keeps 1 -> 3.
    EXPECT_EQ(highways.slot(highways.findSlot(7)).edge, highways.findEdge(1, 3));
}

TEST_F(HighwayManagerTest, RefusedWalks)
{
    walker(5, 0, 0);
    EXPECT_EQ(highways.startWalk(5, 3, 1, 0, false), -1);  // no such edge
    // Edge 1 -> 3 exists, so the next refusal comes from the mover count alone.
    npcTable[5].moverCount = 1;
    EXPECT_EQ(highways.startWalk(5, 1, 3, 0, false), -1);  // another mover has it
    EXPECT_EQ(highways.slotCount(), 0);
}

TEST_F(HighwayManagerTest, OffscreenWalkStepsByTimerAndArrives)
{
    walker(5, 0, 0);
    const int slot = highways.startWalk(5, 1, 3, 200, true);  // 6000 / 200: speed 30
    ASSERT_EQ(slot, 0);
    // The first step is taken at once: 512 toward node 2, the next one due in 14000 / 30 ms.
    EXPECT_EQ(npcTable[5].positionX, 512);
    EXPECT_EQ(npcTable[5].positionY, 0);
    // 14000 / 30 is 466.67, and the timer keeps the whole part.
    EXPECT_EQ(highways.slot(0).timer, 466);
    EXPECT_TRUE(highways.slot(0).flags & MovingNpcSlot::Alternate);
    // 466 - 400 leaves 66 ms, so no step yet; the next 100 ms use them up and the second 512 units
    // follow.
    frame(400);
    EXPECT_EQ(npcTable[5].positionX, 512);
    frame(100);
    EXPECT_EQ(npcTable[5].positionX, 1024);
    // Near node 2 the walk turns to node 3, and within 64 units of node 3 it ends.
    npcTable[5].positionX = 2990;
    // Node 2 is 10 units off, near enough to arrive, and 1000 ms outlasts the 466 between steps,
    // so the walk is handled in this frame.
    frame(1000);
    EXPECT_EQ(highways.slot(0).pointIndex, 1);
    npcTable[5].positionX = 3000;
    // 50 units short of node 3, the edge's last point: the slot and the OnHighway flag must go
    // together.
    npcTable[5].positionY = 2950;
    frame(1000);
    EXPECT_EQ(highways.slotCount(), 0);
    EXPECT_FALSE(npcTable[5].flags & NPCFlag::OnHighway);
}

TEST_F(HighwayManagerTest, ArrivalsWhileTheUpdateRunsSkipNoWalker)
{
    // Every other walker stands at its goal: their slots go during the pass and the others, moved
    // into their places, still take their step.
    for (int npc = 1; npc <= 20; ++npc) {
        walker(npc, 3000, 0);
        ASSERT_GE(highways.startWalk(npc, 2, 3, 0, false), 0);
        // startWalk has already taken a first step to y 512, so the odd walkers can be put on node
        // 3 only after it.
        if (npc % 2)
            npcTable[npc].positionY = 3000;
    }
    ASSERT_EQ(highways.slotCount(), 20);
    // Sized 21 so that an NPC number indexes it directly; entry 0 stays unused.
    std::vector<std::int32_t> before(21);
    for (int npc = 1; npc <= 20; ++npc)
        before[static_cast<std::size_t>(npc)] = npcTable[npc].positionY;
    // However long the frame, a walker takes a single step, here from 512 to 1024. One passed over
    // after moving into a freed slot would still stand at 512.
    frame(100000);
    EXPECT_EQ(highways.slotCount(), 10);
    for (int npc = 2; npc <= 20; npc += 2)
        EXPECT_EQ(npcTable[npc].positionY, before[static_cast<std::size_t>(npc)] + 512) << npc;
}

TEST_F(HighwayManagerTest, HeldAndDeadWalkers)
{
    walker(3, 0, 0);
    walker(4, 0, 0);
    walker(6, 0, 0);
    highways.startWalk(3, 1, 3, 0, false);
    highways.startWalk(4, 1, 3, 0, false);
    highways.startWalk(6, 1, 3, 0, false);
    // Set after startWalk, whose first step already brought the walkers to 512: the held one stays
    // there and keeps its slot, the dead one loses its slot, and walker 6 goes on to 1024.
    npcTable[3].stateFlags |= NPCStateFlag::HighwayPaused;
    npcTable[4].hitPoints = 0;
    frame(100000);
    EXPECT_EQ(npcTable[3].positionX, 512);
    EXPECT_EQ(highways.findSlot(4), -1);
    EXPECT_EQ(npcTable[6].positionX, 1024);
    // Stopping a walk with a running leg cancels the leg.
    highways.stopWalk(6);
    EXPECT_EQ(highways.findSlot(6), -1);
}

TEST_F(HighwayManagerTest, LegWalksGoOnWhileTheActivityTimerRuns)
{
    // The callback table outlives this test, so the entry found here is put back at the end.
    const FrameCallbackEntry saved = FrameCallbackTable::get(HighwayManager::stepCallback);
    HighwayManager::registerCallbacks();
    const auto goOn = FrameCallbackTable::get(HighwayManager::stepCallback).walkStep;
    ASSERT_NE(goOn, nullptr);
    // The callback answers whether the leg goes on: 5000 and -1 both say yes, so the test is for
    // nonzero, not for positive, and 0 ends the leg.
    npcTable[3].activityTimer = 5000;
    EXPECT_TRUE(goOn(3, -1));
    npcTable[3].activityTimer = -1;
    EXPECT_TRUE(goOn(3, -1));
    npcTable[3].activityTimer = 0;
    EXPECT_FALSE(goOn(3, -1));
    EXPECT_FALSE(goOn(NPCRecord::tableSize, -1));  // no such NPC
    FrameCallbackTable::set(HighwayManager::stepCallback, saved);
}

TEST_F(HighwayManagerTest, BlockRoundTripsAndRefusesWhatItCannotHold)
{
    walker(5, 0, 0);
    walker(9, 0, 0);
    highways.startWalk(5, 1, 3, 200, true);
    highways.startWalk(9, 2, 3, 0, false);
    // A single update stops halfway through a pair, which gives the block a toggle of 1 to carry
    // over.
    highways.update();
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(highways.save(file));
    EXPECT_EQ(std::ftell(file), 4 + 4 + 2 * MovingNpcSlot::storedSize + 4 + 16);

    HighwayManager other;
    // Saved slots name their edge by index, and load refuses an index the network does not have,
    // so the network must be in place first.
    other.network() = highways.network();
    std::rewind(file);
    ASSERT_TRUE(other.load(file));
    ASSERT_EQ(other.slotCount(), 2);
    EXPECT_EQ(other.frameToggle(), 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(other.slot(i).npc, highways.slot(i).npc);
        EXPECT_EQ(other.slot(i).flags, highways.slot(i).flags);
        EXPECT_EQ(other.slot(i).edge, highways.slot(i).edge);
        EXPECT_EQ(other.slot(i).timer, highways.slot(i).timer);
        EXPECT_FLOAT_EQ(other.slot(i).speed, highways.slot(i).speed);
    }
    std::fclose(file);

    // Patched blocks: the slot count, an NPC, an edge and a point index out of range.
    struct Patch {
        long offset;
        std::int32_t value;
    };
    // Slot records start at byte 8, so 12, 16 and 20 fall in the first one. 65 is one more than
    // the 64 slots, 7 is past the two edges, and 2 is one past the last point of edge 1 -> 3. A
    // first word of 3 is refused as well.
    for (const Patch& patch : {Patch{4, 65}, Patch{12, 512}, Patch{16, 7}, Patch{20, 2}, Patch{0, 3}}) {
        std::FILE* bad = std::tmpfile();
        ASSERT_TRUE(highways.save(bad));
        std::fseek(bad, patch.offset, SEEK_SET);
        std::fwrite(&patch.value, 4, 1, bad);
        std::rewind(bad);
        HighwayManager refusing;
        refusing.network() = highways.network();
        EXPECT_FALSE(refusing.load(bad)) << patch.offset;
        // A refused block leaves no slot at all, not even the second one, whose bytes were
        // untouched.
        EXPECT_EQ(refusing.slotCount(), 0);
        std::fclose(bad);
    }
}
