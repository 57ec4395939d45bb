// The frame update's steps, watched through fakes: their order, and which run when a movie plays,
// without a game object, and while sound is off or held by a trigger script.

#include "shell/FrameUpdate.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameState.h"

namespace {

// Names of the steps in the order they ran. The fakes capture nothing, so they reach this list and
// the three flags below at namespace scope.
std::vector<std::string> ran;
bool moviePlaying = false;
bool hasGameObject = true;
bool soundHeld = false;

// Builds a full set of fakes. The first three answer from the flags and leave no trace in ran;
// each of the others appends its own name. A new step needs a fake here and its name at the right
// place in the expected list, or the test will not watch it.
FrameSteps recordingSteps()
{
    FrameSteps fake{};
    fake.moviePlaying = [] { return moviePlaying; };
    fake.hasGameObject = [] { return hasGameObject; };
    fake.soundHeldByTrigger = [] { return soundHeld; };
    fake.serviceLoaderA = [] { ran.push_back("loader A"); };
    fake.serviceLoaderB = [] { ran.push_back("loader B"); };
    fake.resetBuildCount = [] { ran.push_back("build count"); };
    fake.highways = [] { ran.push_back("highways"); };
    fake.activities = [] { ran.push_back("activities"); };
    fake.itemGumps = [] { ran.push_back("item gumps"); };
    fake.combat = [] { ran.push_back("combat"); };
    fake.avatarControl = [] { ran.push_back("avatar control"); };
    fake.sound = [] { ran.push_back("sound"); };
    fake.soundEffects = [] { ran.push_back("sound effects"); };
    fake.frameMetrics = [] { ran.push_back("frame metrics"); };
    fake.movingSupports = [] { ran.push_back("moving supports"); };
    fake.hints = [] { ran.push_back("hints"); };
    fake.settleItems = [] { ran.push_back("settle items"); };
    fake.saveRequests = [] { ran.push_back("save requests"); };
    fake.camera = [] { ran.push_back("camera"); };
    fake.weather = [] { ran.push_back("weather"); };
    fake.lights = [] { ran.push_back("lights"); };
    fake.render = [] { ran.push_back("render"); };
    fake.scriptedCamera = [] { ran.push_back("scripted camera"); };
    fake.speedWarnings = [] { ran.push_back("speed warnings"); };
    return fake;
}

TEST(FrameUpdate, StepsRunInTheirOrderAndOnlyWhenTheyMay)
{
    const std::vector<std::string> all = {"loader A",       "loader B",        "build count",     "highways",
                                          "activities",     "item gumps",      "combat",          "avatar control",
                                          "sound",          "sound effects",   "frame metrics",   "moving supports",
                                          "hints",          "settle items",    "save requests",   "camera",
                                          "weather",        "lights",          "render",          "scripted camera",
                                          "speed warnings"};
    // Switching sound off and holding it have the same effect: the two sound steps drop out, and
    // the other 19 of the 21 keep their order.
    std::vector<std::string> silent = all;
    std::erase(silent, "sound");
    std::erase(silent, "sound effects");
    const struct {
        const char* what;
        bool movie, game, soundOn, held;
        std::vector<std::string> expected;
    } cases[] = {
        {"playing", false, true, true, false, all},
        {"a movie plays", true, true, true, false, {}},
        {"no game object", false, false, true, false, {}},
        {"sound switched off", false, true, false, false, silent},
        {"sound held by a trigger script", false, true, true, true, silent},
    };
    // The steps and the sound switch are global, so the former values are kept and put back at the
    // end; otherwise later tests in this process would run the fakes.
    const FrameSteps previous = setFrameSteps(recordingSteps());
    const bool previousSwitch = soundSwitch;
    for (const auto& c : cases) {
        // The list grows across calls, so it is emptied for each case, and all four conditions are
        // set anew so that nothing carries over from the case before.
        ran.clear();
        moviePlaying = c.movie;
        hasGameObject = c.game;
        soundSwitch = c.soundOn;
        soundHeld = c.held;
        updateGame();
        // Comparing whole lists catches a missing, extra, repeated or misplaced step alike; for a
        // movie or a missing game object even the loaders must not run. A failed EXPECT goes on,
        // so the restoring below still happens.
        EXPECT_EQ(ran, c.expected) << c.what;
    }
    soundSwitch = previousSwitch;
    setFrameSteps(previous);
}

} // namespace
