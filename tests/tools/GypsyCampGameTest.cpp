// The Rom Baro in the game on the sample world: handed the crystal ball, he takes gold for it, and
// the question to the ball runs his trigger 1, whose camera holds the view on its point beside him; his
// vision lines wait for that camera to end, and his death sets the marker and the flag of it.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "tests/tools/TalkGame.h"

namespace {

using testsupport::skipLine;

// The camera point of Laszlo's vision and its viewing distance.
constexpr float PointX = 9450.0f, PointY = 5450.0f, Distance = 420.0f;

// With the price named (flag 237) and the ball carried, the gold is taken (choose 1): the marker of
// his trigger 1 is set and, while its camera runs, a screenshot shows the eye at the camera point's
// distance from it; only then does state 20 begin with the vision, the talk's own view back (a
// second screenshot). The key, the journal and his death follow.
TEST(GypsyCampGame, LaszloSeesHisVisionAfterTheCameraOfHisTrigger)
{
    testsupport::TempDir game;
    testsupport::writeStartHere(game, 14, 9450, 4900, 2600, 1200);
    std::string script = "0 flag 237 1\n0 give 5464\n0 use 7\n" + skipLine("Have you brought me") +
                         skipLine("Yes, I have it") + skipLine("How can I reward") + "0 wait choices:\n0 choose 1\n";
    for (const char* line : {"Thank you for the business", "One last favour", "What is it?", "Let me put one",
                             "Very well. Ask.", "What will become"})
        script += skipLine(line);
    script += "0 wait flag: 508 0 -> 21\n0 screenshot\n0 wait Screenshot q7-0\n";
    // The first vision line's screenshot, taken before the line is handed on.
    const std::string lies = skipLine("Lies!");
    script += "0 seen speech: Lies!\n0 screenshot\n0 wait Screenshot q7-1\n" + lies.substr(lies.find('\n') + 1);
    for (const char* line : {"The ball never errs", "Then to save my people", "Just as Morganna",
                             "What would you do", "That is for your heart", "Is this not the city", "It is. And I",
                             "I give my life", "My belongings", "The chest in my wagon", "Here is the key",
                             "Restore virtue", "Farewell, my people", "May you live"})
        script += skipLine(line);
    script += "0 seen flag: 508 21 -> 22\n0 quit\n";
    std::string log;
    ASSERT_TRUE(testsupport::runTalkScript(game, script, log, "start-here.ini"));
    EXPECT_TRUE(testsupport::loggedInOrder(
        log, {"talk: LaszloConversationProcess state 18", "talk: LaszloConversationProcess state 11",
              "talk: LaszloConversationProcess state 19", "flag: 508 0 -> 21", "Screenshot q7-0",
              "talk: LaszloConversationProcess state 20", "speech: Lies!", "Screenshot q7-1",
              "talk: LaszloConversationProcess state 31",
              "flag: 508 21 -> 22", "flag: 235 0 -> 1"}));
    std::array<float, 3> vision{}, after{};
    ASSERT_TRUE(screenshotEye(log, 0, vision)) << log;
    ASSERT_TRUE(screenshotEye(log, 1, after)) << log;
    EXPECT_NEAR(std::hypot(vision[0] - PointX, vision[1] - PointY), Distance, 20.0f) << "not the vision's view";
    EXPECT_GT(std::hypot(after[0] - vision[0], after[1] - vision[1]), 100.0f) << "the vision's view stayed";
    const std::string diary = testsupport::readWholeFile(game.file("savegame/diary.txt"));
    EXPECT_NE(diary.find("made the Rom Baro give me the key"), std::string::npos) << diary;
}

} // namespace
