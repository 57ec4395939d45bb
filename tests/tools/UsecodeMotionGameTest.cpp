// The game's usecode world over the sample world's real collision world and cell lists: slides
// stop at what stands in the way, tag and cannonball searches see past crowds of other items,
// placement probes are refused by solid items, movers creep up to what blocks them, and a solid
// item that is to appear waits while its place is taken (one that is not solid does not).

#include "npc/NPCDataManager.h"
#include "shell/GameApp.h"
#include "shell/GameUsecodeWorld.h"
#include "tests/support/GameRunner.h"
#include "usecode/AppearDisappear.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/NewItemMover.h"
#include "usecode/WaitToCreate.h"
#include "tests/tools/SampleGame.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemHandle.h"
#include "world/ItemProcessLookup.h"
#include "world/MapItemStore.h"
#include "world/Type.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int crateType = 6412;
constexpr int eggType = 1134;
constexpr int goldType = 908;

// The point lift units above the terrain.
WorldPoint ground(int x, int y, int lift = 0)
{
    return WorldPoint(x, y, static_cast<std::int16_t>(GameUsecodeWorld::instance().terrainHeight(x, y) + lift));
}

// The crates' fit tests with contacts count the terrain: the moved crate goes this far above it.
constexpr int hover = 12;

bool shown(const ItemHandle& item)
{
    return item.get() && (item.get()->flags() & Item::flagShown);
}

// The player character once it stands shown in the world (the game has started), else null.
Item* shownAvatar()
{
    Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
    return avatar && (avatar->flags() & Item::flagShown) ? avatar : nullptr;
}

class UsecodeMotionGame : public SampleGame {};

// A crate stands 200 units east of a second one, the block: the probe of a crate's model, a new
// crate and the block's own body are refused where the crate stands and fit beside it; a new coin
// at the player character's feet is refused unless it is made beside the character; a free slide
// of the block gets to its target, and a slide through the crate stops short of it and reports where.
TEST_F(UsecodeMotionGame, SolidItemsRefuseProbesAndStopSlides)
{
    GameUsecodeWorld& world = GameUsecodeWorld::instance();
    ItemHandle block, wall;
    int phase = 0, phaseFrame = 0;
    WorldPoint from, far;
    bool freeBefore = false, refusedAtWall = false, madeAtWall = true, fitsBeside = false;
    bool blockRefusedAtWall = true, blockFitsBeside = false, coinRefusedAtFeet = false, coinPassesBy = false;
    bool slid = true;
    WorldPoint reached(-1, -1, -1), afterSlide, freeSlide, freeTarget;
    bool freeSlid = false;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = shownAvatar();
        if (!avatar)
            return frame < 3000;
        const int appearance = Type::get(crateType)->defaultAppearance;
        switch (phase) {
        case 0: {
            // An open place west of the start, in its fast-area cell.
            from = ground(5675, 9875, hover);
            far = ground(from.x + 400, from.y + 40, hover);
            freeBefore = world.canPlace(appearance, ground(from.x + 200, from.y), Quaternion());
            wall = createItemOfType(crateType, ground(from.x + 200, from.y), Item::flagSolid);
            block = createItemOfType(crateType, from, Item::flagSolid);
            phase = 1;
            phaseFrame = frame;
            return true;
        }
        case 1: {
            if (!shown(wall) || !shown(block))
                return frame < phaseFrame + 100;
            const WorldPoint at = wall.get()->getWorldPosition();
            const WorldPoint beside = ground(from.x - 200, from.y);
            const Quaternion own = world.orientation(block.get());
            refusedAtWall = !world.canPlace(appearance, at, Quaternion());
            madeAtWall = createItemOfType(crateType, at, Item::flagSolid).get() != nullptr;
            fitsBeside = world.canPlace(appearance, beside, Quaternion());
            const WorldPoint feet = avatar->getWorldPosition();
            coinRefusedAtFeet = createItemOfType(goldType, feet, Item::flagSolid).get() == nullptr;
            {
                const CreationBeside besideAvatar(avatar);
                ItemHandle coin = createItemOfType(goldType, feet, Item::flagSolid);
                coinPassesBy = coin.get() != nullptr;
                coin.destroy();
            }
            blockRefusedAtWall = !world.fitsAt(block.get(), at);
            blockFitsBeside = world.fitsAt(block.get(), beside);
            freeTarget = ground(from.x, from.y - 40, hover);
            freeSlid = world.slideTo(block.get(), freeTarget, own, 0.1f, true, nullptr);
            freeSlide = block.get()->getWorldPosition();
            world.place(block.get(), from, own, false);
            slid = world.slideTo(block.get(), far, own, -1.0f, true, &reached);
            afterSlide = block.get()->getWorldPosition();
            world.place(block.get(), from, own, false);
            return false;
        }
        default:
            return false;
        }
    }, 4000);
    const int wallX = from.x + 200;
    EXPECT_TRUE(freeBefore);
    EXPECT_TRUE(refusedAtWall) << "the crate's model fits where a crate stands";
    EXPECT_FALSE(madeAtWall) << "a solid crate was made where a crate stands";
    EXPECT_TRUE(fitsBeside);
    EXPECT_TRUE(coinRefusedAtFeet) << "the player character's body does not refuse a coin at its feet";
    EXPECT_TRUE(coinPassesBy) << "a coin made beside the player character is refused at its feet";
    EXPECT_TRUE(blockRefusedAtWall) << "the block's body fits where a crate stands";
    EXPECT_TRUE(blockFitsBeside);
    EXPECT_TRUE(freeSlid) << "a free slide was refused";
    EXPECT_EQ(freeSlide, freeTarget);
    EXPECT_FALSE(slid) << "the slide went through the crate";
    EXPECT_LT(afterSlide.x, wallX);
    EXPECT_GT(reached.x, from.x) << "no stop point";
    EXPECT_LT(reached.x, wallX) << "the stop point lies past the crate";
}

