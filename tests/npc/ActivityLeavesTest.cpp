// Leaf activities against a world of markers, chairs and books: where wandering and loitering
// lead, patrol routes forward and back, gesture chains, prayers, begging, shared furniture and a
// book taken and put back.

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "core/CrashBox.h"
#include "core/Random.h"
#include "motion/supports/SteerableVehicle.h"
#include "npc/ActivityQuery.h"
#include "npc/ActivityFurniture.h"
#include "npc/ActivityGestures.h"
#include "npc/ActivityWalkers.h"
#include "npc/MasterActivity.h"
#include "npc/MasterActivityFactory.h"
#include "npc/NPCRecord.h"
#include "tests/npc/ActivityFixture.h"

namespace {

// Radians in one degree; dividing a heading by it gives degrees.
constexpr float degree = 3.14159265f / 180.0f;

class ActivityLeavesTest : public ActivityFixture {
protected:
    // Gives both NPCs an activity type and unlimited leaf time, so a leaf does not wind down until
    // a test sets the time or ends it. The base SetUp must come first, because it places the NPCs.
    void SetUp() override
    {
        ActivityFixture::SetUp();
        for (int npc : {Smith, Baker}) {
            npcTable[npc].activityType = 1;
            npcTable[npc].leafActivityTimer = -1;
        }
    }

    // Makes an item on the map with a tag, shown and if asked solid. The flags are added to those
    // the item already has. The result is null when the item cannot be made, which callers check
    // where the test depends on it.
    Item* thing(int type, std::int32_t x, std::int32_t y, std::uint16_t tag = 0, bool solid = false)
    {
        Item* item = make(*map->itemStore(), type, x, y);
        if (item) {
            item->setTag(tag);
            item->setFlags(item->flags() | Item::flagShown | (solid ? Item::flagSolid : 0));
        }
        return item;
    }

    // Moves the NPC's body and record to (x, y).
    void moveBody(int npc, std::int32_t x, std::int32_t y)
    {
        // The move goes through a handle and the live item is then set from that handle, so the
        // NPC keeps its body even if the move changes the pointer. The record's position is set
        // too, since the activities measure from it.
        ItemHandle body(npcs->liveItem(npc));
        ASSERT_TRUE(body.moveTo(WorldPoint(x, y, 0), false));
        npcs->setLiveItem(npc, body.get());
        npcTable[npc].positionX = x;
        npcTable[npc].positionY = y;
    }

    // The heading (radians) from the NPC's record position to the point.
    static float headingTo(int npc, std::int32_t x, std::int32_t y)
    {
        // Heading 0 is +y and positive headings turn toward -x. A point 100 units along -x gives
        // atan2(100, 0), which is 90 degrees; one along +x gives -90.
        return std::atan2(-static_cast<float>(x - npcTable[npc].positionX),
                          static_cast<float>(y - npcTable[npc].positionY));
    }
};

} // namespace

TEST_F(ActivityLeavesTest, WanderTurnsAsideAndTurnsBackAfterABlockedWalk)
{
    // The NPC is never moved and its yaw counts as 0, so the heading to each goal is itself the
    // turn that was chosen.
    auto* wander = new ActivityWander(Smith);
    for (int i = 0; i < 40; ++i) {
        const bool blocked = i % 2 == 1;
        if (blocked)
            npcTable[Smith].flags |= NPCFlag::TravelEnded;
        wander->pickNext();
        const float turn = std::fabs(headingTo(Smith, wander->goalX(), wander->goalY())) / degree;
        const float distance = std::hypot(static_cast<float>(wander->goalX() - 2000), static_cast<float>(wander->goalY() - 3000));
        if (blocked) {
            EXPECT_TRUE(wander->turnedBack());
            // Choosing the next goal uses up the flag, so one blocked walk turns the wanderer back
            // once and the following pick is an ordinary one.
            EXPECT_FALSE(npcTable[Smith].flags & NPCFlag::TravelEnded);
            EXPECT_GE(turn, 149.0f);
        } else {
            // An ordinary turn is 90 degrees plus a draw of 0 to 44, so at most 134. The bounds
            // leave about a degree, because at 126 units a goal one unit off shifts the heading by
            // nearly half a degree.
            EXPECT_GE(turn, 89.0f);
            EXPECT_LT(turn, 135.5f);
        }
        EXPECT_GE(distance, 126.0f);
        EXPECT_LT(distance, 385.0f);
    }
}

