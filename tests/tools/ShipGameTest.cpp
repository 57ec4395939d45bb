// The ship on the deep pond (NPC 185, map 9): coming into the fast area it gets the ship's
// controller, which floats it on the water, the lighting finds the pond's surface under it, and
// the script's `use 185` finds its body; in q7 the player character starting beside it boards it,
// takes the helm (the camera limits become 50 and 0) and sails it with "w". Trigger
// effects 15 and 16 take the nearest helm of the bed family (the island's bed) and leave it.

#include "creatures/ShipMovementController.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/AvatarControl.h"
#include "npc/NPCDataManager.h"
#include "platform/win/Profile.h"
#include "scene/LightManager.h"
#include "shell/GameSettings.h"
#include "shell/ScriptTargets.h"
#include "tests/support/GameRunner.h"
#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"
#include "usecode/TriggerEffects.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>

namespace {

constexpr int Ship = 185;
constexpr float PondSurface = 2000.0f;

// Writes the pond's character file with the player character moved to (x, y, z) as `file`.
void writePondStart(const testsupport::TempDir& game, const char* x, const char* y, const char* z, const char* file)
{
    std::string start = testsupport::readWholeFile(game.file("sample-pond.ini"));
    start = win::setProfileValue(start, "Init", "X", x);
    start = win::setProfileValue(start, "Init", "Y", y);
    start = win::setProfileValue(start, "Init", "Z", z);
    testsupport::writeWholeFile(game.file(file), start);
}

class ShipGame : public SampleGame {
protected:
    // The game starts from the pond's character file with the player character moved to (x, y, z).
    void startAt(const char* x, const char* y, const char* z, const char* file)
    {
        writePondStart(game_, x, y, z, file);
        std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", file);
    }
    void TearDown() override
    {
        std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", "0");
        SampleGame::TearDown();
    }
};

} // namespace

TEST_F(ShipGame, TheShipFloatsUnderItsOwnControllerAndUseFindsIt)
{
    // In the water just south of the ship.
    startAt("1500", "6850", "2100", "ship.ini");
    bool controllerIsShips = false, found = false, lit = false;
    float water = 0.0f, lightingWater = 0.0f;
    Item* body = nullptr;
    testsupport::runGameFrames(
        [&](int) {
            if (!ScriptTargets::playerInWorld() || !npcData)
                return true;
            body = npcData->liveItem(Ship);
            auto* controller = dynamic_cast<ShipMovementController*>(
                body ? QOMovementCon::controllerOf(ItemHandle(body)) : nullptr);
            if (!controller)
                return true;
            controllerIsShips = true;
            GroundRecord ground;
            controller->probeGround(ground, Vector3::fromPosition(body->getWorldPosition()));
            water = ground.water;
            const LightItemHooks hooks = lightManager->itemHooks();
            lit = hooks.waterLevelAt && hooks.waterLevelAt(Vector3::fromPosition(body->getWorldPosition()), lightingWater);
            found = ScriptTargets::nearestShown(Ship) == body;
            return false;
        },
        3000);
    ASSERT_TRUE(controllerIsShips) << "NPC 185 came into the fast area without the ship's controller";
    EXPECT_NEAR(water, PondSurface, 32.0f) << "the ground probe does not give the pond's surface";
    ASSERT_TRUE(lit) << "the lighting finds no water on the pond";
    // The surface with its waves: the pond's height give or take its wave amplitude.
    EXPECT_NEAR(lightingWater, PondSurface, 8.0f) << "the lighting's water level is not the pond's surface";
    EXPECT_TRUE(found) << "use 185 would not find the ship";
}

