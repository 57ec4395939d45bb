// A timed look in the game on the sample world, started as the activities start a glance: the
// player character's head follows a nearby character's head for the look's time and is then let
// go; a look at a crate that is taken away mid-look keeps the head on the crate's last place until
// the look's time is up.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "core/WorldPoint.h"
#include "motion/animation/JointLimit.h"
#include "npc/ActivityWorld.h"
#include "npc/NPCDataManager.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "shell/GameApp.h"
#include "shell/ScriptTargets.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "usecode/HeadTurnProcess.h"
#include "usecode/HeadTurning.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

class TimedLookGame : public SampleGame {};

constexpr int timedLookCrateType = 6412;

// The first character other than the player character whose body is shown.
Item* timedLookCharacterNearby()
{
    UsecodeWorld* world = usecodeWorld();
    for (int npc = 1; npc < NPCDataManager::npcCount; ++npc)
        if (Item* body = npcData->liveItem(npc); body && world && world->isShown(body))
            return body;
    return nullptr;
}

// The world position of the shown item's "HEAD" node, brought up to date; false without one.
bool timedLookHeadOf(Item* item, Vector3& at)
{
    UsecodeWorld* world = usecodeWorld();
    Element* model = world && world->isShown(item) ? world->element(item) : nullptr;
    ElementInstance* head = model ? model->findNode(headturn::headNode(), nullptr, 0) : nullptr;
    if (!head)
        return false;
    model->updateTransforms();
    at = head->getWorldPosition();
    return true;
}

bool timedLookNear(const Vector3& a, const Vector3& b)
{
    return (a - b).length() < 0.5f;
}

TEST_F(TimedLookGame, TheHeadFollowsForTheLooksTimeThenGoesBackAndStaysOnAVanishedTargetsLastPlace)
{
    constexpr std::uint32_t followMs = 1500, vanishLookMs = 2500, vanishAfterMs = 600;
    enum { Start, Following, Placing, Watching, Done } phase = Start;
    Item* avatar = nullptr;
    ItemHandle target;
    Vector3 lastAim;
    std::uint32_t lookedMs = 0;
    std::uint32_t followEndedAt = 0, vanishEndedAt = 0;
    int steadyFrames = 0, followFrames = 0, framesOffTheHead = 0, framesOffTheLastPlace = 0, framesAfterTheCrate = 0;
    bool releasedAtTheEnd = false, vanishReleased = false, crateGone = false;
    const auto looking = [&] { return findItemProcess(avatar, HeadTurnProcess::type) != nullptr; };
    const auto releasedOrGone = [&] {
        const JointLimit* limit = headturn::limiter(avatar);
        return !limit || limit->released != 0;
    };
    testsupport::runGameFrames(
        [&](int frame) {
            avatar = gameApp ? gameApp->getAvatar() : nullptr;
            UsecodeWorld* world = usecodeWorld();
            if (!ScriptTargets::playerInWorld() || !npcData || !avatar || !world)
                return frame < 2000;
            const ActivityWorld& activities = ActivityWorld::get();
            switch (phase) {
            case Start: {
                // The first frames after the world appears may step by seconds: the looks start
                // once the game runs in steady frames.
                steadyFrames = world->frameStep() <= 400 ? steadyFrames + 1 : 0;
                if (steadyFrames < 5)
                    return frame < 2000;
                Item* other = timedLookCharacterNearby();
                Vector3 head;
                if (!other || !timedLookHeadOf(other, head))
                    return frame < 2000;
                activities.lookAtItem(avatar, other, static_cast<int>(followMs));
                if (!looking())
                    return false;
                target = ItemHandle(other);
                lookedMs = 0;
                phase = Following;
                return true;
            }
            case Following: {
                lookedMs += world->frameStep();
                if (!looking()) {
                    followEndedAt = lookedMs;
                    releasedAtTheEnd = releasedOrGone();
                    phase = Placing;
                    return true;
                }
                ++followFrames;
                Vector3 head;
                const JointLimit* limit = headturn::limiter(avatar);
                if (!limit || !timedLookHeadOf(target.get(), head) || !timedLookNear(limit->target, head))
                    ++framesOffTheHead;
                return true;
            }
            case Placing: {
                const Vector3 at = Vector3::fromPosition(avatar->getWorldPosition());
                Item* placed = world->createItem(timedLookCrateType, WorldPoint(Vector3(at.x + 150.0f, at.y, at.z)),
                                                 Quaternion::identity, 0);
                if (!placed || !world->isShown(placed))
                    return false;
                target = ItemHandle(placed);
                activities.lookAtItem(avatar, placed, static_cast<int>(vanishLookMs));
                if (!looking())
                    return false;
                lookedMs = 0;
                phase = Watching;
                return true;
            }
            case Watching: {
                lookedMs += world->frameStep();
                if (!looking()) {
                    vanishEndedAt = lookedMs;
                    vanishReleased = releasedOrGone();
                    phase = Done;
                    return false;
                }
                const JointLimit* limit = headturn::limiter(avatar);
                if (!limit)
                    return false;
                if (Item* item = target.get(); item && lookedMs >= vanishAfterMs) {
                    lastAim = limit->target;
                    world->destroyItem(item);
                    crateGone = target.get() == nullptr;
                } else if (crateGone) {
                    ++framesAfterTheCrate;
                    if (!timedLookNear(limit->target, lastAim))
                        ++framesOffTheLastPlace;
                }
                return true;
            }
            default:
                return false;
            }
        },
        4000);
    ASSERT_EQ(phase, Done) << "the looks did not both run to their ends";
    // The head followed the other character's head, frame after frame, until the look's time.
    EXPECT_GE(followFrames, 5);
    EXPECT_EQ(framesOffTheHead, 0) << "of " << followFrames << " frames";
    EXPECT_GE(followEndedAt, followMs);
    EXPECT_LT(followEndedAt, followMs + 1000);
    EXPECT_TRUE(releasedAtTheEnd) << "the head was not let go when the look's time was up";
    // The taken crate left the head on its last place for the rest of the look.
    EXPECT_TRUE(crateGone);
    EXPECT_GT(framesAfterTheCrate, 0);
    EXPECT_EQ(framesOffTheLastPlace, 0) << "of " << framesAfterTheCrate << " frames";
    EXPECT_GE(vanishEndedAt, vanishLookMs);
    EXPECT_LT(vanishEndedAt, vanishLookMs + 1000);
    EXPECT_TRUE(vanishReleased);
}

} // namespace
