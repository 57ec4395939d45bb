// Cannons fire the balls lying by them and their flights come back from a save; monster
// generators spawn while fewer of their kind are about.

#include "MechanismFixture.h"

#include "core/Random.h"
#include "usecode/CannonUsecode.h"
#include "usecode/MonsterGeneratorProcess.h"
#include "usecode/NewItemMover.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"

namespace {

// Adds balls that a cannon can fire and looks up their flights. flight() answers null for a ball
// that is not flying, which the tests use to tell a resting ball from a fired one.
class CannonGeneratorTest : public MechanismFixture {
protected:
    Item* ball(WorldPoint at) { return world.add(cannon::ballType, at, 0x10 | Item::flagSolid); }
    NewItemMover* flight(const Item* flying)
    {
        return dynamic_cast<NewItemMover*>(findItemProcess(flying, NewItemMover::type));
    }
};

} // namespace

TEST_F(CannonGeneratorTest, CannonsFireEachRestingBallInReachOnce)
{
    Item* gun = world.add(cannon::cannonType, {1000, 1000, 100});
    // Just 100 away sideways but 600 above the gun, so height counts toward the reach as well.
    Item* high = ball({1100, 1000, 700});
    send(gun, usecodeEvent::Use, avatar(), 0, 0);
    EXPECT_EQ(firedOn(gun), (std::vector<int>{1})) << "no ball within reach: trigger 1";
    EXPECT_EQ(flight(high), nullptr);

    Item* first = ball({1200, 1000, 100});
    Item* second = ball({900, 1100, 100});
    // Each use fires one ball and reports trigger 0. The third use finds both balls in flight and
    // reports trigger 1, as with no ball at all.
    send(gun, usecodeEvent::Use, nullptr, 0, 0);
    send(gun, usecodeEvent::Use, nullptr, 0, 0);
    send(gun, usecodeEvent::Use, nullptr, 0, 0);
    EXPECT_EQ(firedOn(gun), (std::vector<int>{1, 0, 0, 1})) << "a ball in flight is not fired again";
    for (Item* fired : {first, second}) {
        NewItemMover* mover = flight(fired);
        ASSERT_NE(mover, nullptr);
        EXPECT_STREQ(mover->getName(), "CannonBall");
        EXPECT_TRUE(fired->flags() & cannon::flagFlying);
        EXPECT_FALSE(fired->flags() & Item::flagSolid);
        EXPECT_EQ(world.position(fired), WorldPoint(1000, 1000, 100)) << "put at the muzzle";
    }
    // Facing heading 0 the ball flies along -y.
    EXPECT_EQ(flight(first)->getMotion().target, WorldPoint(1000, -1000, 100));
}

TEST_F(CannonGeneratorTest, AFlightDropsUnderGravityAndComesBackFromASave)
{
    world.step = 100;
    Item* gun = world.add(cannon::cannonType, {0, 0, 500});
    Item* shot = ball({100, 0, 500});
    send(gun, usecodeEvent::Use, nullptr, 0, 0);
    // 60 frames of 100 ms are six seconds, long past the two seconds of the trail.
    frames(60);
    NewItemMover* mover = flight(shot);
    ASSERT_NE(mover, nullptr);
    EXPECT_FLOAT_EQ(mover->getMotion().remaining, 300.0f) << "held at 300 by every step";
    EXPECT_LT(mover->getMotion().velocity.z, 0.0f);
    EXPECT_EQ(mover->finishValueB(), 0) << "the trail's two seconds are over";
    const int before = world.position(shot).z;

    const auto bytes = testsupport::savedProcess(*mover);
    const ItemHandle keep(shot);
    // The original flight is ended first, so that any further fall comes from the restored one.
    killAllProcesses();
    NewItemMover* loaded = restored<NewItemMover>(bytes);
    ASSERT_NE(loaded, nullptr);
    frames(10);
    EXPECT_LT(world.position(shot).z, before) << "falls on after loading";

    // The landing: the ball rests and is no longer in flight.
    world.state(shot).linear = Vector3(1, 2, 3);
    cannonBallLanded(loaded, 1, 0, 0);
    EXPECT_FALSE(shot->flags() & cannon::flagFlying);
    EXPECT_EQ(world.state(shot).linear, Vector3());
}

