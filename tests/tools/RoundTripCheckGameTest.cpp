// The save-and-load seam checks each round trip: a change made to the game right after a load (the
// seam's hook for tests of the checks) is found by each check it touches and logged as
// "save: round trip <n> differs: ...": a story flag in the saves, the interface switched off in the
// windows, the view turned in the picture. The trips before and after it find none of these.
#include <regex>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/CameraController.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/GameViewGump.h"
#include "shell/SaveRoundTrip.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/LogLines.h"
#include "tests/tools/SampleGame.h"
#include "ui/InterfaceBar.h"

namespace roundtripcheckgame {

constexpr int ChangedTrip = 2;
constexpr int Flag = 900;

// The game's log lines that start with the text.
std::vector<std::string> linesStarting(const std::vector<std::string>& lines, const std::string& start)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.starts_with(start))
            found.push_back(line);
    return found;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class RoundTripCheckGame : public SampleGame {};

TEST_F(RoundTripCheckGame, AChangeMadeAtTheLoadIsFoundByEachCheckItTouches)
{
    // Drawn by the rasterizer whose pictures read back.
    const int rasterizer = std::exchange(gameSettings.gameRasterizer.value, 2);
    startAtNewGamePlace(1200, "CurrentHP=60\r\nMaxHP=60\r\n[Interface]\r\nCompass=1\r\nBackpack=1\r\nToolbelt=1\r\n"
                              "HealthBar=1\r\nState=0\r\n");
    useScript("0 wait save: round trip 3 at\n"
              "0 quit\n");
    const testsupport::ScopedEnvironment every("Q7_SAVE_EVERY", "500");
    SaveRoundTrip::setAfterLoad([](int trip) {
        if (trip != ChangedTrip)
            return;
        GlobalFlags::set(Flag, 7);
        if (GameViewGump* view = gameViewGump(); view && view->interfaceBar)
            view->interfaceBar->setMode(2);
        gameApp->camera->yaw += 1.0f;
        gameApp->worldView->setYaw(gameApp->camera->yaw);
    });
    LogLines log;
    testsupport::runGameFrames([](int) { return true; }, 20000, false);
    SaveRoundTrip::setAfterLoad(nullptr);
    gameSettings.gameRasterizer.value = rasterizer;
    const std::vector<std::string> lines = log.stop();
    const std::string all = joined(linesStarting(lines, "save: round trip"));
    ASSERT_FALSE(linesStarting(lines, "save: round trip 3 at").empty()) << all;

    const std::string changed = "save: round trip " + std::to_string(ChangedTrip) + " differs: ";
    EXPECT_FALSE(linesStarting(lines, changed + "the saves: processes.dat: the story flags differs").empty()) << all;
    EXPECT_FALSE(linesStarting(lines, changed + "windows: ").empty()) << all;
    // The turned view redraws most of the screen.
    const std::vector<std::string> picture = linesStarting(lines, changed + "the picture: ");
    ASSERT_EQ(picture.size(), 1u) << joined(lines);
    std::smatch count;
    ASSERT_TRUE(std::regex_search(picture.front(), count, std::regex(R"(picture: (\d+) pixels)"))) << picture.front();
    EXPECT_GT(std::stoi(count[1]), 640 * 480 / 3) << picture.front();

    // Only the trip that changed the game finds the change: the one after saves the changed game
    // and loads it as it was.
    for (int trip : {ChangedTrip - 1, ChangedTrip + 1}) {
        const std::string other = "save: round trip " + std::to_string(trip) + " differs: ";
        EXPECT_TRUE(linesStarting(lines, other + "the saves: processes.dat: the story flags").empty()) << all;
        for (const std::string& line : linesStarting(lines, other + "the picture: "))
            EXPECT_TRUE(std::regex_search(line, std::regex(R"(picture: \d{1,5} pixels)"))) << line;
    }
}

} // namespace roundtripcheckgame