TEST_F(ActivityLeavesTest, WandersTurnIsNegatedUnlessItsSideDrawIsOne)
{
    auto* wander = new ActivityWander(Smith);
    for (std::uint32_t seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u}) {
        // Draws the same numbers pickNext will draw, in the same order: first the spread, then the
        // side. Adding, dropping or swapping a draw in pickNext breaks the match.
        seedRandom(seed);
        const int spread = randomBelow(45);
        const bool positive = randomBelow(2) == 1;
        // Seeding again replays the sequence from its start. With a spread of 10, side 1 gives a
        // turn of +100 degrees and side 0 gives -100.
        seedRandom(seed);
        wander->pickNext();
        const float turn = headingTo(Smith, wander->goalX(), wander->goalY()) / degree;
        EXPECT_NEAR(std::fabs(turn), 90.0f + static_cast<float>(spread), 1.0f) << seed;
        EXPECT_EQ(turn > 0.0f, positive) << seed;
    }
}

TEST_F(ActivityLeavesTest, LoiterStaysWithinReachOfHome)
{
    auto* loiter = new ActivityLoiter(Smith);
    // Home is the NPC's position when the leaf is made. It stays there when the record moves
    // later, which is what the loop below relies on.
    EXPECT_EQ(loiter->homeX(), 2000);
    EXPECT_EQ(loiter->homeY(), 3000);
    // Away from home: the goals lead back within 320 units of it.
    npcTable[Smith].positionX = 2250;
    for (int i = 0; i < 40; ++i) {
        loiter->pickNext();
        // Measured from home, not from the NPC, which now stands 250 units away from it.
        EXPECT_LT(std::hypot(static_cast<float>(loiter->goalX() - 2000), static_cast<float>(loiter->goalY() - 3000)), 320.0f);
    }
}

TEST_F(ActivityLeavesTest, PatrolGoesAlongItsTagsAndStartsAgain)
{
    for (int tag = 3; tag <= 7; ++tag)
        ASSERT_NE(thing(1134, 2000 + 100 * tag, 3200, static_cast<std::uint16_t>(tag)), nullptr);
    // The activity's argument is the tag of the first marker, here the one at x = 2300.
    npcTable[Smith].activityArg = 3;
    auto* patrol = new ActivityPatrol(Smith, false);
    ASSERT_FALSE(patrol->hasFlag(Process::FlagTerminated));
    std::vector<int> route;
    for (int i = 0; i < 6; ++i) {
        // Noted before the update, because reaching the marker moves the patrol on to the next
        // tag.
        route.push_back(patrol->tag());
        // The NPC reaches its marker: the marker's script runs and the next tag is the goal.
        npcTable[Smith].positionX = 2000 + 100 * patrol->tag();
        npcTable[Smith].positionY = 3200;
        patrol->update();
    }
    // No marker carries tag 8, so after 7 the route returns to its first tag.
    EXPECT_EQ(route, (std::vector<int>{3, 4, 5, 6, 7, 3}));
    // One entry for each of the six markers reached, each asking for script 2.
    EXPECT_EQ(activityCalls.triggers, std::vector<int>(6, 2));
    // A blocked walk turns into loitering.
    patrol->onPathFailed();
    EXPECT_TRUE(patrol->loitering());

    // Without its first marker a patrol ends at once; so does a ship's.
    npcTable[Baker].activityArg = 40;
    // The marker is looked up while the patrol is constructed. No item carries tag 40, so the
    // patrol is already terminated when new returns.
    auto* lost = new ActivityPatrol(Baker, false);
    EXPECT_TRUE(lost->hasFlag(Process::FlagTerminated));
    auto* lostShip = new ActivityShipPatrol(Baker);
    EXPECT_TRUE(lostShip->hasFlag(Process::FlagTerminated));
    // A body that is no ship's platform steers nothing.
    npcTable[Baker].activityArg = 3;
    auto* ship = new ActivityShipPatrol(Baker);
    ASSERT_FALSE(ship->hasFlag(Process::FlagTerminated));
    // The baker's body has no vehicle attached, so the update must return without using one and
    // the tag stays as it was.
    ship->update();
    EXPECT_EQ(ship->tag(), 3);
}