TEST(ShipSailing, UsedTwiceTheShipTakesThePlayerAboardAndWSailsIt)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    // In the water just south of the ship.
    writePondStart(game, "1500", "6850", "2100", "ship.ini");
    const std::string options = win::setProfileValue("", "Game", "Start", "ship.ini");
    // The first use puts the player character on the seat, the second (once it rides) takes the helm;
    // keys wait until the boarding camera gives the view back.
    const std::string script = "0 use 185\n"
                               "0 wait vehicle: 185 carries NPC 0\n"
                               "0 use 185\n"
                               "0 wait vehicle: 185 steered by NPC 0\n"
                               "0 wait camera: saved view released\n"
                               "0 WM_KEYDOWN 0x57 0x00110001\n"
                               "0 wait vehicle: 185 moved to\n"
                               "0 WM_KEYUP 0x57 0xC0110001\n"
                               "0 quit\n";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, options.c_str(), script, log), 0) << log;
    EXPECT_NE(log.find("vehicle: 185 seats NPC 0\n"), std::string::npos) << log;
    const std::size_t steered = log.find("vehicle: 185 steered by NPC 0\n");
    EXPECT_NE(log.find("camera: limits 50 0\n", steered), std::string::npos) << "taking the helm set no camera limits\n"
                                                                             << log;
    // One travel step carries the ship 200 units from where it floated.
    std::smatch moved;
    ASSERT_TRUE(std::regex_search(log, moved, std::regex("vehicle: 185 moved to (-?\\d+) (-?\\d+)\\n"))) << log;
    EXPECT_NEAR(std::hypot(std::stof(moved[1]) - 1500.0f, std::stof(moved[2]) - 7000.0f), 200.0f, 20.0f) << log;
}

TEST_F(ShipGame, TriggerEffectsFifteenAndSixteenTakeTheNearestHelmAndLeaveIt)
{
    // On the island, 196 units south of its bed (type 546).
    startAt("4096", "3900", "2600", "island.ini");
    enum { Start, AtHelm, Leaving, Done } phase = Start;
    int helmType = 0, stateAtHelm = -1, stateLeaving = -1, phaseFrame = 0;
    testsupport::runGameFrames(
        [&](int frame) {
            if (!ScriptTargets::playerInWorld() || !avatarControl)
                return true;
            switch (phase) {
            case Start:
                // Once the bed is in the fast area and the avatar has come to rest by it.
                if (!ScriptTargets::nearestShown(546) || !avatarControl->controller() ||
                    !avatarControl->controller()->isIdle())
                    return frame < 600;
                runTriggerEffect(15, nullptr);
                stateAtHelm = avatarControl->bedState;
                if (stateAtHelm != AvatarControl::Seated)
                    return frame < 600;
                if (const Item* helm = avatarControl->interactionItem.get())
                    helmType = helm->type();
                runTriggerEffect(16, nullptr);
                stateLeaving = avatarControl->bedState;
                phase = Leaving;
                phaseFrame = frame;
                return true;
            case Leaving:
                // The getting-up animation takes 1.5 s of game time.
                if (avatarControl->bedState != AvatarControl::NoSeat)
                    return frame < phaseFrame + 600;
                phase = Done;
                return false;
            default:
                return false;
            }
        },
        3000);
    ASSERT_NE(phase, Start) << "the island's bed never came into the fast area";
    EXPECT_EQ(stateAtHelm, AvatarControl::Seated) << "effect 15 did not put the avatar at the helm";
    EXPECT_EQ(helmType, 546);
    EXPECT_EQ(stateLeaving, AvatarControl::GettingUp) << "effect 16 did not start the avatar leaving the helm";
    EXPECT_EQ(phase, Done) << "the avatar never left the helm";
}

TEST_F(ShipGame, TriggerEffectFifteenLooksForTheHelmWithin256Units)
{
    // On the island, 300 units west of its bed: beyond the helm's reach.
    startAt("3796", "4096", "2600", "island-far.ini");
    bool tried = false;
    int stateAfter = -1;
    float distance = 0.0f;
    testsupport::runGameFrames(
        [&](int frame) {
            if (!ScriptTargets::playerInWorld() || !avatarControl)
                return true;
            const Item* bed = ScriptTargets::nearestShown(546);
            if (!bed || !avatarControl->controller() || !avatarControl->controller()->isIdle())
                return frame < 600;
            const Item* body = avatarControl->controlledItem.get();
            if (!body)
                return frame < 600;
            const WorldPoint a = body->getWorldPosition(), b = bed->getWorldPosition();
            distance = std::hypot(static_cast<float>(a.x - b.x), static_cast<float>(a.y - b.y));
            runTriggerEffect(15, nullptr);
            stateAfter = avatarControl->bedState;
            tried = true;
            return false;
        },
        3000);
    ASSERT_TRUE(tried) << "the island's bed never came into the fast area";
    ASSERT_GT(distance, 256.0f) << "the avatar did not come to rest beyond 256 units of the bed";
    ASSERT_LT(distance, 512.0f) << "the avatar came to rest too far away to tell the two reaches apart";
    EXPECT_EQ(stateAfter, AvatarControl::NoSeat) << "effect 15 took a helm " << distance << " units away";
}
