#pragma once
// Runs the whole game in this process until the script says to quit: the script runs once per
// frame, at the camera step, with the frame's number and answers false to quit; after frameLimit
// frames the game quits anyway. A round trip of the save-and-load seam (Q7_SAVE_EVERY) that failed
// or differed fails the test (a difference as Q7_SAVE_DIFFERS chooses), unless roundTripsChecked is
// false.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/GameState.h"
#include "shell/FrameUpdate.h"
#include "shell/GameApp.h"
#include "shell/GameMain.h"
#include "shell/SaveRoundTrip.h"
#include "tests/support/RoundTripDifferences.h"

namespace testsupport {

inline void runGameFrames(std::function<bool(int frame)> script, int frameLimit, bool roundTripsChecked = true)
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
    if (roundTripsChecked)
        for (const std::string& line : SaveRoundTrip::faults()) {
            if (line.find(" differs: ") != std::string::npos && !roundTripDifferencesFail())
                showRoundTripDifference(line);
            else
                ADD_FAILURE() << "a save and load of the running game: " << line;
        }
}

} // namespace testsupport
