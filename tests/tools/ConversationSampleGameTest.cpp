// The sample world's conversations in the game: people, shrines and bound items speak, choose, write
// the journal and run their triggers.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "npc/NPCRecord.h"
#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/SampleWorldContent.h"
#include "tests/tools/ScreenshotPicture.h"
#include "tests/tools/TalkGame.h"
#include "tools/JsonSource.h"
#include "tools/SampleNpcs.h"
#include "tools/SampleTexts.h"
#include "tools/SampleWorld.h"

namespace {

using testsupport::runTalkScript;
using testsupport::skipLine;
using testsupport::skipSeenLine;

// The text of the first line shown in the log, empty when none was.
std::string firstSpeech(const std::string& log)
{
    const std::size_t speech = log.find("speech: ");
    return speech == std::string::npos ? "" : log.substr(speech + 8, log.find('\n', speech) - speech - 8);
}

// In the game, `use` finds a person of the peasant woman's kind (a runtime copy of record 303): her
// dialogue runs its step and one of her remarks shows over her (the avatar not yet known to her).
TEST(ConversationSampleGame, APeasantWomanRemarks)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game, "0 use 303\n0 wait speech closed\n0 quit\n", log));
    EXPECT_NE(log.find("talk: GenericPeasantFemaleConversationProcess state 1"), std::string::npos) << log;
    const std::string remark = firstSpeech(log);
    EXPECT_TRUE(remark == "What a lovely day it is." || remark == "Hello. Dreadful weather, is it not?" ||
                remark == "I am far too busy to chat." || remark == "I do not talk to strange men.")
        << remark;
}

// A town guard of the sample stands in the village (area 42) and the avatar has not met the ruler
// yet: the guard's talk sends the avatar to him.
TEST(ConversationSampleGame, ATownGuardSendsTheAvatarToTheRuler)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game, "0 use 302\n0 wait speech: \n0 quit\n", log));
    EXPECT_NE(log.find("talk: GenericGuardConversationProcess state 1"), std::string::npos) << log;
    EXPECT_EQ(firstSpeech(log), "Lord Harrowmere is waiting for you, Avatar. Hurry!") << log;
}

// Quitting while the remark still shows ends the talk with the game: the talk's camera does not
// start again (and bind the world to a map that is being freed) on the way out.
TEST(ConversationSampleGame, QuittingWhileARemarkShowsEndsCleanly)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game, "0 use 303\n0 wait speech: \n0 quit\n", log));
    EXPECT_NE(log.find("speech: "), std::string::npos) << log;
}

// A shrine of the sample world is an object based on the shrine's record: its talk runs.
TEST(ConversationSampleGame, AShrineSpeaksThroughItsObject)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game, "0 use 6460\n0 wait talk: ShrineHumility\n0 quit\n", log));
    EXPECT_NE(log.find("talk: ShrineHumilityConversationProcess state 1"), std::string::npos) << log;
}

