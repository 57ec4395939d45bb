// The capital's townsfolk in the game on the sample world, each reached where the world puts them:
// Aleena welcomes the player character walking into the museum; Giovanni whistles at his anvil and
// greets from his smithy; Jastral mutters at passers-by in the street and talks there; Dermot tends
// the cemetery by day and asks for help against the undead; Nico, freed with the cell key at his
// cell's lock, thanks his rescuer, walks to his shop and trades there; Siona's sheet music laid on
// the harpsichord makes its playing count. Their daily rounds put Dermot in the tavern in the
// evening and take Jastral into his bakery in the morning.
//
// The runs start at a time of day (10:00 unless told); those that rely on the schedules' hours are
// labelled hour (tests/tools/CMakeLists.txt), which the clock sweep runs with Q7_CLOCK_NEAR_WRAP=ticks.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/tools/TalkGame.h"

namespace {

using testsupport::loggedInOrder;
using testsupport::runTalkScriptAt;
using testsupport::skipLine;
using testsupport::skipLines;

const std::string walkNorth = "0 WM_KEYDOWN 0x57 0x00110001\n";
const std::string stopWalking = "0 WM_KEYUP 0x57 0xC0110001\n";
// The same walk with the right button held in the middle of the view (wParam 2: the button down).
const std::string walkNorthOnTheButton = "0 WM_MOUSEMOVE 0 0x00F00140\n0 WM_RBUTTONDOWN 2 0x00F00140\n";
const std::string stopOnTheButton = "0 WM_RBUTTONUP 0 0x00F00140\n";

// Started out of Aleena's far range, the player character walks toward her until she notices it:
// her approach radius lies inside the museum, so both stand in it and she welcomes the stranger.
TEST(CapitalTownsfolkGame, AleenaWelcomesTheStrangerWalkingIntoTheMuseum)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScriptAt(game, 15700, 7950, 1000,
                                walkNorth + "0 wait talk: AleenaConversationProcess state 2\n" + stopWalking +
                                    "0 seen talk: AleenaConversationProcess ended\n0 quit\n",
                                log));
    EXPECT_TRUE(loggedInOrder(
        log, {"talk: AleenaConversationProcess state 2", "speech: Welcome!", "talk: AleenaConversationProcess ended"}));
}

// Walking up to Giovanni in his smithy (area 0) brings his whistle; talked to there, he greets,
// introduces himself as the blacksmith and sends buyers to his wife. The walk and its stop are
// script lines.
void giovanniWhistlesAndGreets(std::string& log, const std::string& walk = walkNorth,
                               const std::string& stop = stopWalking)
{
    testsupport::TempDir game;
    ASSERT_TRUE(runTalkScriptAt(game, 14400, 12350, 1000,
                                walk + "0 wait talk: GiovanniConversationProcess state 2\n" + stop +
                                    "0 seen talk: GiovanniConversationProcess ended\n0 use 40\n" +
                                    skipLines({"Welcome, welcome!", "I am Giovanni, the blacksmith.",
                                               "I make all manner of arms", "If you want to buy, see my wife"}) +
                                    "0 wait talk: GiovanniConversationProcess ended\n0 quit\n",
                                log));
    EXPECT_TRUE(loggedInOrder(log, {"talk: GiovanniConversationProcess state 2", "speech: (whistles)",
                                    "talk: GiovanniConversationProcess state 1", "speech: Welcome, welcome!",
                                    "speech: If you want to buy, see my wife Olwyn."}));
}

TEST(CapitalTownsfolkGame, GiovanniWhistlesAndGreetsInHisSmithy)
{
    std::string log;
    giovanniWhistlesAndGreets(log);
}

// The same with a save and load every 1009 ms of play: the walk key, held across the loads on the
// way, walks the player character on up to Giovanni.
TEST(CapitalTownsfolkGame, GiovanniWhistlesAtTheStrangerWalkingOnAcrossSavesAndLoads)
{
    const testsupport::ScopedEnvironment saves("Q7_SAVE_EVERY", "1009");
    std::string log;
    ASSERT_NO_FATAL_FAILURE(giovanniWhistlesAndGreets(log));
    EXPECT_TRUE(loggedInOrder(log, {"save: round trip 1 at", "talk: GiovanniConversationProcess state 2"}));
}

