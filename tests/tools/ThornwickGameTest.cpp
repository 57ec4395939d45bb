// Thornwick's trades in the game: the Thornwick character file starts the avatar between Vuvedor
// the bowyer and James, ready for the bowyer's training (dexterity 2, ranged level 1, 2000 gold,
// the trial over and the justice shrine cleansed).

#include <gtest/gtest.h>

#include <string>

#include "platform/win/Profile.h"
#include "tests/support/TempDir.h"
#include "tests/tools/BookGame.h"
#include "tests/tools/SampleGame.h"

namespace {

// Runs the staged game, with the sample texts and the book art, from the Thornwick character file
// with the script; the log, or a failure when the game did not end well.
::testing::AssertionResult runInThornwick(testsupport::TempDir& game, const std::string& script, std::string& log)
{
    std::string error;
    if (!testsupport::stageBookGame(game, error))
        return ::testing::AssertionFailure() << error;
    const std::string options = win::setProfileValue("", "Game", "Start", "sample-thornwick.ini");
    if (testsupport::runStagedQ7(game, options.c_str(), script, log) != 0)
        return ::testing::AssertionFailure() << log;
    if (log.find("Q7_SCRIPT") != std::string::npos)
        return ::testing::AssertionFailure() << "the script was refused:\n" << log;
    return ::testing::AssertionSuccess();
}

// Waits for the line that starts so and hands it on with Enter.
std::string skipLine(const std::string& start)
{
    return "0 wait speech: " + start + "\n0 WM_KEYDOWN 0x0D 0x001C0001\n0 WM_KEYUP 0x0D 0xC01C0001\n";
}

} // namespace

// With the trial over his shop choices come last-added first: the training on top (choose 1), then
// yes to his offer (choose 1): the avatar is ready and pays, and he goes out back (state 26). His
// lines show their texts.
TEST(ThornwickGame, VuvedorTrainsTheReadyAvatarForItsGold)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runInThornwick(game,
                               "0 use 231\n" + skipLine("She walked free") + skipLine("What brings thee") +
                                   "0 choose 1\n" + skipLine("For 2000 gold") + skipLine("Well, shall we") +
                                   "0 choose 1\n0 wait talk: VuvedorConversationProcess state 26\n0 quit\n",
                               log));
    std::size_t at = 0;
    for (const char* line : {"flag: 195 0 -> 1", "talk: VuvedorConversationProcess state 19",
                             "talk: VuvedorConversationProcess state 22", "talk: VuvedorConversationProcess state 13",
                             "talk: VuvedorConversationProcess state 14", "talk: VuvedorConversationProcess state 17",
                             "talk: VuvedorConversationProcess state 18", "talk: VuvedorConversationProcess state 26"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
    EXPECT_EQ(log.find("talk: VuvedorConversationProcess state 15"), std::string::npos) << "the avatar is ready";
}

// With the trial over James offers provisions: "Yes." is the second option shown (choose 2) and
// opens his buy page, list 177, as a book over the world.
TEST(ThornwickGame, JamessYesOpensHisBuyPage)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runInThornwick(game,
                               "0 use 228\n" + skipLine("Dost thou need") +
                                   "0 choose 2\n0 wait book: section 0 spread 0\n0 quit\n",
                               log));
    std::size_t at = 0;
    for (const char* line : {"talk: JamesConversationProcess state 4", "talk: JamesConversationProcess state 14",
                             "book: model of type 5293 shown", "book: open", "book: section 0 spread 0"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
}