// Vudizor's first talk offers its choices last-added first: the whirlpools on top (choose 1), then
// the glyph, the sigil and the mantra (choose 3 from the whirlpools' box); the mantra's journal
// entry reaches the diary; the goodbye (last shown) ends the talk.
TEST(ConversationSampleGame, VudizorsChoicesAndTheJournal)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game,
                              "0 use 148\n" + skipLine("Welcome") + skipLine("I keep") + "0 choose 1\n" +
                                  skipLine("The whirlpools") + skipLine("Only the currents") + "0 choose 3\n" +
                                  skipLine("The mantra of humility") + "0 choose 5\n" + skipLine("Goodbye") +
                                  "0 wait speech closed\n0 quit\n",
                              log));
    EXPECT_NE(log.find("talk: VudizorConversationProcess state 18"), std::string::npos) << log;
    std::size_t at = 0;
    for (const char* line : {"talk: VudizorConversationProcess state 16", "talk: VudizorConversationProcess state 26",
                             "speech: The whirlpools", "talk: VudizorConversationProcess state 4"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
    EXPECT_NE(testsupport::readWholeFile(game.file("savegame/diary.txt"))
                  .find("Vudizor told me the mantra of humility: tor."),
              std::string::npos);
}

// The humility shrine asks for its mantra: the letters typed into its text entry and Enter answer
// it; a shrine not yet cleansed calls for aid, and after its third line its trigger 3 sets the story
// flag 491.
TEST(ConversationSampleGame, TheShrinesMantraTypedCallsForAidAndRunsItsTrigger)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game,
                              "0 use 6460\n0 wait text entry: Speak the mantra of humility.\n" +
                                  testsupport::typedLine("tor") + "0 wait text entry closed\n" +
                                  skipSeenLine("I am corrupted") + skipLine("Bring me") + skipLine("Then shall") +
                                  "0 seen flag: 491 0 -> 1\n0 quit\n",
                              log));
    std::size_t at = 0;
    for (const char* line : {"talk: ShrineHumilityConversationProcess state 22", "text entry: ",
                             "talk: ShrineHumilityConversationProcess state 18",
                             "talk: ShrineHumilityConversationProcess state 20", "flag: 491 0 -> 1"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
}

// The post before the circle stones asks them for a mantra. With each shrine cleansed in turn, its
// own mantra, the one the shrine asks for, typed at the stones opens the path to it.
TEST(ConversationSampleGame, TheStonesOpenThePathToEachCleansedShrineByItsMantra)
{
    const struct {
        int cleansed;
        const char* mantra;
    } shrines[] = {{2, "ia"},    {49, "ren"},  {117, "vosk"}, {164, "tor"},
                   {249, "sil"}, {236, "dov"}, {222, "ae"},   {123, "ka"}};
    std::string script;
    std::vector<std::string> expected;
    for (const auto& shrine : shrines) {
        script += "0 flag " + std::to_string(shrine.cleansed) + " 1\n0 use 6492\n"
                  "0 wait text entry: Speak the mantra of the shrine\n" +
                  testsupport::typedLine(shrine.mantra) +
                  "0 wait speech: That path | speech: We do not understand\n"
                  "0 WM_KEYDOWN 0x0D 0x001C0001\n0 WM_KEYUP 0x0D 0xC01C0001\n"
                  "0 wait talk: CircleStonesConversationProcess ended\n";
        expected.push_back("flag: " + std::to_string(shrine.cleansed) + " 0 -> 1");
        expected.push_back("speech: That path is clear.");
    }
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(testsupport::runTalkScriptAt(game, 5450, 12400, 1000, script + "0 quit\n", log));
    EXPECT_TRUE(testsupport::loggedInOrder(log, expected));
    EXPECT_EQ(log.find("speech: We do not understand"), std::string::npos) << log;
}

// The shrine is a talking object: its voiced call for aid plays as the talking objects' record, and
// the shrine keeps its own type for the lines after it.
TEST(ConversationSampleGame, TheShrinesVoicedLineSpeaksAsATalkingObject)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    // The staged sounds are empty: the speech samples are made into the copy.
    ASSERT_TRUE(testsupport::makeSampleSounds(game.path()));
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 use 6460\n0 wait text entry: Speak the mantra of humility.\n" +
                                           testsupport::typedLine("tor") + "0 wait text entry closed\n" +
                                           skipSeenLine("I am corrupted") + skipLine("Bring me") +
                                           "0 wait speech: Then shall\n0 quit\n",
                                       log),
              0)
        << log;
    EXPECT_TRUE(testsupport::loggedInOrder(
        log, {"speech: I am corrupted", "voice: 941 by NPC 215", "speech: Bring me", "speech: Then shall"}));
    EXPECT_EQ(testsupport::occurrences(log, "voice: "), 1) << log;
}

// Whether a pixel of the band of rows [top, bottom) has the glyphs' near-white colour.
bool textInBand(const Picture& shot, int top, int bottom)
{
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (const auto c = shot.at(x, y); std::min({c[0], c[1], c[2]}) >= 220)
                return true;
    return false;
}

