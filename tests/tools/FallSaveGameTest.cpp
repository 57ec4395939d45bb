// A fall in the game on the sample world across the game's own slot save and load: the player
// character saved in the air falls on after the load and lands hurt, as it would have without the
// save.

#include "motion/movement/QOMovementCon.h"
#include "npc/NPCRecord.h"
#include "platform/win/Profile.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/SaveGameManager.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The player character's movement controller, or null while it has none.
const QOMovementCon* avatarController()
{
    Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
    return Item::isLive(avatar) ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
}

class FallSaveGame : public SampleGame {};

TEST_F(FallSaveGame, ACharacterSavedInTheAirFallsOnAfterTheLoadAndTheLandingHurts)
{
    // The pond's character file, moved to 1000 units above the island's ground beside the ledge.
    std::string start = testsupport::readWholeFile(game_.file("sample-pond.ini"));
    start = win::setProfileValue(start, "Init", "X", "3700");
    start = win::setProfileValue(start, "Init", "Y", "4300");
    start = win::setProfileValue(start, "Init", "Z", "3600");
    testsupport::writeWholeFile(game_.file("sample-drop.ini"), start);
    std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", "sample-drop.ini");

    enum Phase { Falling, Loaded, Landed };
    Phase phase = Falling;
    bool saved = false, loaded = false;
    int hitPointsAtSave = -1, hitPointsLanded = -1;
    testsupport::runGameFrames(
        [&](int) {
            const QOMovementCon* controller = avatarController();
            switch (phase) {
            case Falling:
                // Saved once the fall is under way, far above the ground it lands on.
                if (!controller || controller->getTravelType() != QOMovementCon::FALL ||
                    controller->getMeshPositionRef().z - controller->getPositionRef().z < 500.0f)
                    return true;
                hitPointsAtSave = npcTable[0].hitPoints;
                saved = SaveGameManager::save(1, nullptr, "Falling");
                loaded = saved && SaveGameManager::load(1);
                phase = Loaded;
                return loaded;
            case Loaded:
                // Falling on until it lands.
                if (controller && controller->getTravelType() == QOMovementCon::FALL)
                    return true;
                phase = Landed;
                hitPointsLanded = npcTable[0].hitPoints;
                return false;
            case Landed:
                return false;
            }
            return false;
        },
        20000);
    EXPECT_TRUE(saved);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(phase, Landed);
    EXPECT_LT(hitPointsLanded, hitPointsAtSave);
}

} // namespace