// The ball's drop is a pull over time, not a step a frame: six seconds after the shot it has
// fallen as far whatever the frame length.
TEST_F(CannonGeneratorTest, AFlightDropsAsFarAtAnyFrameLength)
{
    const std::uint32_t steps[] = {10, 33, 100};
    std::vector<int> drops;
    for (const std::uint32_t step : steps) {
        world.step = step;
        Item* gun = world.add(cannon::cannonType, {0, 0, 500});
        Item* shot = ball({100, 0, 500});
        send(gun, usecodeEvent::Use, nullptr, 0, 0);
        ASSERT_NE(flight(shot), nullptr) << step;
        // The division drops the remainder: 33 ms gives 181 frames, or 5973 ms. The comparison
        // below therefore needs some slack.
        frames(static_cast<int>(6000 / step));
        ASSERT_NE(flight(shot), nullptr) << step;
        drops.push_back(500 - world.position(shot).z);
        // Ends this flight so that the next pass steps just its own ball.
        killAllProcesses();
    }
    // Without a real drop the comparison below would have nothing to measure.
    EXPECT_GT(drops[0], 100) << "it bends downwards";
    // The slack is a tenth of the drop at 10 ms: a drop of 300 would allow the others 30 either
    // way.
    for (std::size_t i = 1; i < drops.size(); ++i)
        EXPECT_NEAR(drops[i], drops[0], drops[0] / 10) << "frames of " << steps[i] << " ms against 10 ms";
}

// The landing sets off an explosion of strength 50 (reach 200, blast 150) where the ball stops: a
// movable item beside it is thrown away from it, one beyond the reach is left alone.
TEST_F(CannonGeneratorTest, TheLandingExplodesWhereTheBallStops)
{
    Item* gun = world.add(cannon::cannonType, {0, 0, 100});
    Item* shot = ball({100, 0, 100});
    send(gun, usecodeEvent::Use, nullptr, 0, 0);
    NewItemMover* mover = flight(shot);
    ASSERT_NE(mover, nullptr);
    // Moves the ball 2000 from the gun, far beyond the reach of 200. An explosion set off at the
    // muzzle would miss the item beside the ball, so the test tells the two places apart.
    world.place(shot, {2000, 0, 100}, world.orientation(shot), false);
    // At 60 from the ball it lies within the blast of 150, while the next item, 300 away, is
    // outside the reach.
    Item* beside = world.add(601, {2060, 0, 100});
    Item* away = world.add(601, {2300, 0, 100});
    cannonBallLanded(mover, 1, 0, 0);
    EXPECT_EQ(world.state(beside).launches, 1);
    EXPECT_GT(world.state(beside).linear.x, 0.0f) << "thrown away from the ball";
    EXPECT_EQ(world.state(away).launches, 0);
    EXPECT_EQ(world.state(gun).launches, 0);
}

TEST_F(CannonGeneratorTest, GeneratorsSpawnWhileFewerOfTheirKindAreAbout)
{
    struct Case {
        const char* what;
        int kind;
        int chance;
        // Monsters already there count toward this limit: with one about, a limit of 2 lets
        // another spawn and a limit of 1 does not.
        int most;
        std::uint32_t flags;
        int already;
        bool spawns;
    };
    const Case cases[] = {
        {"100 % below its count", 2, 100, 2, 0, 1, true},
        {"at its count", 2, 100, 1, 0, 1, false},
        {"count 0", 2, 100, 0, 0, 0, false},
        {"chance 0", 2, 0, 5, 0, 0, false},
        {"kind 17 has no type", 17, 100, 5, 0, 0, false},
        {"kind 1 has no type", 1, 100, 5, 0, 0, false},
        {"switched off", 2, 100, 5, 0x4000, 0, false},
        {"kind outside the table", 64, 100, 5, 0, 0, false},
        {"a negative kind", -3, 100, 5, 0, 0, false},
    };
    for (const Case& c : cases) {
        seedRandom15(1);
        killAllProcesses();
        // The range is tested before the lookup because two cases use kinds outside 0 to 63. For
        // those, 193 is counted instead, to show that none of that type appeared.
        const int type = c.kind >= 0 && c.kind < 64 ? MonsterGeneratorProcess::spawnType(c.kind) : 193;
        // Monsters left by the previous case would count toward this one's limit.
        for (Item* old : world.ofType(193))
            world.destroy(old);
        Item* generator = world.add(MonsterGeneratorProcess::generatorType, {5000, 5000, 0}, 0x10 | c.flags);
        world.setProperty(generator, 128, c.kind);
        world.setProperty(generator, 129, c.chance);
        world.setProperty(generator, 130, c.most);
        world.setProperty(generator, 131, 77);
        // Placed 500 from the generator, near enough to be counted as about.
        for (int i = 0; i < c.already; ++i)
            world.add(193, {5500, 5000, 0});
        send(generator, usecodeEvent::FastArea, nullptr, 1, 0);
        frames(1);
        // Kinds without a type have nothing to look for, so their count is taken as 0.
        const std::size_t count = type > 0 ? world.ofType(type).size() : 0;
        EXPECT_EQ(count, static_cast<std::size_t>(c.already + (c.spawns ? 1 : 0))) << c.what;
        if (c.spawns) {
            // The newest item comes last, after those placed by hand. Its tag is the 77 stored in
            // the generator's property 131.
            EXPECT_EQ(world.ofType(type).back()->tag(), 77) << c.what;
        }
        EXPECT_EQ(countProcesses(-1), 0) << c.what << ": nothing stays pending";
        world.destroy(generator);
    }
}
