// Thornwick in the game: the Thornwick character file starts the avatar between Vuvedor the bowyer
// and James, ready for the bowyer's training (dexterity 2, ranged level 1, 2000 gold, the trial over
// and the justice shrine cleansed). The courthouse posts start Grey's court scenes; the townsfolk,
// Korvessal, Desbet and Cleo answer talks.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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

using testsupport::loggedInOrder;
using testsupport::skipLine;
using testsupport::skipLines;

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

// The same run for talks whose every walked line must have its text entry.
::testing::AssertionResult talkInThornwick(testsupport::TempDir& game, const std::string& script, std::string& log)
{
    const ::testing::AssertionResult ran = runInThornwick(game, script, log);
    return ran ? testsupport::walkedLinesHaveTexts(log) : ran;
}

// Script lines that clear a flag the character file sets, once the file has set it.
std::string clearStartFlag(int flag)
{
    const std::string number = std::to_string(flag);
    return "0 seen flag: " + number + " 0 -> 1\n0 flag " + number + " 0\n";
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
                                   "0 seen camera: saved view released\n" + testsupport::ctrlKeyPress(0x53, 0x1F) + "0 wait book: section 6 spread 0\n" +
                                   testsupport::typedLine("trained") + "0 wait save: slot\n0 quit\n",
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

// The courthouse posts start Grey's court at three of its entries. The verdict on the tavern keeper
// (108) goes on to Grey's trigger 1 (marker 2); the condemnation (120) sets flag 195, cleared here
// after the character file set it; taking Zuriv away (122) writes the journal and goes on to Grey's
// trigger 3 (marker 3) and Korvessal's trigger 2 (marker 4).
TEST(ThornwickGame, TheCourthousePostsStartGreysCourtScenes)
{
    struct Scene {
        int post;
        std::string before;
        std::vector<const char*> lines;
        std::string until; // the script action the run ends after
        std::vector<std::string> logged;
    };
    const std::string grey = "talk: GreyConversationProcess state ";
    const Scene scenes[] = {
        {6880, "", {"It is."}, "seen flag: 488 0 -> 2", {grey + "108", grey + "4", "flag: 488 0 -> 2"}},
        {6881,
         clearStartFlag(195),
         {"Be quiet.", "One more word", "Zuriv is guilty", "She goes to the prison"},
         "wait talk: GreyConversationProcess ended",
         {"flag: 195 1 -> 0", grey + "120", "flag: 195 0 -> 1"}},
        {6882,
         "",
         {"Take her away."},
         "seen flag: 488 3 -> 4",
         {grey + "122", grey + "5", "flag: 488 0 -> 3", grey + "6", "flag: 488 3 -> 4"}},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.post);
        testsupport::TempDir game;
        std::string log;
        ASSERT_TRUE(talkInThornwick(game,
                                    scene.before + "0 use " + std::to_string(scene.post) + "\n" +
                                        skipLines(scene.lines) + "0 " + scene.until + "\n0 quit\n",
                                    log));
        EXPECT_TRUE(loggedInOrder(log, scene.logged));
    }
}

// With the egg restored, the sigil and the mantra told, Korvessal's only topic left is the lens (the
// top choice): he gives it, and with all three topics done in the same talk he sends the avatar to
// Blackgaol and runs his trigger 3 (marker 5).
TEST(ThornwickGame, KorvessalGivesTheLensThenSendsTheAvatarToBlackgaol)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(talkInThornwick(game,
                                "0 flag 2 1\n0 flag 301 1\n0 flag 356 1\n0 flag 357 1\n0 use 172\n" +
                                    skipLine("I am glad to see thee") + "0 choose 1\n" +
                                    skipLines({"I found the red lens", "I am to blame", "I will meet thee"}) +
                                    "0 seen flag: 488 0 -> 5\n0 quit\n",
                                log));
    const std::string korvessal = "talk: KorvessalConversationProcess state ";
    EXPECT_TRUE(loggedInOrder(log, std::vector<std::string>{korvessal + "1", korvessal + "16", korvessal + "13",
                                                            korvessal + "32", "flag: 355 0 -> 1", korvessal + "16",
                                                            "flag: 358 0 -> 1", korvessal + "17", "flag: 488 0 -> 5"}));
}

// Before the shrine's cleansing Desbet accuses the avatar; denying it (top choice) and offering to
// prove it (top choice), the Queen's egg in the pack convinces him, and asking what to do with it
// (top choice) opens the lift: his trigger 1 (marker 6).
TEST(ThornwickGame, DesbetSeesTheQueensEggAndOpensTheLift)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(talkInThornwick(game,
                                clearStartFlag(249) + "0 give 5521\n0 use 173\n" +
                                    skipLine("Thou hast come to join") + "0 choose 1\n" + skipLine("Liar!") +
                                    "0 choose 1\n" +
                                    skipLines({"Very well.", "Prove thyself.", "The true enemy", "It twisted",
                                               "The dome was", "The statue of the Queen", "Without a Queen",
                                               "I brought a Queen's egg", "Then there is hope", "And yet I mourn"}) +
                                    "0 choose 1\n" + skipLine("I will activate the lift") +
                                    "0 seen flag: 488 0 -> 6\n0 quit\n",
                                log));
    const std::string desbet = "talk: DesbetConversationProcess state ";
    EXPECT_TRUE(loggedInOrder(log, std::vector<std::string>{desbet + "1", desbet + "4", desbet + "7", "flag: 714 0 -> 1",
                                                            desbet + "10", desbet + "11", "flag: 488 0 -> 6"}));
    EXPECT_EQ(log.find("flag: 737 0 -> 1"), std::string::npos) << "no fight";
}

