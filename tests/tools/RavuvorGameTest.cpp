// Ravuvor in the game: the Ravuvor character file starts the avatar a few steps from Synnovea the
// innkeeper, the shrine of honor restored, with 150 gold: she rents a room for the 150 gold and hands
// over its key (type 5598, tag 253), which unlocks the room's door (a locked oak door of tag 253 by
// the inn) and opens it on the room whose bed takes the avatar; the game saved through the save pages
// and loaded again keeps the key and no gold.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/BookGame.h"
#include "tests/tools/SampleGame.h"

namespace ravuvorgametest {

const std::string enter = "0 WM_KEYDOWN 0x0D 0x001C0001\n0 WM_KEYUP 0x0D 0xC01C0001\n";
const std::string ctrlS = "0 WM_KEYDOWN 0x11 0x001D0001\n0 WM_KEYDOWN 0x53 0x001F0001\n"
                          "0 WM_KEYUP 0x53 0xC01F0001\n0 WM_KEYUP 0x11 0xC01D0001\n";
const std::string ctrlL = "0 WM_KEYDOWN 0x11 0x001D0001\n0 WM_KEYDOWN 0x4C 0x00260001\n"
                          "0 WM_KEYUP 0x4C 0xC0260001\n0 WM_KEYUP 0x11 0xC01D0001\n";

// Waits for the line that starts so and hands it on with Enter.
std::string skipLine(const std::string& start)
{
    return "0 wait speech: " + start + "\n" + enter;
}

// Runs the book game from the character file with the script.
::testing::AssertionResult runInRavuvor(testsupport::TempDir& game, const std::string& script, std::string& log)
{
    return testsupport::runBookGameFrom(game, "sample-ravuvor.ini", script, log);
}

// The room bought in her talk with the file's gold (the shrine of honor cleansed, flag 117): key 2 a
// room (her choices come last-added first: a drink, a room, the tavern, goodbye), key 1 agreed, key 3
// goodbye.
const std::string rentTheRoom = "0 use 309\n" +
                                skipLine("Forgive my rudeness") + skipLine("I gave back the gold") +
                                "0 choose 2\n" + skipLine("A bed upstairs") + "0 choose 1\n" +
                                skipLine("Take this key") + skipLine("Is there aught else") + "0 choose 3\n" +
                                "0 wait talk: SynnoveaConversationProcess state 11\n";

// Whether the bytes hold an item record (type at byte 10, tag at byte 26, both little-endian) of
// the type with the tag: the save keeps each map's item pool as its records.
bool holdsItemRecord(const std::string& bytes, int type, int tag)
{
    const auto u16 = [&bytes](std::size_t at) {
        return int(static_cast<unsigned char>(bytes[at])) | int(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    for (std::size_t at = 0; at + 28 <= bytes.size(); ++at) {
        if (u16(at + 10) == type && u16(at + 26) == tag)
            return true;
    }
    return false;
}

// Each line comes in the log after the one before it.
void expectInOrder(const std::string& log, const std::vector<const char*>& lines)
{
    std::size_t at = 0;
    for (const char* line : lines) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
}

// The player's own save (label "Inn") and load from the load page's first button.
const std::string saveAndLoad = ctrlS + "0 wait book: section 6 spread 0\n"
                                        "0 WM_CHAR 0x49 0x00170001\n"
                                        "0 WM_CHAR 0x6E 0x00310001\n"
                                        "0 WM_CHAR 0x6E 0x00310001\n" +
                                enter + "0 wait book: closed\n" + ctrlL +
                                "0 wait book: section 6 spread 2\n"
                                "0 WM_MOUSEMOVE 0 0x010C0118\n"
                                "0 WM_LBUTTONDOWN 1 0x010C0118\n"
                                "0 WM_LBUTTONUP 0 0x010C0118\n"
                                "0 wait book: closed\n"
                                "0 wait Map 14 loaded\n";

TEST(RavuvorGame, SynnoveaRentsTheRoomAndASaveAndLoadKeepsTheKeyWithoutGold)
{
    testsupport::TempDir game;
    std::string log;
    // The room's door is locked before the rent. Saved under the label "Inn", then loaded from the
    // load page's first button: the key in the pack unlocks the door, and asked for a room again,
    // the avatar cannot pay. The door's bubble is closed before the save, and the save key waits
    // until the talk's camera has given the view back.
    ASSERT_TRUE(runInRavuvor(game,
                             "0 use 1096\n" + skipLine("The door is locked.") + "0 wait speech closed\n" +
                                 rentTheRoom + "0 seen camera: saved view released\n" + saveAndLoad +
                                 "0 use 1096\n"
                                 "0 wait speech: You unlock the door.\n"
                                 "0 use 309\n" +
                                 skipLine("Forgive my rudeness") + skipLine("I gave back the gold") +
                                 "0 choose 2\n" + skipLine("A bed upstairs") +
                                 "0 wait talk: SynnoveaConversationProcess state 15\n"
                                 "0 quit\n",
                             log));
    expectInOrder(log, {"speech: The door is locked.", "talk: SynnoveaConversationProcess state 7",
                        "talk: SynnoveaConversationProcess state 14", "talk: SynnoveaConversationProcess state 16",
                        "talk: item 908 -150", "talk: item 5598 1 tag 253 NPC 0",
                        "talk: SynnoveaConversationProcess state 11", "book: closed", "Map 14 loaded",
                        "speech: You unlock the door.", "talk: SynnoveaConversationProcess state 14",
                        "speech: I cannot pay that.", "talk: SynnoveaConversationProcess state 15"});
    EXPECT_EQ(log.find("talk: item 5598", log.rfind("Map 14 loaded")), std::string::npos) << "no second key";
    const std::string saved = testsupport::readWholeFile(game.file("savegame/q7game1.sav"));
    EXPECT_NE(saved.find("Inn"), std::string::npos);
    EXPECT_TRUE(holdsItemRecord(saved, 5598, 253)) << "the save's pools hold the key";
    EXPECT_FALSE(holdsItemRecord(saved, 5598, 252)) << "the scan tells tags apart";
}

// The rented room stands behind its door, south-west of the avatar's start: the key unlocks the
// door, a second use opens it, and once it stands open the bed inside takes the avatar, who walks
// there and lies down (a walk asked for while the door still swings finds the doorway shut);
// also when the game was saved and loaded before the walk (the avatar's walk then starts from a
// body that has not moved since the load).
TEST(RavuvorGame, TheRentedRoomsBedTakesTheAvatarOnceTheKeyHasOpenedItsDoor)
{
    for (const std::string& between : {std::string(), saveAndLoad}) {
        SCOPED_TRACE(between.empty() ? "straight on" : "after a save and load");
        testsupport::TempDir game;
        std::string log;
        ASSERT_TRUE(runInRavuvor(game,
                                 rentTheRoom + "0 seen camera: saved view released\n" + between +
                                     "0 use 1096\n0 wait speech: You unlock the door.\n0 use 1096\n0 wait door: 1096 opened\n"
                                     "0 use 546\n"
                                     "0 wait avatar: lies on 546 | avatar: up from 546\n0 quit\n",
                                 log));
        expectInOrder(log, {"talk: item 5598 1 tag 253 NPC 0", "speech: You unlock the door.", "avatar: lies on 546"});
        EXPECT_EQ(log.find("avatar: up from 546"), std::string::npos) << "the walk to the bed gave up";
    }
}

// Sergio stands in his shop (area 35): with the shrine of honor restored, practising at his range
// (his menu shows goods, practise, goodbye: key 2) runs his confession and his trigger 1, whose
// script sets the Ravuvor marker flag 507 to 6.
TEST(RavuvorGame, SergiosConfessionFiresHisTriggerScript)
{
    testsupport::TempDir game;
    std::string log;
    std::string script = "0 flag 117 1\n0 use 225\n" + skipLine("Welcome to my bow shop") + "0 choose 2\n";
    for (const char* line : {"The range is free", "I must confess", "I thought thy deeds", "But I have learned",
                             "No chalice gives it", "I go now to fight"})
        script += skipLine(line);
    ASSERT_TRUE(runInRavuvor(game, script + "0 seen flag: 507 0 -> 6\n0 quit\n", log));
    expectInOrder(log, {"talk: SergioConversationProcess state 5", "flag: 446 0 -> 1",
                        "talk: SergioConversationProcess state 12", "flag: 507 0 -> 6"});
}

// Rupert's list: what he sells (key 1), the materials he works (key 1), his list (key 1) opens book
// text 201 as a merchant's buying page.
TEST(RavuvorGame, RupertsListOpensAsHisBuyingPage)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runInRavuvor(game,
                             "0 use 308\n" + skipLine("Welcome! Dost thou want") + "0 choose 1\n" +
                                 skipLine("I am a smith") + "0 choose 1\n" + skipLine("I work metal") +
                                 skipLine("And I like exotic") + "0 choose 1\n" + skipLine("Here is my list") +
                                 "0 wait book: section 0 spread 0\n0 quit\n",
                             log));
    expectInOrder(log, {"flag: 130 0 -> 1", "talk: RupertConversationProcess state 14",
                        "talk: RupertConversationProcess state 5", "book: open 202 mode 2"});
}

// With a chunk of Duskstone he buys, his first choices come last-added first: what he sells, selling,
// paladins, leave; key 2 opens his selling page.
TEST(RavuvorGame, RupertsFirstChoicesOfferSellingSecond)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runInRavuvor(game,
                             "0 give 5765 1\n0 use 308\n" + skipLine("Welcome! Dost thou want") + "0 choose 2\n" +
                                 "0 wait book: section 0 spread 0\n0 quit\n",
                             log));
    expectInOrder(log, {"talk: RupertConversationProcess state 10", "talk: RupertConversationProcess state 6",
                        "book: open 203 mode 3"});
    EXPECT_EQ(log.find("talk: RupertConversationProcess state 7"), std::string::npos);
}

