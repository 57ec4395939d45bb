// Missiles: launch points, aims carried far past the target, the missile items of each kind, the
// landing with its explosion, the saved flight, and the target search.

#include "MechanismFixture.h"
#include "TriggerFixture.h"

#include "usecode/TriggerSystem.h"

#include "usecode/ExplosionProcess.h"
#include "usecode/FireMissleProcess.h"
#include "scene/Element.h"
#include "usecode/NewItemMover.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"

namespace {

constexpr int launcherType = 3000;
constexpr int targetType = 3001;

// Adds two lookups to the fixture: the goal a missile is flying to, and the shot process that owns
// the missiles.
class MissileTest : public MechanismFixture {
protected:
    // The goal of the mover flying the item.
    WorldPoint goalOf(const Item* missile)
    {
        auto* mover = dynamic_cast<NewItemMover*>(findItemProcess(missile, NewItemMover::type));
        // An item without a mover gives a goal no case expects, so the comparison fails instead of
        // the test crashing.
        return mover ? mover->getMotion().target : WorldPoint(-1, -1, -1);
    }
    FireMissleProcess* onlyShot()
    {
        // The scan gives nextProcess no position, so the place in the table is kept outside this
        // loop. The result is null once the shot has ended, which the tests below use to wait for
        // a landing.
        for (Process* p = firstProcess(-1); p; p = nextProcess())
            if (auto* shot = dynamic_cast<FireMissleProcess*>(p))
                return shot;
        return nullptr;
    }
};

} // namespace

TEST_F(MissileTest, ShotsFlyOnFarPastTheirAim)
{
    struct Case {
        const char* what;
        int fireWord;
        WorldPoint target; // of an aimed shot, relative to the launcher
        WorldPoint goal;   // relative to the launcher
        int aimType = targetType;
    };
    // A shown character is aimed at half its model's height (100) above its feet.
    constexpr int character = 40;
    Element model;
    model.cylinderHeight = 101.0f;
    // The low three bits of the fire word give x and the next three y, with 4 meaning -1, so 0x4 |
    // 2 << 3 is 0x14, or (-1, 2, 0). The goal is the offset plus the offset times 10000 divided by
    // its largest part: -1 - 5000 and 2 + 10000. For (100, 50) the factor is 100, which gives
    // 10100 and 5050.
    const Case cases[] = {
        {"free (1, 0, 0)", 0x1, {}, {10001, 0, 0}},
        {"free (-1, 2, 0)", 0x4 | 2 << 3, {}, {-5001, 10002, 0}},
        {"aimed at a tagged item", 0x200, {100, 50, 0}, {10100, 5050, 0}},
        {"aimed at a character", 0x200, {100, 50, 0}, {10100, 5050, 5050}, character},
    };
    for (const Case& c : cases) {
        // Ends the shot of the case before, so that onlyShot finds the one fired in this case.
        killAllProcesses();
        Item* launcher = world.add(launcherType, {1000, 1000, 100}, 0x10, 12);
        Item* aim = world.add(c.aimType, {1000 + c.target.x, 1000 + c.target.y, 100}, 0x10, 12);
        // Both kinds of target get the model, but its height matters just for the character: half
        // of 100 is 50, and 50 + 50 * 100 gives the 5050 in the table.
        world.elements[aim] = &model;
        fireMissile(c.fireWord, launcher, 0, c.aimType, 5);
        runProcesses();
        FireMissleProcess* shot = onlyShot();
        ASSERT_NE(shot, nullptr) << c.what;
        Item* first = shot->missile1().get();
        Item* visible = shot->missile2().get();
        ASSERT_NE(first, nullptr) << c.what;
        ASSERT_NE(visible, nullptr) << c.what;
        EXPECT_EQ(first->type(), 2149);
        EXPECT_EQ(visible->type(), 4252);
        EXPECT_EQ(visible->tag(), 5);
        EXPECT_EQ(goalOf(first), WorldPoint(1000 + c.goal.x, 1000 + c.goal.y, static_cast<std::int16_t>(100 + c.goal.z)))
            << c.what;
        // The old target must be gone before the next case, or a search for the same type and tag
        // could find it again.
        world.elements.erase(aim);
        world.destroy(aim);
    }
}