// A creeping mover with the slide's fit test (the mode the cannon's balls fly with) drives the block
// toward a point past a crate about 30 units beyond its reach, up and aside of it, so that the slide
// reports where the way is blocked; the block's first step runs into the crate and the slide leaves
// it where it stood. It then creeps on, a unit at a time: it stands where its body fits, and a step
// or two further along its way does not fit any more.
TEST_F(UsecodeMotionGame, ACreepingMoverPushesACrateUpToWhatBlocksIt)
{
    constexpr int gap = 80;        // from the block's centre to the crate's
    constexpr float speed = 10.0f; // units a millisecond: the first frame's step overshoots the gap
    GameUsecodeWorld& world = GameUsecodeWorld::instance();
    ItemHandle block, wall;
    int phase = 0, phaseFrame = 0;
    WorldPoint from, target, ended;
    Vector3 along;
    bool started = false, ends = false, fitsWhereItEnds = false, fitsFurther = true;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = shownAvatar();
        if (!avatar)
            return frame < 3000;
        switch (phase) {
        case 0:
            from = ground(5675, 9875, hover);
            target = WorldPoint(from.x + 400, from.y + 80, static_cast<std::int16_t>(from.z + 8));
            wall = createItemOfType(crateType, ground(from.x + gap, from.y + gap / 5), Item::flagSolid);
            block = createItemOfType(crateType, from, Item::flagSolid);
            phase = 1;
            phaseFrame = frame;
            return true;
        case 1:
            if (!shown(wall) || !shown(block))
                return frame < phaseFrame + 100;
            started = startItemMover(block.get(), target, speed, NewItemMover::slideSwitch | NewItemMover::creep) != nullptr;
            phase = 2;
            phaseFrame = frame;
            return started;
        case 2:
            // Frames run as fast as the machine allows: the wait is bounded by the run's frame limit.
            if (findItemProcess(block.get(), NewItemMover::type))
                return true;
            ends = true;
            ended = block.get()->getWorldPosition();
            fitsWhereItEnds = world.fitsAt(block.get(), ended);
            along = (Vector3::fromPosition(target) - Vector3::fromPosition(from)) * (1.0f / 400.0f);
            fitsFurther = world.fitsAt(block.get(), WorldPoint(Vector3::fromPosition(ended) + along * 2.0f));
            return false;
        default:
            return false;
        }
    }, 20000);
    ASSERT_TRUE(started);
    ASSERT_TRUE(ends) << "the mover did not end";
    EXPECT_GT(ended.x, from.x + 10) << "the block did not creep";
    EXPECT_LT(ended.x, from.x + gap) << "the block went through the crate";
    EXPECT_TRUE(fitsWhereItEnds) << "the block ended inside the crate";
    EXPECT_FALSE(fitsFurther) << "the block stopped short of the crate at " << ended.x << ", " << ended.y;
}