TEST_F(ActivityLeavesTest, PatrolFindsAnUnshownMarkerAndOneAmongManyTaggedThings)
{
    // A marker beyond the fast area is not shown; other things may carry the route's tag.
    struct Case {
        const char* what;
        std::uint16_t tag;
        bool shown;
        int others;
    };
    const Case cases[] = {
        {"an unshown marker", 11, false, 0},
        {"a marker among 160 tagged things", 12, true, 160},
    };
    for (const Case& c : cases) {
        const std::int32_t x = 2000 + 100 * c.tag;
        // Half of the other things are made before the marker and half after it. With 160 of them
        // the marker has 80 on either side, so a search that stops early would miss it from both
        // ends.
        for (int i = 0; i < c.others / 2; ++i)
            ASSERT_NE(thing(1135, x, 3200, c.tag), nullptr);
        Item* marker = thing(1134, x, 3200, c.tag);
        ASSERT_NE(marker, nullptr);
        for (int i = c.others / 2; i < c.others; ++i)
            ASSERT_NE(thing(1135, x, 3200, c.tag), nullptr);
        // The helper shows what it makes, so the flag has to be taken away again for this case.
        if (!c.shown)
            marker->setFlags(marker->flags() & ~Item::flagShown);
        npcTable[Smith].activityArg = c.tag;
        auto* patrol = new ActivityPatrol(Smith, false);
        EXPECT_FALSE(patrol->hasFlag(Process::FlagTerminated)) << c.what;
        EXPECT_EQ(patrol->tag(), c.tag) << c.what;
        // Ends this patrol before the next case makes another one for the same NPC.
        patrol->terminate();
    }
}

TEST_F(ActivityLeavesTest, PausingPatrolTurnsBackWhenBlockedAndEndsBelowItsFirstTag)
{
    for (int tag = 3; tag <= 6; ++tag)
        thing(1134, 2000 + 100 * tag, 3200, static_cast<std::uint16_t>(tag));
    npcTable[Smith].activityArg = 3;
    auto* patrol = new ActivityPausingPatrol(Smith);
    ASSERT_FALSE(patrol->hasFlag(Process::FlagTerminated));
    std::vector<int> route{patrol->tag()};
    for (int i = 0; i < 2; ++i) {
        npcTable[Smith].positionX = 2000 + 100 * patrol->tag();
        npcTable[Smith].positionY = 3200;
        // Standing on the marker counts as reaching it: 3 leads to 4, then 4 to 5.
        patrol->update();
        route.push_back(patrol->tag());
    }
    patrol->onPathFailed();  // now backward
    route.push_back(patrol->tag());
    patrol->onPathFailed();  // forward again
    route.push_back(patrol->tag());
    patrol->onPathFailed();
    route.push_back(patrol->tag());
    // Each failed path reverses the direction and steps one tag that way, so 5 goes to 4, back to
    // 5 and to 4 again.
    EXPECT_EQ(route, (std::vector<int>{3, 4, 5, 4, 5, 4}));
    npcTable[Smith].positionX = 2000 + 100 * patrol->tag();
    patrol->update();
    npcTable[Smith].positionX = 2000 + 100 * patrol->tag();
    // The patrol is going backward: the update before this one led from 4 to 3. Stepping below 3,
    // its first tag, ends it instead of starting the route again.
    patrol->update();
    EXPECT_TRUE(patrol->hasFlag(Process::FlagTerminated));
}

