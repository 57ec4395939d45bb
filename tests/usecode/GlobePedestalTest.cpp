// Globe pedestals: which globes they take, the eased flight and its label, the trigger codes and
// the saved record.

#include "MechanismFixture.h"

#include "usecode/GlobePedestalProcess.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"

namespace {

// Triggers a pedestal, steps the world frame by frame and checks the process that carries a globe
// to it. The fourth argument of the send is the code: 0 activates, 1 stops the flight, 2 removes
// the fixed globe and 3 places it. Activation only creates the process, which then searches for a
// globe, flies it in and ends by firing an event and marking the pedestal done. Pedestal and
// globes share this tag, which the search requires.
constexpr int tag = 21;

class GlobePedestalTest : public MechanismFixture {
protected:
    Item* pedestal(std::uint32_t flags = 0)
    {
        return world.add(GlobePedestalProcess::pedestalType, {0, 0, 0}, 0x10 | flags, tag);
    }
    Item* globe(int type, WorldPoint at, std::uint32_t flags = 0)
    {
        // Globes start solid because the flight clears that flag and a stop restores it, so the
        // flag shows whether a globe was picked up.
        return world.add(type, at, 0x10 | Item::flagSolid | flags, tag);
    }
    GlobePedestalProcess* process(const Item* p)
    {
        // Gives null once the pedestal has no such process, which the tests use to see that a
        // flight has ended.
        return dynamic_cast<GlobePedestalProcess*>(findItemProcess(p, GlobePedestalProcess::type));
    }
};

} // namespace

TEST_F(GlobePedestalTest, TheNearestFreeGlobeFliesOntoTheSeatAndNamesItself)
{
    struct Case {
        int type;
        int distance;
        int label;
    };
    world.step = 100;
    // The label is the globe's type minus 4818, so 4818 gives 0 and 4825 gives 7. The distances
    // fall on either side of the shortest flight time.
    for (const Case& c : {Case{4818, 300, 0}, Case{4825, 100, 7}}) {
        killAllProcesses();
        fired.clear();
        Item* p = pedestal();
        Item* g = globe(c.type, {c.distance, 0, 0});
        send(p, usecodeEvent::Trigger, nullptr, 0, 0);
        frames(1);
        GlobePedestalProcess* carrying = process(p);
        ASSERT_NE(carrying, nullptr);
        EXPECT_EQ(carrying->globe().get(), g) << "taken at the first search";
        // Ten milliseconds per unit, but at least 2000: distance 300 takes 3000, while 100 would
        // take 1000 and is raised to 2000.
        EXPECT_FLOAT_EQ(carrying->flightTime(), std::max(2000.0f, 10.0f * c.distance));
        EXPECT_FALSE(g->flags() & Item::flagSolid);
        const int steps = static_cast<int>(carrying->flightTime()) / 100;
        // With steps of 100 ms this is 15 of 30 frames for the first case and 10 of 20 for the
        // second. The search frame has already run and does not count toward the flight.
        frames(steps / 2);
        EXPECT_NEAR(world.position(g).x, c.distance / 2, 1) << "half way at t = 0.5";
        frames(steps / 2);
        EXPECT_EQ(world.position(g), WorldPoint(0, 0, 0));
        ASSERT_EQ(fired.size(), 1u);
        EXPECT_EQ(fired[0].which, 1);
        EXPECT_EQ(fired[0].label, c.label);
        EXPECT_TRUE(p->flags() & GlobePedestalProcess::flagDone);
        EXPECT_EQ(process(p), nullptr);
        world.destroy(g);
        world.destroy(p);
    }
}

TEST_F(GlobePedestalTest, GlobesOutOfReachTakenOrBelowAreLeft)
{
    Item* p = pedestal();
    // Each globe fails for one reason: distance, depth below the pedestal, the taken flag or
    // another tag. The process must keep waiting with no globe rather than end.
    Item* far = globe(4819, {700, 0, 0});
    Item* below = globe(4820, {100, 0, -600});
    Item* taken = globe(4821, {100, 0, 0}, GlobePedestalProcess::flagTaken);
    Item* otherTag = world.add(4822, {50, 0, 0}, 0x10 | Item::flagSolid, tag + 1);
    send(p, usecodeEvent::Trigger, nullptr, 0, 0);
    frames(200);
    ASSERT_NE(process(p), nullptr);
    EXPECT_TRUE(process(p)->globe().isNull());
    for (Item* g : {far, below, otherTag})
        EXPECT_TRUE(g->flags() & Item::flagSolid);
    (void)taken;
}

TEST_F(GlobePedestalTest, TriggerCodesDeactivateRemoveAndFix)
{
    world.step = 100;
    Item* p = pedestal();
    Item* g = globe(4818, {300, 0, 0});
    send(p, usecodeEvent::Trigger, nullptr, 0, 0);
    // One frame to search and a few of flight, well short of the 3000 ms needed, so the stop comes
    // in mid-air.
    frames(5);
    send(p, usecodeEvent::Trigger, nullptr, 1, 0);
    frames(1);
    EXPECT_EQ(process(p), nullptr);
    EXPECT_TRUE(g->flags() & Item::flagSolid) << "made solid again";
    EXPECT_FALSE(g->flags() & GlobePedestalProcess::flagTaken);
    EXPECT_NE(world.position(g).x, 300) << "stays where it stopped";

    // Code 3 replaces a nearby free globe by the fixed one and marks the pedestal done.
    world.state(g).position = WorldPoint(50, 0, 0);
    // No frame runs between this send and the checks, so the swap must happen within the event
    // itself. The same holds for code 2 below.
    send(p, usecodeEvent::Trigger, nullptr, 3, 0);
    EXPECT_TRUE(world.state(g).destroyed);
    ASSERT_EQ(world.ofType(GlobePedestalProcess::fixedGlobe).size(), 1u);
    Item* fixed = world.ofType(GlobePedestalProcess::fixedGlobe)[0];
    EXPECT_EQ(fixed->tag(), tag);
    EXPECT_TRUE(p->flags() & GlobePedestalProcess::flagDone);
    send(p, usecodeEvent::Trigger, nullptr, 0, 0);
    EXPECT_EQ(process(p), nullptr) << "a done pedestal ignores activation";
    // Code 2 removes it and clears done.
    send(p, usecodeEvent::Trigger, nullptr, 2, 0);
    EXPECT_TRUE(world.state(fixed).destroyed);
    EXPECT_FALSE(p->flags() & GlobePedestalProcess::flagDone);
}

TEST_F(GlobePedestalTest, ASavedFlightArrivesAfterLoading)
{
    world.step = 100;
    Item* p = pedestal();
    Item* g = globe(4823, {300, 0, 0});
    send(p, usecodeEvent::Trigger, nullptr, 0, 0);
    frames(10);
    const auto bytes = testsupport::savedProcess(*process(p));
    const ItemHandle keep[] = {ItemHandle(p), ItemHandle(g)};
    killAllProcesses();
    GlobePedestalProcess* loaded = restored<GlobePedestalProcess>(bytes);
    ASSERT_NE(loaded, nullptr);
    // Compared before any frame runs, since a frame would advance the flight and change the
    // record.
    EXPECT_EQ(testsupport::savedProcess(*loaded), bytes);
    // Ten frames ran before the save, and 35 in all cover the one search frame plus 30 of flight.
    // A flight restarted from the beginning would not have to be done by then.
    frames(25);
    EXPECT_EQ(world.position(g), WorldPoint(0, 0, 0));
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].label, 5);
}