// Rupert forges the Duskstone sword: with 7000 gold and a stack of three chunks, asking after
// Duskstone (what he sells: key 1, his materials: key 1, Duskstone: key 2) counts the stack by its
// quantity and gives it back; agreeing (key 1) takes the gold and the three chunks and sets 300.
TEST(RavuvorGame, RupertTakesTheGoldAndAStackOfThreeChunksForTheSword)
{
    testsupport::TempDir game;
    std::string log;
    std::string script = "0 give 908 7000\n0 give 5765 3\n0 use 308\n" + skipLine("Welcome! Dost thou want") +
                         "0 choose 1\n" + skipLine("I am a smith") + "0 choose 1\n" + skipLine("I work metal") +
                         skipLine("And I like exotic") + "0 choose 2\n";
    for (const char* line : {"Duskstone? I have seen", "Couldst thou make me", "Bring me three", "I have the Duskstone",
                             "Duskstone is hard", "It will take a long", "The price is 7000"})
        script += skipLine(line);
    ASSERT_TRUE(runInRavuvor(game, script + "0 choose 1\n0 wait speech: Come back tomorrow morning.\n0 quit\n", log));
    expectInOrder(log, {"talk: RupertConversationProcess state 13", "flag: 695 0 -> 1",
                        "talk: item 5765 -3 tag 0 NPC 0", "talk: item 5765 3 tag 0 NPC 0",
                        "talk: RupertConversationProcess state 15", "speech: The price is 7000 gold.",
                        "talk: RupertConversationProcess state 17",
                        "talk: item 908 -7000 tag 0 NPC 0", "talk: item 5765 -3 tag 0 NPC 0", "flag: 696 0 -> 1",
                        "flag: 300 0 -> 1", "speech: Come back tomorrow morning."});
}