// The same walk made with the right button held: the button, still down across the loads on the
// way, walks the player character on up to Giovanni.
TEST(CapitalTownsfolkGame, GiovanniWhistlesAtTheStrangerWalkingOnTheButtonAcrossSavesAndLoads)
{
    const testsupport::ScopedEnvironment saves("Q7_SAVE_EVERY", "1009");
    std::string log;
    ASSERT_NO_FATAL_FAILURE(giovanniWhistlesAndGreets(log, walkNorthOnTheButton, stopOnTheButton));
    EXPECT_TRUE(loggedInOrder(log, {"save: round trip 1 at", "talk: GiovanniConversationProcess state 2"}));
}

// In the street outside his bakery Jastral mutters an insult as the player character comes near;
// asked what he said, he tells of the miller's accident and, asked why he does not bake, takes his
// leave through his trigger.
TEST(CapitalTownsfolkGame, JastralMuttersInTheStreetAndTellsOfTheMiller)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScriptAt(
        game, 15250, 10650, 1000,
        walkNorth + "0 wait talk: JastralConversationProcess state 2\n" + stopWalking + "0 seen speech: Idiot...\n" +
            "0 use 258\n" + skipLines({"What did you say?", "I said idiot."}) + "0 choose 1\n" +
            skipLines({"The miller caught his arm", "I am Jastral, the baker.", "They carted him off."}) +
            "0 choose 2\n" + skipLine("The mayor sent him to Millbrook") + "0 choose 1\n" +
            skipLines({"I cannot bake", "And I will not coddle him.", "I will take my leave.", "Farewell."}) +
            "0 wait talk: JastralConversationProcess ended\n0 quit\n",
        log));
    EXPECT_TRUE(loggedInOrder(log, {"talk: JastralConversationProcess state 2", "speech: Idiot...",
                                    "talk: JastralConversationProcess state 10", "talk: JastralConversationProcess state 13",
                                    "talk: JastralConversationProcess state 15", "talk: JastralConversationProcess state 29",
                                    "talk: JastralConversationProcess state 17"}));
}

// At the cemetery before the shrine's restoration Dermot complains of the dead, gives his name and
// refuses the ritual; once the shrine is restored and the story has moved on, he confesses the
// escaped undead and, told that the player character likes killing them, sends it after the
// skeletons, in the journal once.
TEST(CapitalTownsfolkGame, DermotAtTheCemeterySendsThePlayerAfterTheUndead)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScriptAt(
        game, 14950, 9600, 1000,
        "0 use 166\n" + skipLines({"The dead! Always the dead!", "They have no respect"}) + "0 choose 1\n" +
            skipLine("I am Dermot.") + "0 choose 1\n" +
            skipLines({"Those who die unnaturally", "The Ritual of Appeasement calms them.", "I won't perform it",
                       "My condolences."}) +
            "0 wait talk: DermotConversationProcess ended\n0 flag 2 1\n0 flag 12 1\n0 use 166\n" +
            skipLine("Avatar, I have bad news.") + "0 choose 2\n" +
            skipLines({"I left my post", "A small plague of undead"}) + "0 choose 1\n" +
            skipLines({"Then there are some nasty skeletons", "Will you help?", "I look forward to it.",
                       "One is a former pirate", "Good practice.", "I must go."}) +
            "0 wait talk: DermotConversationProcess ended\n0 quit\n",
        log));
    EXPECT_TRUE(loggedInOrder(log, {"talk: DermotConversationProcess state 4", "flag: 406 0 -> 1",
                                    "talk: DermotConversationProcess state 5", "talk: DermotConversationProcess state 7",
                                    "talk: DermotConversationProcess state 10", "talk: DermotConversationProcess state 13",
                                    "flag: 562 0 -> 1"}));
    EXPECT_EQ(log.find("More wine"), std::string::npos) << log;
}

