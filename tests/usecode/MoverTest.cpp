#include "TriggerFixture.h"

#include "core/ProcessTable.h"
#include "motion/animation/FrameCallbackTable.h"
#include "talk/GlobalFlags.h"
#include "tests/support/ProcessBytes.h"
#include "usecode/ItemMotion.h"
#include "usecode/ItemMover.h"
#include "usecode/NewItemMover.h"
#include "usecode/TriggerSystem.h"
#include "usecode/VehicleUsecodeHandlers.h"
#include "world/Item.h"

#include <cmath>
#include <vector>

namespace {

constexpr int finishIndex = 30;

struct Finished {
    int status;
    int a;
    int b;
};
std::vector<Finished> finished;
int steps = 0;

class MoverTest : public TriggerFixture {
protected:
    MoverTest()
    {
        finished.clear();
        steps = 0;
        FrameCallbackEntry entry;
        entry.moverFinished = [](Process*, int status, int a, int b) { finished.push_back({status, a, b}); };
        entry.moverStep = [](Process*, int, int) { ++steps; };
        FrameCallbackTable::set(finishIndex, entry);
    }
    ~MoverTest() override { FrameCallbackTable::set(finishIndex, {}); }

    // Runs the scheduler frame by frame until the callback reports or the frame count is used up;
    // answers the frames run.
    int runUntilFinished(int frames)
    {
        int n = 0;
        while (finished.empty() && n < frames) {
            runProcesses();
            ++n;
        }
        return n;
    }
};

TEST_F(MoverTest, StraightMoverEndsOnTheExactTargetWithItsCallback)
{
    Item* crate = world.add(itemType, {0, 0, 0});
    NewItemMover* mover = startItemMover(crate, {300, 0, 0}, 0.375f, 0);
    mover->setCallback(finishIndex, 4, 5);
    mover->setStepCallback(finishIndex, 0, 0);
    world.step = 16;
    EXPECT_EQ(runUntilFinished(100), 50); // 800 ms
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].status, 1);
    EXPECT_EQ(finished[0].a, 4);
    EXPECT_EQ(finished[0].b, 5);
    EXPECT_EQ(steps, 49);
    EXPECT_EQ(world.position(crate), WorldPoint(300, 0, 0));
    runProcesses();
    EXPECT_EQ(countProcesses(-1), 0);
}

// A solid item whose slide is stopped part of the way creeps on, a unit at a time, as far again as
// the slide took it, up to the first point where it does not fit; without creep it stays where the
// slide left it.
TEST_F(MoverTest, ABlockedSlideCreepsOnUnitByUnitUntilTheItemDoesNotFit)
{
    const struct {
        std::uint32_t mode;
        WorldPoint end;
    } cases[] = {{NewItemMover::creep, {6, 0, 0}}, {0, {4, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        finished.clear();
        Item* crate = world.add(itemType, {0, 0, 0}, Item::flagShown | Item::flagSolid);
        world.slide = [](const WorldPoint&, WorldPoint& reached) {
            reached = WorldPoint(4, 0, 0);
            return false;
        };
        world.blocked = {WorldPoint(7, 0, 0)};
        NewItemMover* mover = startItemMover(crate, {300, 0, 0}, 0.375f, c.mode);
        mover->setCallback(finishIndex, 0, 0);
        world.step = 16;
        EXPECT_EQ(runUntilFinished(10), 1);
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].status, 1);
        EXPECT_EQ(world.position(crate), c.end);
    }
    world.slide = nullptr;
}

TEST_F(MoverTest, EndlessMoverKeepsItsDirectionForTenThousandUnits)
{
    Item* ball = world.add(itemType, {0, 0, 0});
    startItemMover(ball, {100, 0, 0}, 1.0f, NewItemMover::endless)->setCallback(finishIndex, 0, 0);
    world.step = 100;
    EXPECT_EQ(runUntilFinished(200), 100);
    EXPECT_EQ(world.position(ball), WorldPoint(10000, 0, 0));
}