TEST_F(MissileTest, AShotAtTheAvatarForgetsItsAimAndKindsMakeTheirItems)
{
    Item* hero = avatar({0, 500, 0});
    Item* launcher = world.add(launcherType, {0, 0, 0});
    fireMissile(0x600, launcher, 0, 0, 0);
    runProcesses();
    FireMissleProcess* shot = onlyShot();
    ASSERT_NE(shot, nullptr);
    // Once the aim has been worked out, its bits are cleared from the word the shot keeps.
    EXPECT_EQ(shot->fireWord() & 0x600, 0);
    // The largest part of the offset is 500, so the factor is 10000 / 500 = 20.
    EXPECT_EQ(goalOf(shot->missile1().get()), WorldPoint(0, 500 + 500 * 20, 0));
    (void)hero;

    struct Kind {
        int kind;
        int type;
    };
    // These kinds fly a single missile, so the second handle stays null, and the shot's state
    // equals the kind's bits. The 1 added to each kind is just the direction.
    for (const Kind& k : {Kind{0x2000, 4252}, Kind{0x2800, 1298}, Kind{0x3800, 5244}, Kind{0x8800, 5248}}) {
        killAllProcesses();
        fireMissile(k.kind | 1, launcher, 0, 0, 3);
        runProcesses();
        shot = onlyShot();
        ASSERT_NE(shot, nullptr) << k.kind;
        Item* missile = shot->missile1().get();
        ASSERT_NE(missile, nullptr) << k.kind;
        EXPECT_EQ(missile->type(), k.type) << k.kind;
        EXPECT_TRUE(shot->missile2().isNull()) << k.kind;
        EXPECT_EQ(missile->tag(), 3);
        EXPECT_EQ(shot->state(), k.kind);
    }
    // An unknown kind makes nothing and ends.
    killAllProcesses();
    fireMissile(0x9000 | 1, launcher, 0, 0, 0);
    runProcesses();
    EXPECT_EQ(onlyShot(), nullptr);
}

TEST_F(MissileTest, ALandedShotLeavesAnExplosionForElevenHundredMilliseconds)
{
    world.step = 1000;
    Item* launcher = world.add(launcherType, {0, 0, 0});
    fireMissile(0x800 | 1, launcher, 0, 0, 0);
    runProcesses();
    FireMissleProcess* shot = onlyShot();
    ASSERT_NE(shot, nullptr);
    const Item* first = shot->missile1().get();
    const Item* second = shot->missile2().get();
    int n = 0;
    // The limit of 100 frames ends the loop if the shot never lands.
    while (onlyShot() && n < 100) {
        runProcesses();
        ++n;
    }
    // 10001 / 0.25 is 40004 ms, so 40 frames of 1000 ms fall just short and the 41st lands.
    EXPECT_EQ(n, 41) << "10001 units at 0.25 a millisecond";
    EXPECT_TRUE(world.state(first).destroyed);
    EXPECT_TRUE(world.state(second).destroyed);
    const std::vector<Item*> blasts = world.ofType(ExplosionProcess::explosionType);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(world.position(blasts[0]).x, 10001);

    // Counted in game time from its first frame.
    killAllProcesses();
    world.step = 100;
    Item* spot = world.add(launcherType, {50, 60, 70});
    new ExplosionProcess(spot);
    const std::vector<Item*> made = world.ofType(ExplosionProcess::explosionType);
    // The blast of the first half is still listed although its process was killed, so the new one
    // is entry 1.
    ASSERT_EQ(made.size(), 2u);
    // The first frame starts the clock, so after 11 frames 1000 ms have been counted and the
    // explosion remains. The twelfth frame brings it to 1100.
    frames(11);
    EXPECT_FALSE(world.state(made[1]).destroyed) << "1100 ms";
    frames(1);
    EXPECT_TRUE(world.state(made[1]).destroyed) << "1200 ms";
}

// The player left the map while the shot flew: its items and the explosion's go from the map they
// were made in all the same.
TEST_F(MissileTest, AShotAndAnExplosionOutlivingAMapChangeAreRemovedFromTheirMap)
{
    world.step = 1000;
    Item* launcher = world.add(launcherType, {0, 0, 0});
    fireMissile(0x1, launcher, 0, 0, 0);
    runProcesses();
    FireMissleProcess* shot = onlyShot();
    ASSERT_NE(shot, nullptr);
    const Item* first = shot->missile1().get();
    const Item* second = shot->missile2().get();
    Item* spot = world.add(launcherType, {50, 60, 70});
    new ExplosionProcess(spot);
    const std::vector<Item*> blasts = world.ofType(ExplosionProcess::explosionType);
    ASSERT_EQ(blasts.size(), 1u);
    // Changes the current map while the missiles are in the air and the explosion is burning.
    world.map = 6;
    for (int n = 0; onlyShot() && n < 100; ++n)
        runProcesses();
    ASSERT_EQ(onlyShot(), nullptr);
    EXPECT_TRUE(world.state(first).destroyed);
    EXPECT_TRUE(world.state(second).destroyed);
    EXPECT_TRUE(world.state(blasts[0]).destroyed);
}