TEST_F(ActivityLeavesTest, PausingPatrolPausesAtTheTakenMarkerItReaches)
{
    for (int tag = 3; tag <= 6; ++tag) {
        Item* marker = thing(1134, 2000 + 100 * tag, 3200, static_cast<std::uint16_t>(tag));
        ASSERT_NE(marker, nullptr);
        // Tags 3 and 5 are marked as taken, and those are the two where a pause is expected.
        if (tag == 3 || tag == 5)
            marker->setFlags(marker->flags() | ActivityQuery::takenFlag);
    }
    npcTable[Smith].activityArg = 3;
    auto* patrol = new ActivityPausingPatrol(Smith);
    ASSERT_FALSE(patrol->hasFlag(Process::FlagTerminated));
    EXPECT_EQ(patrol->pauseTimer(), 0) << "it sets off for its first marker at once";
    std::vector<std::pair<int, bool>> held;
    for (int i = 0; i < 4; ++i) {
        const int tag = patrol->tag();
        npcTable[Smith].positionX = 2000 + 100 * tag;
        npcTable[Smith].positionY = 3200;
        patrol->update();
        // The step is still 0 here, so a pause that has just begun shows its full time.
        held.emplace_back(tag, patrol->pauseTimer() > 0);
        // One step of 10000 ms is longer than the pause, so the second update finishes it. The
        // step then goes back to 0 for the next marker.
        activityCalls.stepMs = 10000;  // a pause runs out
        patrol->update();
        activityCalls.stepMs = 0;
    }
    EXPECT_EQ(held, (std::vector<std::pair<int, bool>>{{3, true}, {4, false}, {5, true}, {6, false}}));
}

// The ship's patrol turns its ship toward the next marker before it sails there.
TEST_F(ActivityLeavesTest, ShipPatrolTurnsItsShipTowardTheMarker)
{
    ASSERT_NE(thing(1134, 2500, 3400, 3), nullptr);
    Item* body = npcs->liveItem(Baker);
    // Attaching a vehicle to the baker's body is what makes it a ship the patrol can steer.
    auto* ship = new SteerableVehicle(body);
    ship->time = 0.0f;
    MovingSupport::updateAll(25.0f);
    npcTable[Baker].activityArg = 3;
    auto* patrol = new ActivityShipPatrol(Baker);
    ASSERT_FALSE(patrol->hasFlag(Process::FlagTerminated));
    ASSERT_NE(body->flags() & SteerableVehicle::flagOccupied, 0u) << "the NPC takes the helm";
    patrol->update();
    // The marker lies 400 east and 400 north of the NPC (2100, 3000).
    EXPECT_EQ(ship->turning, 1);
    // By headingTo the marker would lie at -45 degrees. The ship's turn is 135 degrees, half a
    // turn away from that, so the two measures must not be mixed.
    EXPECT_NEAR(ship->pendingTurn, 3.0f * std::numbers::pi_v<float> / 4.0f, 1e-3f);
    EXPECT_EQ(ship->moving, 0) << "it sails once it has turned";
    // The ship hangs on the NPC's body, so it is destroyed while that item still exists.
    MovingSupport::destroyForItem(body);
}

