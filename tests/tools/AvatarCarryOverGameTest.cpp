// The player character's controllers across a map change, in the game on the sample world: the
// new map's animation controller takes the state the old one had (through runtime/avatar.bin,
// which is gone afterwards), and the carried controllers go on working there: the player
// character walks.

#include "core/ProcessTable.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "shell/GameApp.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "tools/SampleWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace avatarcarryover {

class AvatarCarryOverGame : public SampleGame {};

constexpr int markerType = 1134;
constexpr int shoreArrivalTag = 7001;
constexpr std::int32_t excludedBone = 27;

// Runs as a small state machine inside the frame callback: stage 0 marks the animation controller
// and asks for map 1, stage 1 waits for that map and reads the mark back, stage 2 walks. Results
// go into locals that are checked after the run, when the callback is done.
TEST_F(AvatarCarryOverGame, TheAnimationStateCrossesAMapChangeAndThePlayerCharacterWalksOn)
{
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    // Stays at the zero vector when no marker matches, which the assertion below takes as not
    // found.
    Vector3 shoreArrival;
    for (const SampleWorld::Map& map : world.maps)
        for (const SampleWorld::PlacedItem& item : map.items)
            if (map.number == 1 && item.type == markerType && item.tag == shoreArrivalTag)
                shoreArrival = Vector3::fromInts(item.x, item.y, item.z);
    ASSERT_FALSE(shoreArrival == Vector3()) << "the lake shore's arrival marker";
    int stage = 0, changedAt = 0;
    // The starting values of excludedAfter and fileLeft are the failing ones, so a run that stops
    // before stage 2 cannot pass their checks.
    bool excludedBefore = false, excludedAfter = false, fileLeft = true;
    Vector3 arrived;
    float walked = 0.0f;
    testsupport::runGameFrames([&](int frame) {
        // Looked up again on each frame, since the map change may replace the item and its
        // controllers; pointers kept from an earlier frame could dangle.
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        QOMovementCon* movement = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
        QOAnimCon* animation = avatar ? avatar->getAnimController() : nullptr;
        if (!movement || !animation)
            return frame < 1200;
        switch (stage) {
        case 0: {
            if (!movement->isIdle())
                return frame < 1200;
            // The excluded bone serves as the mark to find again on the new map; reading it back
            // at once tells a mark that never took from one lost on the way.
            animation->setExcludeBones(&excludedBone, 1);
            excludedBefore = animation->isExcludedBone(excludedBone);
            gameApp->changeMap(1, nullptr, false, &shoreArrival, nullptr, false);
            ++stage;
            return true;
        }
        case 1:
            if (gameApp->currentMap->number != 1)
                return frame < 1200;
            excludedAfter = animation->isExcludedBone(excludedBone);
            // Both spellings are tried because the folder's case matters on a case-sensitive file
            // system.
            fileLeft = std::filesystem::exists(game_.file("RUNTIME/avatar.bin")) ||
                       std::filesystem::exists(game_.file("runtime/avatar.bin"));
            arrived = Vector3::fromPosition(avatar->getWorldPosition());
            changedAt = frame;
            ++stage;
            [[fallthrough]];
        case 2:
            // Only horizontal distance counts, so settling onto the ground after arrival is not
            // taken for walking.
            walked = (Vector3::fromPosition(avatar->getWorldPosition()) - arrived).lengthXY();
            if (walked >= 100.0f)
                return false;
            movement->moveForward(-1, 0);
            // The limit runs from the arrival: reaching map 1 at frame 500 gives the walk until
            // frame 1100.
            return frame < changedAt + 600;
        default:
            return false;
        }
    }, 2400);
    ASSERT_GE(stage, 1) << "the map did not change";
    EXPECT_TRUE(excludedBefore);
    EXPECT_TRUE(excludedAfter) << "the animation controller on the new map did not take the old one's state";
    EXPECT_FALSE(fileLeft) << "avatar.bin outlived the map change";
    EXPECT_GE(walked, 100.0f) << "the player character does not walk on the new map";
}

} // namespace avatarcarryover