TEST_F(MissileTest, ASavedFlightLandsAndExplodesAfterLoading)
{
    world.step = 1000;
    Item* launcher = world.add(launcherType, {0, 0, 0});
    fireMissile(0x1800 | 1, launcher, 0, 0, 0);
    frames(10);
    FireMissleProcess* shot = onlyShot();
    ASSERT_NE(shot, nullptr);
    Item* first = shot->missile1().get();
    Item* second = shot->missile2().get();
    Process* moverOne = findItemProcess(first, NewItemMover::type);
    Process* moverTwo = findItemProcess(second, NewItemMover::type);
    ASSERT_NE(moverOne, nullptr);
    ASSERT_NE(moverTwo, nullptr);
    const auto shotBytes = testsupport::savedProcess(*shot);
    const auto oneBytes = testsupport::savedProcess(*moverOne);
    const auto twoBytes = testsupport::savedProcess(*moverTwo);
    // Between the kill and the restore no process refers to these items. The records name items by
    // table row, so the handles are held here to keep the rows valid.
    const ItemHandle keep[] = {ItemHandle(launcher), ItemHandle(first), ItemHandle(second)};
    killAllProcesses();
    // The shot and both movers are separate records, and all three must come back for the flight
    // to go on.
    ASSERT_NE(restored<FireMissleProcess>(shotBytes), nullptr);
    ASSERT_NE(restored<NewItemMover>(oneBytes), nullptr);
    ASSERT_NE(restored<NewItemMover>(twoBytes), nullptr);
    int n = 0;
    while (onlyShot() && n < 200) {
        runProcesses();
        ++n;
    }
    EXPECT_TRUE(world.state(first).destroyed);
    EXPECT_EQ(world.ofType(ExplosionProcess::explosionType).size(), 1u);

    // Records naming rows outside the table are refused.
    std::vector<std::uint8_t> stale = shotBytes;
    // The row is found by counting 56 bytes back from the end, so this offset must change whenever
    // fields are added after it. Setting its fourth byte to 0x7F makes the number far too large
    // for the table.
    const std::size_t launcherRow = stale.size() - 16 - 4 * 10;
    stale[launcherRow + 3] = 0x7F;
    EXPECT_EQ(restored<FireMissleProcess>(stale), nullptr);
}

TEST_F(MissileTest, TheTargetSearchTakesTheNearestMatchingItem)
{
    Item* launcher = world.add(launcherType, {0, 0, 0}, 0x10, 4);
    // The match at 900 is the farther of two. The three items placed nearer than 300 each fail one
    // condition, so distance alone would pick the wrong one.
    Item* far = world.add(targetType, {900, 0, 0}, 0x10, 4);
    Item* near = world.add(targetType, {300, 0, 0}, 0x10, 4);
    world.add(targetType, {100, 0, 0}, 0x10, 5);                              // another tag
    world.add(targetType, {50, 0, 0}, 0x10 | Item::flagsDormantAndDying, 4); // taken away
    world.add(launcherType, {20, 0, 0}, 0x10, 4);                            // another type
    // Tag 0 stands for the launcher's own tag, here 4, so this call and the next must agree.
    EXPECT_EQ(findMissileTarget(launcher, 0, targetType), near);
    EXPECT_EQ(findMissileTarget(launcher, 4, targetType), near);
    world.destroy(near);
    EXPECT_EQ(findMissileTarget(launcher, 0, targetType), far);
    EXPECT_EQ(findMissileTarget(launcher, 9, targetType), nullptr);
}

namespace {
// Gives these tests their own suite name on top of the trigger fixture, which supplies the script
// system.
class MissileCommandTest : public TriggerFixture {};
} // namespace

TEST_F(MissileCommandTest, TriggerCommand42FiresFromTheTriggerItem)
{
    // The last number of the command becomes the fire word: 0x801 is kind 0x800 with direction (1,
    // 0, 0).
    startSystem({{1, {cmd(42, 0, 901, 0x801)}}});
    Item* trap = itemWithScript(itemType, 6, 0, 1);
    system->triggerItem(trap, 0, 0);
    Process* found = nullptr;
    for (Process* p = firstProcess(-1); p; p = nextProcess())
        if (p->getProcType() == FireMissleProcess::type)
            found = p;
    ASSERT_NE(found, nullptr);
    // The process type was compared in the loop above, which is what makes this unchecked cast
    // valid.
    auto* shot = static_cast<FireMissleProcess*>(found);
    EXPECT_EQ(shot->fireWord(), 0x801);
    EXPECT_EQ(logged("missiles"), 0);
}