TEST_F(ActivityLeavesTest, GestureChainsLoopOrPlayOnce)
{
    // The clip numbers below belong to this entry's chain: 469 begins it, 467 is its middle and
    // 468 ends it.
    ASSERT_EQ(gestureTable[99], 469);
    // The top bit asks for a loop and the low part is the table index. 0x8000 + 99 is 32867, which
    // does not fit in 16 signed bits and is stored as -32669 with the same bits.
    npcTable[Smith].activityArg = static_cast<std::int16_t>(0x8000 + 99);
    auto* looping = new ActivityGesture(Smith);
    EXPECT_EQ(looping->pendingAnimation(), 469);
    looping->onAnimationDone(469);
    EXPECT_EQ(looping->pendingAnimation(), 467);
    looping->onAnimationDone(467);
    EXPECT_EQ(looping->pendingAnimation(), 467);
    EXPECT_FALSE(looping->stopRequested());
    // Running out of time does not cut the gesture off. The middle clip is followed by the closing
    // clip 468, and the stop is requested after that one has played.
    npcTable[Smith].leafActivityTimer = 0;  // winding down: the chain's end, then the stop
    looping->onAnimationDone(467);
    EXPECT_EQ(looping->pendingAnimation(), 468);
    looping->onAnimationDone(468);
    EXPECT_TRUE(looping->stopRequested());

    // With 0x3000 in place of the top bit the same chain plays its middle clip once and goes on to
    // the end by itself.
    npcTable[Baker].activityArg = 0x3000 + 99;
    auto* once = new ActivityGesture(Baker);
    once->onAnimationDone(469);
    once->onAnimationDone(467);
    EXPECT_EQ(once->pendingAnimation(), 468);
    once->onAnimationDone(468);
    EXPECT_TRUE(once->stopRequested());

    // A number past the table plays nothing.
    std::vector<std::string> log;
    // The sink writes into a local vector, so the previous sink is put back before that vector
    // goes out of scope.
    const LogSink previous = setLogSink([&log](const char* text) { log.emplace_back(text); });
    npcTable[Baker].activityArg = 121;
    auto* unknown = new ActivityGesture(Baker);
    setLogSink(previous);
    // No clip is chosen, one line is logged and the leaf winds down at once, so it does not stand
    // idle for its unlimited time.
    EXPECT_EQ(unknown->pendingAnimation(), -1);
    EXPECT_TRUE(unknown->windingDown());
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ActivityLeavesTest, KneelingPrayerLoopsAtLeastFiveTimes)
{
    for (int round = 0; round < 20; ++round) {
        // Set again for each prayer, so that it starts with unlimited time whatever the last one
        // left in the record.
        npcTable[Smith].leafActivityTimer = -1;
        auto* pray = new ActivityPray(Smith);
        pray->onAnimationDone(477);
        EXPECT_EQ(pray->pendingAnimation(), 476);
        int plays = 0;
        // The number of loops varies, so the test counts them over twenty prayers. The limit of
        // 200 keeps a prayer that never reaches clip 478 from hanging the test.
        while (pray->pendingAnimation() == 476 && plays < 200) {
            ++plays;
            pray->onAnimationDone(476);
        }
        EXPECT_EQ(pray->pendingAnimation(), 478);
        EXPECT_GE(plays, 5);
        pray->fail();
    }
}

TEST_F(ActivityLeavesTest, BeggarWalksUpFacesAndBegsOnlyWhenFacingThePerson)
{
    // The baker stands 200 units ahead of the smith, who faces +y.
    moveBody(Baker, 2000, 3200);
    auto* beg = new ActivityBeg(Smith, Baker);
    beg->update();
    ASSERT_EQ(activityCalls.walks.size(), 1u);
    // The baker is 200 units away, more than this arrival distance, so the beggar has to walk
    // before it can beg.
    EXPECT_FLOAT_EQ(activityCalls.walks[0].arrivalDistance, 170.0f);
    beg->update();  // within 256: faces the person
    beg->update();
    // Clip 450 opens the begging, 449 repeats and 451 closes it.
    EXPECT_EQ(beg->pendingAnimation(), 450);
    const int count = beg->begCount();
    beg->onAnimationDone(450);
    EXPECT_EQ(activityCalls.talks, (std::vector<std::pair<int, int>>{{Smith, 99}}));
    EXPECT_EQ(beg->pendingAnimation(), 449);
    // Each finished clip that leads to another round uses up one of the planned rounds.
    EXPECT_EQ(beg->begCount(), count - 1);
    beg->onAnimationDone(449);  // the talk event fires only the first time
    EXPECT_EQ(activityCalls.talks.size(), 1u);

    // Turned away, the beggar ends the loop and walks up again.
    moveBody(Baker, 2200, 3000);
    // The baker now stands along +x, a quarter turn from where the smith faces, so the loop goes
    // to its closing clip instead of another round.
    beg->onAnimationDone(449);
    EXPECT_EQ(beg->pendingAnimation(), 451);
    beg->onAnimationDone(451);
    // Back in the first phase, the next update starts with the walk to the person again.
    EXPECT_EQ(beg->phase(), 0);
}