// Back for the sword (met, paid for, at ten in the morning) with the shrine of honor restored:
// Rupert hands it over; had he cheated, he apologises and refunds 2000 gold as a new pile too.
TEST(RavuvorGame, RupertHandsOverTheSwordAndRefundsHisCheat)
{
    struct Case {
        const char* name;
        const char* flags;
        std::vector<std::string> lines;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {"honest", "", {"Here is thy sword, finished."},
         {"talk: RupertConversationProcess state 18", "talk: RupertConversationProcess state 19",
          "talk: item 4732 1 tag 0 NPC 0", "flag: 460 0 -> 1", "speech: Here is thy sword, finished."}},
        {"cheated", "0 flag 453 1\n", {"I owe thee an apology.", "Thou didst cheat me.", "Gone, but it is back."},
         {"talk: RupertConversationProcess state 19", "talk: item 4732 1 tag 0 NPC 0",
          "talk: item 908 2000 tag 0 NPC 0", "flag: 460 0 -> 1", "speech: I owe thee an apology.",
          "speech: Thou didst cheat me.", "speech: Gone, but it is back."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir game;
        std::string log;
        std::string script = std::string("0 flag 117 1\n0 flag 130 1\n0 flag 300 1\n") + c.flags + "0 use 308\n";
        for (std::size_t i = 0; i + 1 < c.lines.size(); ++i)
            script += skipLine(c.lines[i]);
        ASSERT_TRUE(runInRavuvor(game, script + "0 wait speech: " + c.lines.back() + "\n0 quit\n", log));
        expectInOrder(log, c.expected);
        EXPECT_EQ(log.find("The sword is not finished"), std::string::npos);
    }
}

// Runs the staged game with its texts from a start file on map 14 at (x, y) at the time (hhmm).
::testing::AssertionResult runOnTheRoad(testsupport::TempDir& game, int x, int y, int time, const std::string& script,
                                        std::string& log)
{
    std::string error;
    if (!testsupport::copyStagedGameWithTexts(game, error))
        return ::testing::AssertionFailure() << error;
    testsupport::writeStartHere(game, 14, x, y, 1907, time);
    if (testsupport::runStagedQ7(game, testsupport::startHereOptions, script, log) != 0)
        return ::testing::AssertionFailure() << log;
    return ::testing::AssertionSuccess();
}

// Maria's talk up to her pleading: "I am the Avatar" (key 1), "What dost thou need?" (key 2).
std::string mariaPleads()
{
    return "0 use 331\n" + skipLine("Art thou one of them?") + "0 choose 1\n" + skipLine("The hero!") +
           "0 choose 2\n" + skipLine("Kill me.") + skipLine("Then those gargoyle") + skipLine("Untie me, please.");
}

// The road traveller (NPC 159) remarks on the night at 17:00 and on the day at 10:00.
TEST(RavuvorGame, TheRoadTravellerRemarksOnTheTimeOfDay)
{
    const std::set<std::string> night = {"Look at those moons.", "So many stars tonight."};
    for (const int time : {1700, 1000}) {
        SCOPED_TRACE(time);
        testsupport::TempDir game;
        std::string log;
        ASSERT_TRUE(runOnTheRoad(game, 7400, 14150, time, "0 use 159\n0 wait speech: \n0 quit\n", log));
        const std::size_t talk = log.find("talk: WorldTravelerGenericMaleConversationProcess state 1");
        ASSERT_NE(talk, std::string::npos) << log;
        const std::size_t at = log.find("speech: ", talk);
        ASSERT_NE(at, std::string::npos) << log;
        const std::string remark = log.substr(at + 8, log.find('\n', at) - at - 8);
        EXPECT_EQ(night.count(remark), time == 1700 ? 1u : 0u) << remark;
    }
}

// Pelly (a fighter here) begs: "What is wrong" (key 1), then "here is 20 gold" (key 2); his 20 gold
// is never taken and the talk ends in his attack on the avatar.
TEST(RavuvorGame, PellyTakesNoGoldAndAttacks)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runOnTheRoad(game, 7400, 14150, 1000,
                             "0 give 908 50\n0 use 127\n" + skipLine("Hey, thou!") + "0 choose 1\n" +
                                 skipLine("Money, now!") + skipLine("I am a little kid") + "0 choose 2\n" +
                                 "0 wait combat: NPC 127 targets NPC 0\n0 quit\n",
                             log));
    expectInOrder(log, {"talk: PellyConversationProcess state 10", "talk: PellyConversationProcess state 6",
                        "speech: Ha! A wimp", "talk: PellyConversationProcess state 12",
                        "combat: NPC 127 targets NPC 0", "flag: 426 0 -> 1"});
    EXPECT_EQ(log.find("talk: item 908"), std::string::npos);
}

