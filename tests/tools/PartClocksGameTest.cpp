// The parts of the game that keep time of their own (the creatures, the torches, the camera's
// effects, the weather's gusts, what the scene animates, the heads-up display, the camera and the
// item drops) follow a scripted run's paced time: with frames of a second, each
// of their clocks moves on a second a frame, as the frame step does, however quickly the machine
// draws the frames.

#include "creatures/BeastSupport.h"
#include "creatures/RoamingCombatant.h"
#include "creatures/monsters/MonsterCombatant.h"
#include "effects/weather/WeatherWorld.h"
#include "motion/cameras/CameraEffectHooks.h"
#include "scene/CameraController.h"
#include "scene/CameraWorld.h"
#include "scene/DrawClock.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "shell/ScriptTargets.h"
#include "shell/ScriptedInput.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "ui/HudHost.h"
#include "usecode/Torch.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

using PartClocksGame = SampleGame;

// The clocks of the parts, by name.
constexpr std::array<const char*, 10> partClockNames = {
    "roaming creatures", "monsters", "beasts", "torches", "camera effects", "weather",
    "scene's animations", "heads-up display", "camera", "item drops"};

std::array<std::uint32_t, 10> readPartClocks()
{
    return {RoamingCombatant::now(),
            MonsterCombatant::now(),
            beast::now(),
            Torch::now(),
            CameraEffectHooks::get().tick(),
            WeatherWorld::get().tickCount(),
            DrawClock::now(),
            HudHost::current().now(),
            gameApp->camera->world()->now(),
            gameViewGump()->world().tickCount()};
}

} // namespace

TEST_F(PartClocksGame, EveryPartsClockFollowsTheFramesOfAScriptedRun)
{
    testsupport::LongFrames frames("1000");
    useScript("0 seen no such line\n");
    std::array<std::uint32_t, 10> first{}, last{};
    std::uint32_t pacedFirst = 0, pacedLast = 0;
    int inWorld = 0;
    testsupport::runGameFrames(
        [&](int) {
            if (!ScriptTargets::playerInWorld())
                return true;
            ++inWorld;
            if (inWorld == 5) {
                first = readPartClocks();
                pacedFirst = ScriptedInput::pacedTime();
            }
            if (inWorld < 10)
                return true;
            last = readPartClocks();
            pacedLast = ScriptedInput::pacedTime();
            return false;
        },
        2000);
    ASSERT_EQ(inWorld, 10) << "the player character never stood in the world";
    ASSERT_EQ(pacedLast - pacedFirst, 5000u);
    for (std::size_t i = 0; i < partClockNames.size(); ++i)
        EXPECT_EQ(last[i] - first[i], 5000u) << "the clock of the " << partClockNames[i];
}