// A crate is concealed, a second crate is put on its spot, and the first is to appear there: it
// waits while the second stands there and appears once it is gone.
TEST_F(UsecodeMotionGame, AnItemToAppearWaitsWhileACrateStandsOnItsSpot)
{
    constexpr std::uint32_t disappearedFlags = 0x40100;
    constexpr int waitForPlace = 2 << 14;
    ItemHandle egg, blocker;
    int phase = 0, phaseFrame = 0;
    bool waits = false, hiddenWhileTaken = false, appeared = false;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = shownAvatar();
        if (!avatar)
            return frame < 3000;
        switch (phase) {
        case 0:
            egg = createItemOfType(crateType, ground(5675, 9875, hover), Item::flagSolid);
            phase = 1;
            phaseFrame = frame;
            return egg.get() != nullptr;
        case 1:
            if (!shown(egg))
                return frame < phaseFrame + 100;
            disappearStep(9, 0, egg.get(), 0);
            blocker = createItemOfType(crateType, egg.get()->getWorldPosition(), Item::flagSolid);
            phase = 2;
            phaseFrame = frame;
            return blocker.get() != nullptr;
        case 2:
            if (!shown(blocker))
                return frame < phaseFrame + 100;
            appearStep(10, waitForPlace, egg.get());
            waits = findItemProcess(egg.get(), WaitToCreate::type) != nullptr;
            phase = 3;
            phaseFrame = frame;
            return waits;
        case 3:
            // Three checks of the waiting process.
            if (frame < phaseFrame + 3 * WaitToCreate::checkFrames)
                return true;
            hiddenWhileTaken = (egg.get()->flags() & disappearedFlags) == disappearedFlags;
            blocker.destroy();
            phase = 4;
            phaseFrame = frame;
            return true;
        case 4:
            appeared = !(egg.get()->flags() & disappearedFlags);
            return !appeared && frame < phaseFrame + 200;
        default:
            return false;
        }
    }, 4000);
    EXPECT_TRUE(waits) << "the item appeared at once where a crate stands";
    EXPECT_TRUE(hiddenWhileTaken) << "the item appeared while a crate stands on its spot";
    EXPECT_TRUE(appeared) << "the item did not appear once its spot was free";
}

// Items that are not solid need no room: one concealed where a crate then stands appears there at
// once, and one already waiting for room there appears at the waiting process's next check.
TEST_F(UsecodeMotionGame, AnItemThatIsNotSolidAppearsWhereACrateStands)
{
    constexpr std::uint32_t disappearedFlags = 0x40100;
    constexpr int waitForPlace = 2 << 14;
    ItemHandle atOnce, waiting, blocker;
    int phase = 0, phaseFrame = 0;
    bool appearedAtOnce = false, startedWaiting = false, appearedAfterWaiting = false;
    const auto appeared = [](const ItemHandle& item) {
        return item.get() && !(item.get()->flags() & disappearedFlags);
    };
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = shownAvatar();
        if (!avatar)
            return frame < 3000;
        switch (phase) {
        case 0:
            atOnce = createItemOfType(crateType, ground(5675, 9875, hover), 0);
            waiting = createItemOfType(crateType, ground(5675, 9875, hover), 0);
            phase = 1;
            phaseFrame = frame;
            return atOnce.get() && waiting.get();
        case 1:
            if (!shown(atOnce) || !shown(waiting))
                return frame < phaseFrame + 100;
            disappearStep(9, 0, atOnce.get(), 0);
            disappearStep(9, 0, waiting.get(), 0);
            blocker = createItemOfType(crateType, atOnce.get()->getWorldPosition(), Item::flagSolid);
            phase = 2;
            phaseFrame = frame;
            return blocker.get() != nullptr;
        case 2:
            if (!shown(blocker))
                return frame < phaseFrame + 100;
            appearStep(10, waitForPlace, atOnce.get());
            appearedAtOnce = appeared(atOnce) && !findItemProcess(atOnce.get(), WaitToCreate::type);
            new WaitToCreate(waiting.get(), 10, waiting.get()->getWorldPosition(), waitForPlace);
            startedWaiting = true;
            phase = 3;
            phaseFrame = frame;
            return true;
        case 3:
            appearedAfterWaiting = appeared(waiting);
            return !appearedAfterWaiting && frame <= phaseFrame + WaitToCreate::checkFrames;
        default:
            return false;
        }
    }, 4000);
    ASSERT_TRUE(startedWaiting);
    EXPECT_TRUE(appearedAtOnce) << "the item waited for room it does not need";
    EXPECT_TRUE(appearedAfterWaiting) << "the waiting item did not appear at the first check";
}

