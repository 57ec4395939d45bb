// The egg movers started by trigger actions 46, 84, 56 and 57: axis steps, path-egg walks and
// floating models, their reports through triggers 2 and 3, and their records through a save.
#include "TriggerFixture.h"

#include "core/ProcessTable.h"
#include "scene/Element.h"
#include "talk/GlobalFlags.h"
#include "usecode/AbsItemMover.h"
#include "usecode/FloatingItem.h"
#include "usecode/PathEggFollower.h"
#include "usecode/TriggerSystem.h"
#include "world/Item.h"

#include <cmath>
#include <vector>

namespace {

constexpr int arrivedFlag = 1;
constexpr int blockedFlag = 2;

class EggMoverTest : public TriggerFixture {
protected:
    EggMoverTest() { world.step = 100; }

    // The plate's trigger 0 runs the action on 900s; a 900's trigger 2 sets flag 1, its trigger 3
    // flag 2; path egg n's trigger 2 sets flag 10 + n.
    Item* startScripts(int opcode, int operand, WorldPoint at = {100, 0, 0})
    {
        std::map<int, std::vector<TriggerCommand>> scripts = {
            {1, {cmd(opcode, 0, itemType, operand)}},
            {2, {cmd(13, 0, 0, arrivedFlag | 1 << 9)}},
            {3, {cmd(13, 0, 0, blockedFlag | 1 << 9)}},
        };
        for (int n = 1; n <= 4; ++n)
            scripts[10 + n] = {cmd(13, 0, 0, (10 + n) | 1 << 9)};
        startSystem(scripts);
        plate = itemWithScript(otherType, 1, 0, 1, {0, 0, 0});
        Item* moved = itemWithScript(itemType, 1, 2, 2, at);
        world.setProperty(moved, 59, 2 | 3 << 16);
        return moved;
    }
    Item* egg(int tag, WorldPoint at) { return itemWithScript(markerType, static_cast<std::uint16_t>(tag), 2, 10 + tag, at); }
    void go() { system->triggerItem(plate, 0, 0); }