// Bella stands west of the start in the sample world: `choose 1` picks the valve question of her
// first talk (state 7), whose journal entry reaches the diary; the goodbye (the second option then)
// ends the talk. Screenshots show her line at the top of the screen and her choices at the bottom,
// where the one taken before the talk shows no text.
TEST(ConversationSampleGame, BellasValveQuestionAndTheJournal)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game,
                              "0 screenshot\n0 wait Screenshot q7-0\n0 use 174\n0 wait speech: The windmill\n"
                              "0 screenshot\n0 wait Screenshot q7-1\n" +
                                  testsupport::keyPress(0x0D, 0x1C) + "0 wait choices:\n0 screenshot\n0 wait Screenshot q7-2\n" +
                                  "0 choose 1\n" + skipLine("The cart driver") + skipLine("The troll") +
                                  "0 wait choices:\n0 choose 2\n" +
                                  "0 wait talk: BellaConversationProcess state 10\n0 quit\n",
                              log));
    std::size_t at = 0;
    for (const char* line : {"talk: BellaConversationProcess state 5", "talk: BellaConversationProcess state 7",
                             "speech: The cart driver", "talk: BellaConversationProcess state 10"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
    EXPECT_NE(testsupport::readWholeFile(game.file("savegame/diary.txt")).find("Millbrook has no fresh water"),
              std::string::npos);
    // After the valve question her list holds the mayor's question and the goodbye.
    EXPECT_NE(log.find("choices: 2 under"), std::string::npos) << log;

    Picture before, line, choices;
    ASSERT_TRUE(before.read(game.file("q7-0.tga")) && line.read(game.file("q7-1.tga")) &&
                choices.read(game.file("q7-2.tga")))
        << log;
    const int band = before.height / 6;
    EXPECT_FALSE(textInBand(before, 0, band));
    EXPECT_FALSE(textInBand(before, before.height - band, before.height));
    EXPECT_TRUE(textInBand(line, 0, band)) << "her line is not drawn";
    EXPECT_TRUE(textInBand(choices, choices.height - band, choices.height)) << "her choices are not drawn";
}

// Peg Leg Joe talks with the mayor's record present: his middle option (of three) asks after the
// mayor's daughter, whose journal entry reaches the diary.
TEST(ConversationSampleGame, PegLegJoeTellsWhereTheMayorsDaughterIsHeld)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game,
                              "0 use 84\n" + skipLine("Well met, stranger") + "0 choose 2\n" + skipLine("Goblins hold her") +
                                  skipLine("I would help you") + "0 quit\n",
                              log));
    std::size_t at = 0;
    for (const char* line : {"talk: PegLegJoeConversationProcess state 13", "talk: PegLegJoeConversationProcess state 14"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
    EXPECT_NE(testsupport::readWholeFile(game.file("savegame/diary.txt")).find("held by goblins"), std::string::npos);
}

} // namespace

namespace {

// Talks in a row leave the camera's pitch where it was: each talk's camera saves the view at the
// same pitch and gives it back to the player's control.
TEST(ConversationSampleGame, TalksInARowLeaveTheCameraPitchAsItWas)
{
    testsupport::TempDir game;
    std::string script;
    for (int talk = 0; talk < 10; ++talk)
        script += "0 use 303\n0 wait camera: saved view released\n";
    std::string error, log;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr, script + "0 quit\n", log), 0) << log;
    std::vector<std::string> saved;
    std::string all;
    for (std::size_t at = log.find("camera: view saved at "); at != std::string::npos;
         at = log.find("camera: view saved at ", at + 1)) {
        saved.push_back(log.substr(at + 22, log.find('\n', at) - at - 22));
        all += saved.back() + "\n";
    }
    // A round trip may save the view once more; every talk saves it.
    ASSERT_GE(saved.size(), 10u) << log;
    EXPECT_EQ(std::count(saved.begin(), saved.end(), saved.front()), static_cast<std::ptrdiff_t>(saved.size()))
        << "the saved views drift:\n" << all;
}

} // namespace