TEST_F(ActivityLeavesTest, TwoNpcsNeverShareAChairOrAWallMarker)
{
    // Chair and wall marker each lie about 71 units from both NPCs, 50 along each axis. Distance
    // therefore favours neither, and the one who asks first gets it.
    Item* chair = thing(ActivitySitInChair::chairType, 2050, 3050, 0, true);
    Item* wall = thing(ActivityLeanOnWall::markerType, 2050, 2950, 0, true);
    ASSERT_NE(chair, nullptr);
    ASSERT_NE(wall, nullptr);
    auto* sits = new ActivitySitInChair(Smith);
    auto* standsAside = new ActivitySitInChair(Baker);
    EXPECT_EQ(sits->target().get(), chair);
    // The claim is made while the activity is constructed and is kept on the item itself, as a
    // flag and as property 88. That is how the second NPC's search can tell the chair is in use.
    EXPECT_TRUE(chair->flags() & 0x4000);
    EXPECT_EQ(chair->getProperty(88), 1);
    // With no free chair left the activity has no target and winds down at once; it does not wait
    // for the chair.
    EXPECT_TRUE(standsAside->target().isNull());
    EXPECT_TRUE(standsAside->windingDown());

    auto* leans = new ActivityLeanOnWall(Smith);
    auto* waits = new ActivityLeanOnWall(Baker);
    EXPECT_EQ(leans->target().get(), wall);
    EXPECT_TRUE(waits->windingDown());
    // Letting go frees both for the next one.
    sits->fail();
    // Ending an activity through fail must undo its claim. Otherwise the item would stay taken and
    // the last search below would find nothing.
    leans->fail();
    EXPECT_FALSE(chair->flags() & 0x4000);
    EXPECT_EQ(chair->getProperty(88), 0);
    EXPECT_FALSE(wall->flags() & 0x4000);
    auto* next = new ActivitySitInChair(Baker);
    EXPECT_EQ(next->target().get(), chair);
}

namespace {

// The furniture hooks a sleeper calls: (NPC, what) in order.
std::vector<std::pair<int, std::string>> furnitureCalls;

// Replaces the hooks of the shared activity world with ones that note the calls. The list is at
// namespace scope, so it outlives the test's locals, and it is emptied first because it keeps its
// entries between tests. The fixture's TearDown resets the hooks.
void recordFurnitureCalls()
{
    furnitureCalls.clear();
    ActivityWorld& world = ActivityWorld::get();
    world.settleTo = [](int npc, const Vector3&) { furnitureCalls.emplace_back(npc, "settle"); };
    world.rise = [](int npc, const Vector3&) { furnitureCalls.emplace_back(npc, "rise"); };
    world.endSettle = [](int npc) { furnitureCalls.emplace_back(npc, "end settle"); };
    world.fixBounds = [](int npc, bool fixed) { furnitureCalls.emplace_back(npc, fixed ? "fix bounds" : "release bounds"); };
}

} // namespace

// A sleeper's body keeps a box fixed around it once it has settled in bed, and gets it back when
// it gets up, or when the activity ends with it still lying (then stood up and walking again).
TEST_F(ActivityLeavesTest, ASleepersBoundsAreFixedOnceSettledAndReleasedWhenItRises)
{
    recordFurnitureCalls();
    using Calls = std::vector<std::pair<int, std::string>>;
    ASSERT_NE(thing(ActivitySleepInBed::bedType, 2050, 3050, 0, true), nullptr);
    // A second bed, so that the second sleeper finds one whether or not the first bed is free
    // again.
    ASSERT_NE(thing(ActivitySleepInBed::bedType, 2150, 3050, 0, true), nullptr);
    // The first pass lets the sleeper get up in the ordinary way, the second ends the activity
    // while it is still lying.
    for (bool wakes : {true, false}) {
        furnitureCalls.clear();
        const int npc = wakes ? Smith : Baker;
        auto* sleep = new ActivitySleepInBed(npc, false);
        ASSERT_FALSE(sleep->target().isNull());
        sleep->update();  // walks to the bed
        sleep->update();  // turns its back to it
        // From here the time counts: after lying down, two updates of 1000 ms leave the body still
        // settling and the third fixes its bounds.
        activityCalls.stepMs = 1000;
        sleep->update();  // lies down
        EXPECT_EQ(furnitureCalls, (Calls{{npc, "settle"}}));
        sleep->update();
        sleep->update();
        EXPECT_EQ(furnitureCalls.size(), 1u) << "still settling";
        sleep->update();
        EXPECT_EQ(furnitureCalls.back(), std::make_pair(npc, std::string("fix bounds")));
        if (wakes) {
            sleep->finishUpdate();
            // The bounds are released before the body rises, so it does not get up inside a box
            // fixed for lying down.
            EXPECT_EQ(furnitureCalls, (Calls{{npc, "settle"}, {npc, "fix bounds"}, {npc, "release bounds"}, {npc, "rise"}}));
        } else {
            sleep->fail();
            // A sudden end releases the bounds as well, but ends the settling directly and does
            // not call rise.
            EXPECT_EQ(furnitureCalls,
                      (Calls{{npc, "settle"}, {npc, "fix bounds"}, {npc, "release bounds"}, {npc, "end settle"}}));
        }
    }
}