// With the cell key the player character opens Nico's cell at its lock: he is free, thanks his
// rescuer and, the talk over, walks to his shop (area 18), where he greets his rescuer and opens his
// list of goods as a merchant's buying page.
TEST(CapitalTownsfolkGame, NicoFreedWalksToHisShopAndShowsHisGoods)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScriptAt(
        game, 14700, 11150, 1000,
        "0 give 5492\n0 use 6666\n0 wait talk: NicodemusConversationProcess state 101\n" +
            skipLine("Thank you for freeing me!") +
            "0 choose 2\n0 wait talk: NicodemusConversationProcess ended\n0 wait schedule: NPC 259 activity 1\n"
            "0 use 259\n0 wait talk: NicodemusConversationProcess state 8\n" +
            skipLine("My rescuer! I am glad to see you.") + "0 choose 1\n" + skipLine("I left Lakemere at once.") +
            "0 choose 1\n" + skipLine("My prices are excellent.") + "0 wait book: open\n0 quit\n",
        log));
    EXPECT_TRUE(loggedInOrder(log, {"flag: 83 0 -> 1", "talk: NicodemusConversationProcess state 101",
                                    "talk: NicodemusConversationProcess ended", "schedule: NPC 259 activity 1",
                                    "talk: NicodemusConversationProcess state 8", "talk: NicodemusConversationProcess state 4",
                                    "talk: NicodemusConversationProcess state 14", "book: open"}));
    EXPECT_TRUE(std::regex_search(log, std::regex("book: open \\d+ mode 2\n"))) << "not as a buying page\n" << log;
}

// Siona gives the sheet music to a player character who asks to play. The harpsichord played with
// the music still in the pack brings her disappointment; laid on the harpsichord, the music makes
// the playing count (flag 283), and she praises it, writing the lesson into the journal.
TEST(CapitalTownsfolkGame, SionasSheetMusicLaidOnTheHarpsichordMakesThePlayingCount)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScriptAt(
        game, 13650, 10350, 1000,
        "0 flag 2 1\n0 flag 280 1\n0 use 283\n" + skipLine("Hello, Avatar.") + "0 choose 3\n" +
            skipLines({"A song that Zizu wrote", "I am surprised you have never heard it."}) + "0 choose 1\n" +
            skipLine("Take this sheet music") + "0 wait talk: SionaConversationProcess ended\n0 use 6662\n" +
            skipLines({"I thought you would play.", "Thank you. Goodbye."}) +
            "0 wait talk: SionaConversationProcess ended\n0 drop 5467 13700 10600\n0 use 6662\n" +
            skipLines({"Beautifully played!", "Keep the sheet music.", "Thank you, Siona. Goodbye."}) +
            "0 wait talk: SionaConversationProcess ended\n0 quit\n",
        log));
    EXPECT_TRUE(loggedInOrder(log, {"talk: SionaConversationProcess state 16", "talk: item 5467 1 tag 213 NPC 0",
                                    "talk: SionaConversationProcess state 18", "flag: 283 0 -> 1",
                                    "talk: SionaConversationProcess state 17", "flag: 596 0 -> 1"}));
    EXPECT_EQ(testsupport::occurrences(log, "talk: SionaConversationProcess state 17"), 1) << log;
}

// Dermot, at the cemetery until the evening, is in the tavern from 19:00 by his schedule and only
// mumbles for wine there.
TEST(CapitalTownsfolkGame, DermotSpendsTheEveningInTheTavern)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScriptAt(game, 13600, 12750, 1859,
                                "0 wait schedule: NPC 166 activity 1 at 19\n0 use 166\n" +
                                    skipLine("More wine... more wine...") +
                                    "0 wait talk: DermotConversationProcess ended\n0 quit\n",
                                log));
    EXPECT_TRUE(loggedInOrder(log, {"schedule: NPC 166 activity 1 at 19", "talk: DermotConversationProcess state 1",
                                    "speech: More wine... more wine..."}));
}

// Jastral, in the street before dawn, walks into his bakery (area 11) by 5:00's schedule and there
// apologises that there is no bread.
TEST(CapitalTownsfolkGame, JastralSpendsTheMorningInHisBakery)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScriptAt(game, 15350, 10150, 459,
                                "0 wait schedule: NPC 258 activity 1 at 05\n0 use 258\n" +
                                    skipLine("Sorry, I am Jastral the baker") +
                                    "0 wait talk: JastralConversationProcess ended\n0 quit\n",
                                log));
    EXPECT_TRUE(loggedInOrder(log, {"schedule: NPC 258 activity 1 at 05", "talk: JastralConversationProcess state 1",
                                    "speech: Sorry, I am Jastral the baker"}));
    EXPECT_EQ(log.find("talk: JastralConversationProcess state 10"), std::string::npos) << log;
}

} // namespace
