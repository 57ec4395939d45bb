#pragma once
// Runs the whole game in this process until the script says to quit: the script runs once per
// frame, at the camera step, with the frame's number and answers false to quit; after frameLimit
// frames the game quits anyway.

#include <functional>

#include <gtest/gtest.h>

#include "core/GameState.h"
#include "shell/FrameUpdate.h"
#include "shell/GameApp.h"
#include "shell/GameMain.h"

namespace testsupport {

inline void runGameFrames(std::function<bool(int frame)> script, int frameLimit)
{
    static std::function<bool(int)> current;
    static int frame = 0;
    static int limit = 0;
    current = std::move(script);
    frame = 0;
    limit = frameLimit;
    quitRequested = false;
    FrameSteps steps = FrameSteps::game();
    steps.camera = [] {
        if (!current(++frame) || frame > limit)
            quitRequested = true;
        if (gameApp && gameApp->camera)
            FrameSteps::game().camera();
    };
    const FrameSteps previous = setFrameSteps(steps);
    EXPECT_EQ(gameMain(nullptr, nullptr, "\"/games/q7\"", 1), 0);
    setFrameSteps(previous);
}

} // namespace testsupport