TEST_F(ActivityLeavesTest, BookTakenFromTheShelfIsPutBackWhenTheActivityEnds)
{
    // Made solid, so the test can see that flag taken away with the book and given back later.
    Item* book = thing(826, 2040, 3040, 0, true);
    ASSERT_NE(book, nullptr);
    auto* read = new ActivityReadBook(Smith);
    ASSERT_EQ(read->target().get(), book);
    read->update();  // walks to it
    read->update();  // faces it
    read->update();  // reaches for it
    ASSERT_EQ(read->phase(), 3);
    // The book changes hands at marker 1 within the reaching clip, not at the clip's end. The
    // pending clip is passed back, so the test does not depend on its number.
    read->onAnimationMarker(read->pendingAnimation(), 1);
    EXPECT_TRUE(read->bookTaken());
    // A taken book stays where it is as an item. It is hidden, no longer solid and has property 32
    // set to 255, so putting it back means undoing these three changes.
    EXPECT_TRUE(book->flags() & Item::flagHidden);
    EXPECT_FALSE(book->flags() & Item::flagSolid);
    EXPECT_EQ(book->getProperty(32), 255);
    // The activity ends with the book still in hand, so this end has to restore the shelf.
    read->fail();
    EXPECT_FALSE(book->flags() & Item::flagHidden);
    EXPECT_TRUE(book->flags() & Item::flagSolid);
    EXPECT_EQ(book->getProperty(32), 0);
}

TEST_F(ActivityLeavesTest, AlternatingMastersTakeTurnsAndBeginAsTheirTradeSays)
{
    struct Case {
        int type;
        int first;   // procType of the first leaf, 0 when either may come first
        int leaves[2];
    };
    // The smith's unlimited time lets each master go on making leaves. Type 16 may begin with
    // either leaf, 18 must begin with reading and 34 with drinking.
    for (const Case& c : {Case{16, 0, {ActivityLoiter::type, ActivityHammerAtAnvil::type}},
                          Case{18, ActivityReadBook::type, {ActivityReadBook::type, ActivityLoiter::type}},
                          Case{34, ActivityDrink::type, {ActivityDrink::type, ActivityRandomGestures::type}}}) {
        NPCRecord& smith = npcTable[Smith];
        smith.activityType = static_cast<std::uint16_t>(c.type);
        smith.activityTimer = -1;
        // A master waits while this flag says a leaf is running, so a flag left over from the case
        // before would keep the new one from making its first leaf.
        smith.flags &= ~NPCFlag::LeafActivityRunning;
        ASSERT_TRUE(createMasterActivity(Smith, c.type));
        auto* master = findProcess<MasterActivity>(MasterActivity::rowForType(c.type)->procType);
        ASSERT_NE(master, nullptr);
        EXPECT_TRUE(master->releasesHands());
        int previous = 0;
        for (int turn = 0; turn < 4; ++turn) {
            master->run();
            ActivityBase* leaf = nullptr;
            // Looks for either of the two leaf types. Each leaf is ended at the bottom of its
            // turn, so the one found is the one this turn's run made.
            for (int type : c.leaves) {
                if (!leaf)
                    leaf = findProcess<ActivityBase>(type);
            }
            ASSERT_NE(leaf, nullptr) << c.type;
            if (turn == 0 && c.first) {
                EXPECT_EQ(leaf->getProcType(), c.first) << c.type;
            }
            // No leaf may follow one of its own type. The first turn compares with 0, which stands
            // for no leaf yet.
            EXPECT_NE(leaf->getProcType(), previous) << c.type;
            EXPECT_GT(smith.leafActivityTimer, 0);
            previous = leaf->getProcType();
            // Ends the leaf at once instead of letting its time run out, so the next run of the
            // master is free to choose again.
            leaf->fail();
        }
        master->fail();
        // Clears the table between cases, so that the next search cannot come upon a process of
        // this one.
        killAllProcesses();
        initProcessTable();
    }
}