TEST_F(MoverTest, LimitedSpinEndsWhenItsBudgetIsUsedUpAndGrowthIsCapped)
{
    Item* wheel = world.add(itemType, {0, 0, 0});
    const float quarter = 1.5707963f;
    NewItemMover* mover =
        startItemMoverWithVelocity(wheel, Vector3::unitZ, 0.001f, NewItemMover::limitedSpin | NewItemMover::grow, quarter);
    mover->setCallback(finishIndex, 0, 0);
    world.step = 100;
    EXPECT_EQ(runUntilFinished(50), 16); // 0.1 per frame: 15 whole frames and what is left
    EXPECT_NEAR(std::fabs(world.orientation(wheel).getRotationZ()), quarter, 1e-3f);
    EXPECT_EQ(world.position(wheel), WorldPoint(0, 0, 0));
    EXPECT_FLOAT_EQ(world.scale(wheel).x, 1.0f); // no speed: nothing to grow by

    Item* seed = world.add(itemType, {0, 0, 0});
    finished.clear();
    startItemMover(seed, {10000, 0, 0}, 1.0f, NewItemMover::grow);
    world.step = 5000;
    runProcesses();
    EXPECT_NEAR(world.scale(seed).x, 1.1f, 1e-5f);
}

TEST_F(MoverTest, VehicleMissileFliesPastItsTargetWhileItsRateLasts)
{
    installVehicleUsecode();
    Item* missile = world.add(itemType, {0, 0, 0});
    NewItemMover* mover = startItemMover(missile, {3000, 0, 0}, 1.5f, NewItemMover::noCollision);
    launchVehicleMissile(*mover, 0, 0);
    EXPECT_FLOAT_EQ(mover->getMotion().remaining, 4000.0f);
    EXPECT_FLOAT_EQ(mover->getMotion().speed, 1.525f);
    // Each 100 ms step counts the time below 3900: it is raised again and the rate drops.
    world.step = 100;
    for (int i = 0; i < 40; ++i)
        runProcesses();
    EXPECT_EQ(world.position(missile), WorldPoint(6000, 0, 0));
    EXPECT_FLOAT_EQ(mover->getMotion().remaining, 3900.0f);
    EXPECT_NEAR(mover->getMotion().speed, 1.525f - 40 * 0.0125f, 1e-4f);
    EXPECT_EQ(countProcesses(-1), 1);
}

TEST_F(MoverTest, MoverWhoseItemLeavesTheFastAreaReportsOnceWithStatusZero)
{
    Item* crate = world.add(itemType, {0, 0, 0});
    startItemMover(crate, {300, 0, 0}, 0.1f, 0)->setCallback(finishIndex, 0, 0);
    runProcesses();
    crate->setFlags(0);
    crate->setEntrySlot(Item::noEntrySlot);
    runProcesses();
    runProcesses();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].status, 0);
}

TEST_F(MoverTest, MoverSavedMidwayAndLoadedFinishesTheSameWay)
{
    Item* crate = world.add(itemType, {0, 0, 0});
    NewItemMover* mover = startItemMover(crate, {300, 0, 0}, 0.375f, 0);
    mover->setCallback(finishIndex, 7, 8);
    world.step = 16;
    runUntilFinished(20);
    const std::vector<std::uint8_t> bytes = testsupport::savedProcess(*mover);
    const ItemHandle keep(crate); // the handle rows live on, as a loaded handle table's would
    mover->setCallback(0, 0, 0);
    mover->terminate();

    runProcesses();
    auto* loaded = restored<NewItemMover>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getItem().get(), crate);
    EXPECT_EQ(runUntilFinished(100), 30);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].a, 7);
    EXPECT_EQ(world.position(crate), WorldPoint(300, 0, 0));

    // A record cut short, or one whose speed is no number, is refused.
    std::vector<std::uint8_t> other = bytes;
    other.resize(bytes.size() - 4);
    EXPECT_EQ(restored<NewItemMover>(other), nullptr);
    other = bytes;
    const std::size_t speed = bytes.size() - 164 + 44; // the layer is 164 bytes long
    for (std::size_t n = 0; n < 4; ++n)
        other[speed + n] = n < 2 ? 0 : (n == 2 ? 0xC0 : 0x7F); // a NaN
    EXPECT_EQ(restored<NewItemMover>(other), nullptr);
}

