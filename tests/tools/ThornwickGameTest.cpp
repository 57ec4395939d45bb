// Thornwick's trades in the game: the Thornwick character file starts the avatar between Vuvedor
// the bowyer and James, ready for the bowyer's training (dexterity 2, ranged level 1, 2000 gold,
// the trial over and the justice shrine cleansed).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "platform/win/Profile.h"
#include "shell/SaveGameManager.h"
#include "talk/ScriptServices.h"
#include "tests/support/GameRunner.h"
#include "tests/support/TempDir.h"
#include "tests/tools/BookGame.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/SampleWorldGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "tests/tools/TalkGame.h"
#include "world/Item.h"

namespace {

using testsupport::skipLine;

// Runs the staged game, with the sample texts and the book art, from the Thornwick character file
// with the script; the log, or a failure when the game did not end well.
::testing::AssertionResult runInThornwick(testsupport::TempDir& game, const std::string& script, std::string& log)
{
    std::string error;
    if (!testsupport::stageBookGame(game, error))
        return ::testing::AssertionFailure() << error;
    const std::string options = win::setProfileValue(win::setProfileValue("", "Game", "Start", "sample-thornwick.ini"),
                                                     "Game", "Game Rasterizer", "2");
    if (testsupport::runStagedQ7(game, options.c_str(), script, log) != 0)
        return ::testing::AssertionFailure() << log;
    if (log.find("Q7_SCRIPT") != std::string::npos)
        return ::testing::AssertionFailure() << "the script was refused:\n" << log;
    return ::testing::AssertionSuccess();
}

// The sample world and texts made fresh in this process's game folder, to load the Thornwick run's
// save in.
using ThornwickSave = SampleWorldTextsGame;

constexpr int Vuvedor = 231;
constexpr int JournalType = 946;
constexpr int GoldType = 908;
// The pile of gold the sample world gives Vuvedor.
constexpr int SampleGold = 1;

} // namespace