TEST_F(ActivityLeavesTest, BeggarEndsWhatItDoesToBegFromSomeoneWhoComesNear)
{
    NPCRecord& smith = npcTable[Smith];
    smith.activityType = 17;
    smith.activityTimer = -1;
    ASSERT_TRUE(createMasterActivity(Smith, 17));
    // Activity type 17 is served by the master whose process type is 27; the two numberings are
    // separate.
    auto* master = findProcess<MasterActivity>(27);
    ASSERT_NE(master, nullptr);
    activityCalls.stepMs = 2000;
    master->run();  // a first leaf
    EXPECT_TRUE(smith.flags & NPCFlag::LeafActivityRunning);
    master->run();  // the scan waits its 3 seconds
    master->run();
    EXPECT_EQ(master->beggee(), -1);
    master->run();
    // The baker stands 100 units from the smith, while the avatar is thousands of units away, so
    // the scan settles on the baker.
    EXPECT_EQ(master->beggee(), Baker);
    // Finding someone sets the current leaf's time to 0. The leaf then winds down by itself, and
    // begging starts once it has gone.
    EXPECT_EQ(smith.leafActivityTimer, 0);
    // The first leaf's type is not known here, so it is found by its class and ended directly.
    for (Process* p = firstProcess(1); p; p = nextProcess())
        if (auto* leaf = dynamic_cast<ActivityBase*>(p))
            leaf->fail();
    master->run();
    auto* beg = findProcess<ActivityBeg>(ActivityBeg::type);
    ASSERT_NE(beg, nullptr);
    EXPECT_EQ(beg->target().get(), npcs->liveItem(Baker));
    // Once the begging leaf is made, the person moves from the waiting place to the remembered
    // one, and the waiting place is empty again at -1.
    EXPECT_EQ(master->lastBeggee(), Baker);
    EXPECT_EQ(master->beggee(), -1);
}

TEST_F(ActivityLeavesTest, SavedLeafAndMasterContinueAsTheyWere)
{
    for (int tag = 3; tag <= 5; ++tag)
        thing(1134, 2000 + 100 * tag, 3200, static_cast<std::uint16_t>(tag));
    npcTable[Smith].activityArg = 3;
    // The second argument rules out loitering for this patrol, which word 4 must still say after
    // loading.
    auto* patrol = new ActivityPatrol(Smith, true);
    npcTable[Smith].positionX = 2300;
    npcTable[Smith].positionY = 3200;
    // The smith stands on marker 3 at x = 2300, so this update moves the goal to marker 4 at x =
    // 2400. The saved state thus differs from that of a new patrol.
    patrol->update();
    ASSERT_EQ(patrol->tag(), 4);
    std::FILE* file = std::tmpfile();
    ASSERT_EQ(patrol->save(file), 1);
    std::rewind(file);
    // Built without an NPC or a route: the tag and goal checked below can only come from the file.
    auto* loaded = new ActivityPatrol;
    ASSERT_EQ(loaded->load(file), 1);
    std::fclose(file);
    EXPECT_STREQ(loaded->getName(), "ActivityPatrol");
    EXPECT_EQ(loaded->tag(), 4);
    EXPECT_EQ(loaded->word(0), 2400);
    EXPECT_EQ(loaded->word(4), 0);  // never loiters

    // A TouchGetPutItem master of type 27 comes back as the put variant.
    npcTable[Smith].activityType = 27;
    npcTable[Smith].activityArg = 0;
    ASSERT_TRUE(createMasterActivity(Smith, 27));
    auto* master = findProcess<MasterActivity>(157);
    ASSERT_NE(master, nullptr);
    std::FILE* masterFile = std::tmpfile();
    ASSERT_EQ(master->save(masterFile), 1);
    std::rewind(masterFile);
    // Process type 157 alone does not tell the variants apart, so the new master must take its row
    // from the loaded record.
    auto* again = new MasterActivity(157);
    ASSERT_EQ(again->load(masterFile), 1);
    std::fclose(masterFile);
    ASSERT_NE(again->row(), nullptr);
    EXPECT_EQ(again->row()->activityType, 27);
}
