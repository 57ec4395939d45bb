// What the rain learns of the player character's body in the game on the sample world: a drop's
// sweep moves the character's own collision body, which passes through the character itself, and
// the weather latch keeps the rain from looking at the body at all.

#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "shell/GameWeatherWorld.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "usecode/TriggerEffects.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <gtest/gtest.h>

namespace {

class WeatherBodyGame : public SampleGame {};

TEST_F(WeatherBodyGame, ADropSweepsTheBodyDownToTheGroundAndTheLatchHidesTheBody)
{
    bool ran = false, bodyWithoutLatch = false, bodyWithLatch = true;
    float free = 1.0f;
    Vector3 at, stop;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        QOMovementCon* controller = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
        if (!controller || !controller->isIdle())
            return frame < 600;
        GameWeatherWorld& world = GameWeatherWorld::instance();
        at = Vector3::fromPosition(avatar->getWorldPosition());
        // A drop falls from high above the character's head to below its feet.
        free = world.sweepAvatarBody(at + Vector3(0.0f, 0.0f, 1400.0f), at - Vector3(0.0f, 0.0f, 200.0f), stop);
        bodyWithoutLatch = world.avatarHasBody();
        weatherLatch = true;
        bodyWithLatch = world.avatarHasBody();
        weatherLatch = false;
        ran = true;
        return false;
    }, 1500);
    ASSERT_TRUE(ran) << "the player character never stood still";
    EXPECT_LT(free, 1.0f) << "the drop did not meet the ground";
    EXPECT_LT(stop.z, at.z + 20.0f) << "the drop stopped above the feet, at " << stop.z << " (feet at " << at.z << ")";
    EXPECT_GT(stop.z, at.z - 20.0f) << "the drop fell through the ground, to " << stop.z;
    EXPECT_TRUE(bodyWithoutLatch);
    EXPECT_FALSE(bodyWithLatch) << "the weather latch did not hide the body from the rain";
}

} // namespace