TEST(ItemMotionTest, DirectionTurnsTheForwardAxisOntoIt)
{
    const Vector3 directions[] = {{0, 1, 0}, {1, 0, 0}, {-3, -4, 0}, {0, 1, 1}, {2, -1, -2}};
    for (Vector3 direction : directions) {
        const Vector3 forward = Vector3(0, -1, 0).rotated(quaternionFromDirection(direction));
        direction.normalize();
        EXPECT_NEAR(forward.x, direction.x, 1e-5f);
        EXPECT_NEAR(forward.y, direction.y, 1e-5f);
        EXPECT_NEAR(forward.z, direction.z, 1e-5f);
    }
}

TEST_F(MoverTest, ScriptMoverReportsArrivalAndBlockingThroughTriggers)
{
    // The plate's script moves 900s to marker 3 in one second; the crate's trigger 2 sets flag 1,
    // its trigger 3 flag 2.
    startSystem({{1, {cmd(27, 0, itemType, 3 << 8 | 2)}}, {2, {cmd(13, 0, 0, 1 | 1 << 9)}}, {3, {cmd(13, 0, 0, 2 | 1 << 9)}}});
    Item* plate = itemWithScript(otherType, 1, 0, 1, {0, 0, 0});
    Item* crate = itemWithScript(itemType, 1, 2, 2, {100, 0, 0});
    world.setProperty(crate, 59, 2 | 3 << 16);
    world.add(markerType, {400, 0, 0}, Item::flagShown, 3);
    world.step = 100;
    system->triggerItem(plate, 0, 0);
    ASSERT_EQ(countProcesses(-1), 1);
    EXPECT_EQ(system->registers().moverCount, 1);
    for (int n = 0; n < 6; ++n)
        runProcesses();
    // Saved half-way and loaded: the loaded mover finishes the motion.
    ItemMover* mover = static_cast<ItemMover*>(firstProcess(-1));
    ASSERT_NE(mover, nullptr);
    const std::vector<std::uint8_t> bytes = testsupport::savedProcess(*mover);
    const ItemHandle keepCrate(crate);
    const ItemHandle keepMarker(world.ofType(markerType)[0]);
    mover->terminate();
    runProcesses();
    auto* loaded = restored<ItemMover>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getElapsed(), 500u);
    for (int n = 0; n < 12 && countProcesses(-1); ++n)
        runProcesses();
    EXPECT_EQ(world.position(crate), WorldPoint(400, 0, 0));
    EXPECT_EQ(GlobalFlags::get(1), 1);
    EXPECT_EQ(GlobalFlags::get(2), 0);
    EXPECT_EQ(system->registers().moverCount, 0);

    // Blocked on the way: trigger 3.
    crate->setFlags(crate->flags() | Item::flagSolid);
    world.setProperty(crate, 62, 0);
    world.state(crate).position = {100, 0, 0};
    world.blocked.push_back({130, 0, 0});
    system->triggerItem(plate, 0, 0);
    for (int n = 0; n < 12 && countProcesses(-1); ++n)
        runProcesses();
    EXPECT_EQ(GlobalFlags::get(2), 1);
    EXPECT_EQ(world.position(crate), WorldPoint(100, 0, 0));

    // A mover deleted with every process (as a load tears the game down) is no longer counted.
    system->triggerItem(plate, 0, 0);
    EXPECT_EQ(system->registers().moverCount, 1);
    killAllProcesses();
    EXPECT_EQ(system->registers().moverCount, 0);
}

} // namespace