    Item* plate = nullptr;
};

TEST_F(EggMoverTest, AxisStepsFollowTheFlagWordAndTheFastSwitch)
{
    struct Case {
        int opcode;
        int operand;
        WorldPoint step;
        int count;
    };
    const Case cases[] = {
        {46, 1 << 9 | 0x1, {4, 0, 0}, 4},            // N = 1: count 4
        {46, 1 << 9 | 0x100 | 0x8, {0, -8, 0}, 2},   // faster: doubled, halved
        {84, 2 << 9 | 0x100 | 0x10, {0, 0, 32}, 1}, // fast and faster: x 8, / 8
        {84, 2 << 9 | 0x22, {-16, 0, -16}, 2},       // fast: x 4, / 4
        {46, 0x3 | 0xC, {0, 0, 0}, 0},               // both directions: none; N = 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operand);
        Item* crate = startScripts(c.opcode, c.operand);
        go();
        auto* mover = static_cast<AbsItemMover*>(firstProcess(-1));
        ASSERT_NE(mover, nullptr);
        EXPECT_EQ(mover->getStep(), c.step);
        EXPECT_EQ(mover->getCount(), c.count);
        killAllProcesses();
        world.destroy(crate);
        world.destroy(plate);
    }
}

TEST_F(EggMoverTest, AxisMoverStepsOncePerFrameAtMostAndReportsItsEnd)
{
    Item* crate = startScripts(46, 1 << 9 | 0x1 | 0x10);
    go();
    runProcesses(); // the first run only starts it
    EXPECT_EQ(world.position(crate), WorldPoint(100, 0, 0));
    world.step = 250;
    runProcesses();
    EXPECT_EQ(world.position(crate), WorldPoint(104, 0, 4));
    world.step = 0;
    runProcesses();
    EXPECT_EQ(world.position(crate), WorldPoint(108, 0, 8)) << "150 ms carried over";
    runProcesses();
    EXPECT_EQ(world.position(crate), WorldPoint(108, 0, 8));
    EXPECT_EQ(GlobalFlags::get(arrivedFlag), 0);
    world.step = 100;
    runProcesses();
    EXPECT_EQ(world.position(crate), WorldPoint(112, 0, 12)) << "three steps for N = 1";
    EXPECT_EQ(GlobalFlags::get(arrivedFlag), 1);
    EXPECT_EQ(countProcesses(-1), 0);

    // Outside game mode 1 it waits.
    go();
    world.mode = 3;
    for (int n = 0; n < 5; ++n)
        runProcesses();
    EXPECT_EQ(world.position(crate), WorldPoint(112, 0, 12));
    EXPECT_EQ(countProcesses(-1), 1);
}

TEST_F(EggMoverTest, BlockedSolidItemsReportOrWaitByCollisionMode)
{
    for (int mode : {0x00, 0x80}) {
        SCOPED_TRACE(mode);
        GlobalFlags::clear();
        Item* crate = startScripts(46, 2 << 9 | 0x1 | mode);
        crate->setFlags(crate->flags() | Item::flagSolid);
        world.blocked = {{108, 0, 0}};
        go();
        for (int n = 0; n < 4; ++n)
            runProcesses();
        EXPECT_EQ(world.position(crate), WorldPoint(104, 0, 0));
        EXPECT_EQ(GlobalFlags::get(blockedFlag), mode == 0 ? 1 : 0);
        EXPECT_EQ(countProcesses(-1), mode == 0 ? 0 : 1);
        if (mode == 0x80) {
            world.blocked.clear();
            for (int n = 0; n < 10; ++n)
                runProcesses();
            EXPECT_EQ(world.position(crate), WorldPoint(128, 0, 0)) << "the waiting step is not counted";
        }
        killAllProcesses();
        world.destroy(crate);
        world.destroy(plate);
    }
}

TEST_F(EggMoverTest, FollowerWalksTheEggsLoopsAndRemembersWhereItStopped)
{
    // T = 1: one millisecond per unit; eggs 1 to 3, 100 units apart; property 72 starts it at 2.
    Item* crate = startScripts(57, 1 | 1 << 11, {0, 0, 0});
    const ItemHandle first(egg(1, {0, 0, 0})); // the handle rows live on, as a loaded table's would
    egg(2, {100, 0, 0});
    egg(3, {100, 100, 0});
    world.setProperty(crate, 72, 2);
    go();
    auto* follower = static_cast<PathEggFollower*>(firstProcess(-1));
    runProcesses();
    EXPECT_EQ(follower->getCurrentTag(), -1);
    world.step = 50;
    runProcesses();
    EXPECT_EQ(follower->getCurrentTag(), 2);
    EXPECT_EQ(world.getProperty(crate, 72), 0);
    EXPECT_EQ(world.position(crate), WorldPoint(50, 0, 0));
    runProcesses();
    EXPECT_EQ(world.position(crate), WorldPoint(100, 0, 0));
    runProcesses(); // past the leg: arrived at egg 2
    EXPECT_EQ(GlobalFlags::get(12), 1);
    EXPECT_EQ(GlobalFlags::get(arrivedFlag), 1);
    EXPECT_EQ(follower->getCurrentTag(), 3);
    for (int n = 0; n < 3; ++n)
        runProcesses();
    EXPECT_EQ(GlobalFlags::get(13), 1);
    EXPECT_EQ(follower->getCurrentTag(), 1) << "no egg 4: back to the first";

    // Saved on the way back and loaded, it finishes the leg alike; terminated, it writes its tag.
    runProcesses();
    const WorldPoint before = world.position(crate);
    const std::vector<std::uint8_t> bytes = testsupport::savedProcess(*follower);
    const ItemHandle keep(crate);
    killAllProcesses();
    world.setProperty(crate, 72, 0);
    auto* loaded = restored<PathEggFollower>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(world.position(crate), before);
    runProcesses();
    runProcesses();
    EXPECT_EQ(GlobalFlags::get(11), 1);
    loaded->terminate();
    EXPECT_EQ(world.getProperty(crate, 72), 2);
}

TEST_F(EggMoverTest, FollowerArrivesAtOnceAtAnEggWhereItStandsAndEndsWithoutEggs)
{
    Item* crate = startScripts(57, 1, {40, 40, 0});
    egg(1, {40, 40, 0});
    go();
    runProcesses();
    world.step = 0;
    runProcesses();
    runProcesses();
    EXPECT_EQ(GlobalFlags::get(11), 1);
    EXPECT_EQ(world.position(crate), WorldPoint(40, 40, 0));

    // No egg with the first tag: it ends at once and leaves property 72 alone.
    killAllProcesses();
    Item* lost = startScripts(57, 9, {0, 0, 0});
    go();
    runProcesses();
    runProcesses();
    EXPECT_EQ(countProcesses(-1), 0);
    EXPECT_EQ(world.getProperty(lost, 72), 0);
}

TEST_F(EggMoverTest, FloatingModelMovesWhileTheStoredPositionStays)
{
    // R = 10 x 0.2, H = 5 x 0.2.
    Item* lamp = startScripts(56, 10 | 5 << 8, {100, 100, 20});
    Element model;
    world.elements[lamp] = &model;
    go();
    auto* floating = static_cast<FloatingItem*>(firstProcess(-1));
    ASSERT_NE(floating, nullptr);
    const float angle = floating->getAngle();
    model.flags &= ~Element::FlagOffScreen;
    world.step = 750;
    runProcesses();
    const float a = angle + 0.375f;
    EXPECT_NEAR(floating->getAngle(), a, 1e-4f);
    EXPECT_NEAR(model.getPosition().x, 100.0f - 2.0f * std::sin(a), 1e-3f);
    EXPECT_NEAR(model.getPosition().y, 100.0f + 2.0f * std::cos(a), 1e-3f);
    EXPECT_NEAR(model.getPosition().z, 21.0f, 1e-3f) << "a quarter period up";
    EXPECT_EQ(world.position(lamp), WorldPoint(100, 100, 20));

    // Out of view the phase and angle go on, the model stays; back in view it jumps to the phase.
    model.flags |= Element::FlagOffScreen;
    const Vector3 held = model.getPosition();
    runProcesses();
    EXPECT_EQ(model.getPosition().x, held.x);
    EXPECT_NEAR(floating->getPhase(), 1500.0f, 1.0f);

    // Saved and loaded, it goes on from the same phase and angle.
    const std::vector<std::uint8_t> bytes = testsupport::savedProcess(*floating);
    const ItemHandle keep(lamp);
    killAllProcesses();
    auto* loaded = restored<FloatingItem>(bytes);
    ASSERT_NE(loaded, nullptr);
    model.flags &= ~Element::FlagOffScreen;
    runProcesses();
    EXPECT_NEAR(model.getPosition().z, 19.0f, 1e-3f) << "three quarters: down";
    EXPECT_NEAR(loaded->getAngle(), a + 0.75f, 1e-4f);
}

TEST_F(EggMoverTest, ItemMoverBitsWaitKeepTheHeightOrSkipTheFitTest)
{
    struct Case {
        int bits;
        bool unblock;      // the block goes after a few frames
        WorldPoint end;
        int arrived;       // flag 1
        int blocked;       // flag 2
    };
    const Case cases[] = {
        {0x00, false, {100, 0, 0}, 0, 1},   // blocked at once: trigger 3 where it stood
        {0x20, true, {400, 0, 0}, 1, 0},    // waits while blocked, then goes on
        {0x80, false, {400, 0, 0}, 1, 0},   // no fit test
        {0x40, false, {400, 0, 0}, 1, 0},   // the marker's height is not taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        GlobalFlags::clear();
        Item* crate = startScripts(27, 3 << 8 | c.bits | 1, {100, 0, 0});
        crate->setFlags(crate->flags() | Item::flagSolid);
        Item* marker = world.add(markerType, {400, 0, static_cast<std::int16_t>(c.bits == 0x40 ? 50 : 0)}, Item::flagShown, 3);
        world.blocked = {{160, 0, 0}};
        if (c.bits == 0x40)
            world.blocked.clear();
        go();
        for (int n = 0; n < 4; ++n)
            runProcesses();
        if (c.bits == 0x40) {
            EXPECT_EQ(world.position(crate).z, 0) << "during the move";
        }
        if (c.unblock)
            world.blocked.clear();
        for (int n = 0; n < 10; ++n)
            runProcesses();
        EXPECT_EQ(world.position(crate), c.end);
        EXPECT_EQ(GlobalFlags::get(arrivedFlag), c.arrived);
        EXPECT_EQ(GlobalFlags::get(blockedFlag), c.blocked);
        killAllProcesses();
        world.destroy(crate);
        world.destroy(plate);
        world.destroy(marker);
    }
}

TEST_F(EggMoverTest, SavedAxisMoverLoadsAndFinishesAlike)
{
    Item* crate = startScripts(46, 2 << 9 | 0x4);
    go();
    runProcesses();
    runProcesses();
    auto* mover = static_cast<AbsItemMover*>(firstProcess(-1));
    const std::vector<std::uint8_t> bytes = testsupport::savedProcess(*mover);
    const ItemHandle keep(crate);
    killAllProcesses();
    ASSERT_NE(restored<AbsItemMover>(bytes), nullptr);
    for (int n = 0; n < 10; ++n)
        runProcesses();
    EXPECT_EQ(world.position(crate), WorldPoint(100, 28, 0));
    EXPECT_EQ(GlobalFlags::get(arrivedFlag), 1);

    std::vector<std::uint8_t> wrong = bytes;
    wrong[bytes.size() - 60] = 2;
    EXPECT_EQ(restored<AbsItemMover>(wrong), nullptr);
}

} // namespace