// With the trial over his shop choices come last-added first: the training on top (choose 1), then
// yes to his offer (choose 1): the avatar is ready and pays, and he goes out back (state 26), where
// his trigger 1 runs its script (marker flag 488 = 1). His lines show their texts.
TEST(ThornwickGame, VuvedorTrainsTheReadyAvatarForItsGold)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runInThornwick(game,
                               "0 use 231\n" + skipLine("She walked free") + skipLine("What brings thee") +
                                   "0 choose 1\n" + skipLine("For 2000 gold") + skipLine("Well, shall we") +
                                   "0 choose 1\n0 wait talk: VuvedorConversationProcess state 26\n"
                                   "0 seen flag: 488 0 -> 1\n0 quit\n",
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

// Trained, then saved from the journal's save pages (Ctrl+s, a label, Enter) once the talk is over;
// the saved game, loaded in this process, holds ranged level 2, no gold on the avatar and the fee
// on Vuvedor's own pile.
TEST_F(ThornwickSave, TheSaveAfterTrainingHoldsTheRaisedLevel)
{
    testsupport::TempDir played;
    std::string log;
    ASSERT_TRUE(runInThornwick(played,
                               "0 give " + std::to_string(JournalType) + "\n0 use 231\n" + skipLine("She walked free") + skipLine("What brings thee") +
                                   "0 choose 1\n" + skipLine("For 2000 gold") + skipLine("Well, shall we") +
                                   "0 choose 1\n" + skipLine("That will be 2000") + skipLine("Come, the targets") +
                                   skipLine("A clean hit") + "0 wait talk: VuvedorConversationProcess ended\n" +
                                   testsupport::ctrlKeyPress(0x53, 0x1F) + "0 wait book: section 6 spread 0\n" +
                                   testsupport::typedLine("trained") + "0 wait book: closed\n0 quit\n",
                               log));
    ASSERT_NE(log.find("talk: VuvedorConversationProcess state 26"), std::string::npos) << log;
    // The played game's folder, with its save and start.dat naming it, starts the game here.
    std::filesystem::copy(played.path(), game.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);

    int ranged = -1, avatarGold = -1, vuvedorGold = -1;
    testsupport::runGameFrames(
        [&](int) {
            Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
            Item* vuvedor = npcData ? npcData->liveItem(Vuvedor) : nullptr;
            if (!avatar || !vuvedor)
                return true;
            ranged = ScriptServices::getRangedLevel();
            avatarGold = ScriptServices::countItem(getNpcRecord(0), GoldType);
            vuvedorGold = ScriptServices::countItem(getNpcRecord(Vuvedor), GoldType);
            return false;
        },
        3000);
    EXPECT_EQ(ranged, 2);
    EXPECT_EQ(avatarGold, 0);
    EXPECT_EQ(vuvedorGold, SampleGold + 2000);
}

// With the trial over James offers provisions: "Yes." is the second option shown (choose 2) and
// opens his buy page, list 177, as a book over the world; a screenshot taken while it is open
// shows its pages.
TEST(ThornwickGame, JamessYesOpensHisBuyPage)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runInThornwick(game,
                               "0 use 228\n" + skipLine("Dost thou need") +
                                   "0 choose 2\n0 wait book: section 0 spread 0\n0 screenshot\n"
                                   "0 wait Screenshot q7-0\n0 quit\n",
                               log));
    std::size_t at = 0;
    for (const char* line : {"talk: JamesConversationProcess state 4", "talk: JamesConversationProcess state 14",
                             "book: model of type 5293 shown", "book: open", "book: section 0 spread 0",
                             "Screenshot q7-0"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
    Picture page;
    ASSERT_TRUE(page.read(game.file("q7-0.tga"))) << log;
    for (const auto& [x, y] : {std::pair{page.width * 3 / 10, page.height / 2}, {page.width * 7 / 10, page.height / 2}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_TRUE(testsupport::isParchment(page.at(x, y)));
    }
}

// Gold paid to Vuvedor joins the pile he carries, and a quick save and load keep the sum.
TEST_F(ThornwickSave, GoldPaidToVuvedorSurvivesASaveAndLoad)
{
    int phase = 0, paid = -1, loaded = -1;
    testsupport::runGameFrames(
        [&](int frame) {
            NPCRecord* vuvedor = getNpcRecord(Vuvedor);
            switch (phase) {
            case 0:
                if (!npcData || !npcData->liveItem(0) || ScriptServices::countItem(vuvedor, GoldType) == 0)
                    break;
                ScriptServices::giveItemQuantity(vuvedor, GoldType, 2000);
                paid = ScriptServices::countItem(vuvedor, GoldType);
                SaveGameManager::requestQuickSave(0, 0x20);
                phase = 1;
                break;
            case 1:
                if (SaveGameManager::quickSavePending)
                    break;
                ScriptServices::removeItemQuantity(vuvedor, GoldType, 1000);
                SaveGameManager::requestQuickLoad(0, 0x20);
                phase = 2;
                break;
            default:
                if (SaveGameManager::loadPending || !npcData || !npcData->liveItem(0))
                    break;
                loaded = ScriptServices::countItem(vuvedor, GoldType);
                return false;
            }
            return frame < 3000;
        },
        4000);
    EXPECT_EQ(paid, SampleGold + 2000);
    EXPECT_EQ(loaded, SampleGold + 2000);
}

// With the dome fallen (flag 189) Thaddol repents; asking the way into the queen's chamber (the
// second choice shown) gives his crystal and the way out of the city, and his trigger 1 runs its
// script (marker flag 488 = 10).
TEST(ThornwickGame, ThaddolAfterTheDomeFallsFiresHisTrigger)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runInThornwick(game,
                               "0 flag 189 1\n0 use 10\n" + skipLine("I was a fool") + skipLine("My race is dying") +
                                   skipLine("Save a queen egg") + "0 choose 2\n" + skipLine("The power cube is hidden") +
                                   skipLine("How do I leave") + skipLine("The queen's chamber holds") +
                                   "0 wait talk: ThaddolConversationProcess state 18\n0 seen flag: 488 0 -> 10\n0 quit\n",
                               log));
    std::size_t at = 0;
    for (const char* line : {"talk: ThaddolConversationProcess state 4", "talk: ThaddolConversationProcess state 19",
                             "talk: ThaddolConversationProcess state 20", "talk: ThaddolConversationProcess state 18",
                             "flag: 488 0 -> 10"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
}