// Cleo stands in her cell (area 45): asked what she is accused of and where Smith is (the second
// choice each time), the avatar agrees to let her out (flag 450); the next talk only thanks him.
TEST(ThornwickGame, CleoInHerCellIsPromisedHerFreedomThenThanks)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(talkInThornwick(game,
                                "0 use 236\n" + skipLine("Free me!") + "0 choose 2\n" +
                                    skipLines({"Of killing all", "If Smith were here", "Let me out!"}) +
                                    "0 choose 2\n" + skipLines({"Smith is outside", "In a tree?", "Go to Millbrook"}) +
                                    "0 choose 2\n" + skipLine("Thank thee!") +
                                    "0 wait talk: CleoConversationProcess ended\n0 use 236\n" +
                                    skipLine("Thank thee for letting me out.") +
                                    "0 wait talk: CleoConversationProcess ended\n0 quit\n",
                                log));
    const std::string cleo = "talk: CleoConversationProcess state ";
    EXPECT_TRUE(loggedInOrder(log, std::vector<std::string>{cleo + "12", cleo + "4", cleo + "6", "flag: 625 0 -> 1",
                                                            cleo + "7", "flag: 450 0 -> 1", cleo + "11"}));
    EXPECT_EQ(log.find(cleo + "13"), std::string::npos) << "she stands inside the prison";
}

// Jean-Paul in his cell begs; asking how the doors open (the top choice) frees him (flag 449).
TEST(ThornwickGame, JeanPaulIsFreedFromHisCell)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(talkInThornwick(game,
                                "0 use 230\n" + skipLine("Please, help me!") + "0 choose 1\n" +
                                    skipLines({"The doors open", "Thank thee. I will tell"}) +
                                    "0 wait talk: JeanPaulConversationProcess ended\n0 quit\n",
                                log));
    EXPECT_TRUE(loggedInOrder(log, {"talk: JeanPaulConversationProcess state 5", "talk: JeanPaulConversationProcess state 8",
                                    "flag: 449 0 -> 1"}));
}

// Before the cleansing, the form signed, a drink (the second choice) opens Lucy's drinks page in
// state 6. The open page holds the world, her line under it too; once the page is closed her talk
// goes on and offers its choices.
TEST(ThornwickGame, LucysTalkGoesOnOnceHerDrinksPageCloses)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(talkInThornwick(game,
                                clearStartFlag(249) + "0 flag 205 1\n0 flag 206 1\n0 use 229\n" +
                                    skipLines({"What can I do for thee?", "Didst thou see"}) + "0 choose 2\n" +
                                    skipLine("I am glad the form is signed") + "0 wait book: open\n" +
                                    testsupport::keyPress(0x1B, 0x01) + "0 wait book: closed\n" +
                                    "0 wait choices:\n0 quit\n",
                                log));
    EXPECT_TRUE(loggedInOrder(log, {"talk: LucyConversationProcess state 6", "book: open 179 mode 2",
                                    "speech: Anything else?", "book: closed", "choices:"}));
}

// The townsfolk kinds speak through the member talked to: with the shrine cleansed (the character
// file sets flag 249) each says one of its two remarks of after the cleansing, shown with its text.
TEST(ThornwickGame, TownsfolkOfEachKindSpeakThroughTheMemberTalkedTo)
{
    struct Kind {
        int type;
        const char* talk;
        std::vector<std::string> remarks;
    };
    const Kind kinds[] = {
        {163, "ThornwickGenericFemaleConversationProcess",
         {"The pirate woman was wrongly convicted.",
          "I am ashamed that I wanted pirates hanged without a trial. Thank thee."}},
        {164, "ThornwickGenericMaleConversationProcess",
         {"I should look to myself before judging others.", "I do not know what came over me."}},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.talk);
        testsupport::TempDir game;
        std::string log;
        ASSERT_TRUE(talkInThornwick(game,
                                    "0 use " + std::to_string(kind.type) + "\n0 wait talk: " + kind.talk +
                                        " ended\n0 quit\n",
                                    log));
        EXPECT_EQ(log.find("cannot be queued"), std::string::npos) << log;
        EXPECT_TRUE(std::any_of(kind.remarks.begin(), kind.remarks.end(), [&](const std::string& remark) {
            return log.find("speech: " + remark) != std::string::npos;
        })) << log;
    }
}
