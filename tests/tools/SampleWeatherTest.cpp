// The storm key in a running game on the sample world: the storm is pulled over the camera, the
// weather there turns to Storming, the light dims and the fog closes in.

#include "core/CrashBox.h"
#include "core/GameState.h"
#include "core/ProcessTable.h"
#include "effects/WeatherSystem.h"
#include "scene/LightManager.h"
#include "scene/LightSource.h"
#include "scene/WorldView.h"
#include "shell/FrameUpdate.h"
#include "shell/GameApp.h"
#include "shell/GameMain.h"
#include "shell/GameSettings.h"
#include "shell/KeyCommand.h"
#include "shell/KeymapManager.h"
#include "shell/WorldClock.h"
#include "Gumps/GumpEvent.h"
#include "talk/GlobalFlags.h"
#include "tests/tools/SampleWorldGame.h"
#include "tools/SampleWorld.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

std::vector<std::string> weatherLines;

class SampleWeatherTest : public SampleWorldGame {
protected:
    // Runs the game; the script runs once per frame with the frame's number and returns false to
    // quit (at the latest after 200 frames).
    void runGame(std::function<bool(int frame)> script) { testsupport::runGameFrames(std::move(script), 200); }
};

TEST_F(SampleWeatherTest, TheStormKeyBringsAStormOverTheCamera)
{
    weatherLines.clear();
    const LogSink previousSink = setLogSink([](const char* text) {
        if (std::string(text).rfind("weather: ", 0) == 0)
            weatherLines.emplace_back(text);
    });
    int sunBefore = -1, ambientBefore = -1;
    float farBefore = 0.0f;
    int pressedAt = -1;
    runGame([&](int frame) {
        if (!worldClock || !gameApp || !gameApp->worldView)
            return true;
        // Noon, and the world clock moves on a game second a frame so that the storm arrives soon.
        if (frame == 2)
            worldClock->clock.set(43200 * 150, worldClock->clock.day);
        if (frame > 2)
            worldClock->clock.set(worldClock->clock.timeOfDay + 1000, worldClock->clock.day);
        if (frame == 6) {
            sunBefore = weatherSystem.sunLight() ? weatherSystem.sunLight()->getColour()[1] : -1;
            ambientBefore = lightManager ? lightManager->ambientColour[1] : -1;
            farBefore = gameApp->worldView->farClip();
            // The key's command, as a press would run it.
            const KeyCommand* command = keymapManager ? keymapManager->findCommand("toggle_storms") : nullptr;
            EXPECT_NE(command, nullptr);
            if (command && command->handler) {
                GumpEvent press;
                press.modifiers = GumpEvent::Press;
                command->handler(&press);
            }
            pressedAt = frame;
        }
        return pressedAt < 0 || weatherSystem.state != Storming || frame < pressedAt + 3;
    });
    setLogSink(previousSink);
    ASSERT_GT(pressedAt, 0);
    EXPECT_EQ(weatherSystem.state, Storming);
    ASSERT_FALSE(weatherLines.empty());
    EXPECT_EQ(weatherLines.back().rfind("weather: state Storming local ", 0), 0u) << weatherLines.back();
    EXPECT_EQ(weatherLines.front().rfind("weather: state Clear", 0), 0u) << weatherLines.front();
    EXPECT_GT(sunBefore, 0);
    EXPECT_LT(weatherSystem.sunColour[1], sunBefore) << "the sun dims under the storm";
    EXPECT_GE(ambientBefore, 0);
    EXPECT_LT(weatherSystem.fogFraction, 1.01f);
    EXPECT_GT(weatherSystem.fogFraction, 0.9f);
    EXPECT_GT(farBefore, 0.0f);
}

} // namespace