// Maria's journal entry comes once, from the first state that gives it: her pleading writes it;
// "I cannot kill thee" (key 1) would write it again and does not.
TEST(RavuvorGame, MariasJournalEntryComesOnce)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runOnTheRoad(game, 7400, 14150, 1000,
                             mariaPleads() + "0 choose 1\n0 wait speech: The pain never stops.\n0 quit\n",
                             log));
    expectInOrder(log, {"talk: MariaConversationProcess state 8", "flag: 533 0 -> 1", "speech: Kill me.",
                        "speech: Untie me, please.", "talk: MariaConversationProcess state 12",
                        "speech: The pain never stops."});
    EXPECT_EQ(log.find("flag: 533", log.find("flag: 533") + 1), std::string::npos) << "one entry";
}

// Maria's two triggers: ended at her asking ("Prepare thyself", key 2) she fires trigger 3, whose
// script sets marker flag 507 to 9; refused ("I cannot kill thee", key 1, then "No, absolutely not",
// key 3) she fires trigger 1, whose script sets it to 8.
TEST(RavuvorGame, MariaFiresOneTriggerForTheEndAndAnotherForTheRefusal)
{
    const struct {
        const char* name;
        std::string rest;
        const char* marker;
    } cases[] = {
        {"ended", "0 choose 2\n" + skipLine("Thank thee."), "flag: 507 0 -> 9"},
        {"refused",
         "0 choose 1\n" + skipLine("The pain never stops.") + "0 choose 3\n" + skipLine("A hero is supposed") +
             skipLine("I am sorry."),
         "flag: 507 0 -> 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir game;
        std::string log;
        ASSERT_TRUE(runOnTheRoad(game, 7400, 14150, 1000,
                                 mariaPleads() + c.rest + "0 seen " + c.marker + "\n0 quit\n", log));
        expectInOrder(log, {"talk: MariaConversationProcess state 8", c.marker});
        EXPECT_EQ(log.find("flag: 507", log.find("flag: 507") + 1), std::string::npos) << "one trigger";
    }
}

} // namespace ravuvorgametest