// A cannon's ball lies among 2200 markers: the cannon still finds it and fires it.
TEST_F(UsecodeMotionGame, ACannonFindsItsBallAmongACrowdOfOtherItems)
{
    constexpr int cannonType = 612;
    constexpr int ballType = 4213;
    constexpr std::uint32_t flying = 0x4000;
    constexpr int crowd = 1100;
    ItemHandle gun, ball;
    int phase = 0, phaseFrame = 0;
    bool fired = false;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = shownAvatar();
        if (!avatar)
            return frame < 3000;
        switch (phase) {
        case 0: {
            const WorldPoint at = ground(5675, 9875);
            gun = createItemOfType(cannonType, WorldPoint(at.x - 150, at.y, at.z), Item::flagSolid);
            // As many markers are filed before the ball as after it, more than a thousand each.
            for (int n = 0; n < 2 * crowd; ++n) {
                if (n == crowd)
                    ball = createItemOfType(ballType, ground(at.x + 150, at.y, hover), Item::flagSolid);
                const int y = n < crowd ? at.y - 250 : at.y + 100;
                createItemOfType(eggType, WorldPoint(at.x - 100 + n % 40 * 5, y + n % crowd / 40 * 5, at.z), 0);
            }
            phase = 1;
            phaseFrame = frame;
            return gun.get() && ball.get();
        }
        case 1:
            if (!shown(gun) || !shown(ball))
                return frame < phaseFrame + 100;
            sendUsecodeEvent(gun.get(), usecodeEvent::Use, avatar, 0, 0);
            fired = ball.get() && (ball.get()->flags() & flying);
            return false;
        default:
            return false;
        }
    }, 4000);
    EXPECT_TRUE(fired) << "the cannon found no ball";
}

// 300 untagged markers crowd the square around two tagged ones, one filed before them and one
// after: the searches by tag find both.
TEST_F(UsecodeMotionGame, TagSearchesSeePastACrowdOfOtherItems)
{
    GameUsecodeWorld& world = GameUsecodeWorld::instance();
    Item* first = nullptr;
    Item* last = nullptr;
    Item* foundFirst = nullptr;
    Item* foundLast = nullptr;
    std::size_t collected = 0;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = shownAvatar();
        if (!avatar)
            return frame < 3000;
        const WorldPoint a = avatar->getWorldPosition();
        const WorldPoint centre(a.x + 200, a.y - 200, a.z);
        first = createItemOfType(eggType, WorldPoint(centre.x + 30, centre.y, centre.z), 0).get();
        if (!first)
            return false;
        first->setTag(4711);
        for (int n = 0; n < 300; ++n)
            createItemOfType(eggType, WorldPoint(centre.x + n % 20 * 4, centre.y + n / 20 * 4, centre.z), 0);
        last = createItemOfType(eggType, WorldPoint(centre.x - 30, centre.y, centre.z), 0).get();
        if (!last)
            return false;
        last->setTag(4712);
        foundFirst = world.findItemOfTypeWithTag(world.currentMap(), 4711, eggType, centre, 1280);
        foundLast = world.findItemOfTypeWithTag(world.currentMap(), 4712, eggType, centre, 1280);
        std::vector<Item*> tagged;
        world.collectWithTag(Vector3::fromPosition(centre), 128.0f, 4711, tagged, 100);
        collected = tagged.size();
        return false;
    }, 4000);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(foundFirst, first);
    EXPECT_EQ(foundLast, last);
    EXPECT_EQ(collected, 1u);
}

// Trigger condition 75 counts what the avatar carries.
TEST_F(UsecodeMotionGame, TheAvatarsInventoryIsSearchedDepthFirst)
{
    GameUsecodeWorld& world = GameUsecodeWorld::instance();
    Item* carried = nullptr;
    Item* found = nullptr;
    Item* foundByTag = nullptr;
    Item* missing = reinterpret_cast<Item*>(1);
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = shownAvatar();
        if (!avatar)
            return frame < 3000;
        ItemHandle jug = createItemOfType(2060, avatar->getWorldPosition(), 0);
        if (!jug.get() || !gameApp->currentMap->itemStore()->addToContainer(avatar, jug.get(), nullptr, true))
            return false;
        carried = jug.get();
        carried->setTag(77);
        found = world.findInAvatarInventory(2060, 0);
        const Type* type = Type::get(2060);
        foundByTag = world.findInAvatarInventory(type ? type->baseType : 2060, 77);
        missing = world.findInAvatarInventory(eggType, 0);
        return false;
    }, 4000);
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(found, carried);
    EXPECT_EQ(foundByTag, carried);
    EXPECT_EQ(missing, nullptr);
}

} // namespace
