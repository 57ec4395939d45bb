// The Guild's side of Rozezidad'o Rid through the talk rig: Dodozevi's bargain and Katie's letter,
// Warrick's welcome and buy page, the parrot and the venom keepers; the walker over every entry.

#include "npc/NPCRecord.h"
#include "talk/dialogues/AriaConversationProcess.h"
#include "talk/dialogues/DodozeviConversationProcess.h"
#include "talk/dialogues/DunstonConversationProcess.h"
#include "talk/dialogues/PearliConversationProcess.h"
#include "talk/dialogues/WarrickConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

constexpr int Dodozevi = DodozeviConversationProcess::Npc;
constexpr int Warrick = WarrickConversationProcess::Npc;
constexpr int Pearli = PearliConversationProcess::Npc;
constexpr int Dunston = DunstonConversationProcess::Npc;
constexpr int Aria = AriaConversationProcess::Npc;
constexpr int Letter = 5346;

using Fights = std::vector<std::pair<int, int>>;

class RidGuildTest : public ::testing::Test {
protected:
    TalkRig rig{{{Dodozevi, "Dodozevi"}, {Warrick, "Warrick"}, {Pearli, "Pearli"}, {Dunston, "Dunston"},
                 {Aria, "Aria"}}};
};

TEST_F(RidGuildTest, DodozeviCases)
{
    // Flag 13 marks the bargain, 268 a refusal, 762 the welcome. The rows that set 13 are the ones
    // that write a journal entry, whichever route leads there: entry 0, entry 18 or a change of
    // mind after 268. A refusal matters at entry 100, where it opens {23, 22}, but not at entry 0,
    // which still begins with the column story.
    const DialogueCase cases[] = {
        {"first talk: the column story, then not interested", {}, 0, {5, 16}, {{26, 25, 5}, {17, 16}}, 7,
         {{197, 1}}, 0},
        {"the bargain struck through his proposition", {}, 0, {26, 27, 29, 13},
         {{26, 25, 5}, {27, 25, 5}, {25, 29, 28}, {30, 12, 13}}, 15, {{197, 1}, {13, 1}}, 1},
        {"refused from entry 6", {}, 6, {8, 10}, {{9, 24, 8}, {9, 24, 10}}, 4, {{268, 1}}, 0},
        {"refused before: the world's start greets him and he still refuses", {268}, 100, {22}, {{23, 22}}, 3, {},
         0},
        {"refused before: he changes his mind and the entry is written again", {268}, 100, {23, 12},
         {{23, 22}, {30, 12, 13}}, 11, {{13, 1}}, 1},
        {"refused before: a player's talk still tells the column story", {268}, 0, {5, 16}, {{26, 25, 5}, {17, 16}},
         7, {{197, 1}}, 0},
        {"the arriving avatar welcomed", {}, 100, {}, {}, 1, {{762, 1}}, 0},
        {"welcomed before: nothing", {762}, 100, {}, {}, 0, {}, 0, false},
        {"the bargain made, the whirlpools still there", {13}, 0, {}, {}, 1, {}, 0},
        {"the bargain made and the whirlpools gone: nothing", {13, 164}, 0, {}, {}, 0, {}, 0, false},
        {"entry 18: help each other", {}, 18, {30, 13}, {{30, 12, 13}, {12, 13}}, 10, {{13, 1}}, 1},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Dodozevi, c);
}

TEST(RidGuildLetter, KatiesLetterGoesToDodozevi)
{
    // This test needs a rig with items, because carrying the letter is what adds an option; the
    // fixture's rig is made without them.
    TalkRig rig{{{Dodozevi, "Dodozevi"}}, TalkRig::WithItems, {Letter}};
    rig.give(0, Letter, 0, 9);
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Dodozevi), Dodozevi, 0, {}, {32, 5, 16}));
    // State 32 heads the first menu while the letter is carried and is gone from the second, once
    // the letter has been handed over. What remains is the menu of a talk without a letter.
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{32, 26, 25, 5}, {26, 25, 5}, {17, 16}}));
    // The letter must move, not be copied: none left with the avatar and exactly one with
    // Dodozevi.
    EXPECT_TRUE(rig.held(0, Letter).empty());
    EXPECT_EQ(rig.held(Dodozevi, Letter).size(), 1u);
    // Flag 472 is the one Katie's talk reads to choose her goodbye, so the two dialogues have to
    // agree on this number.
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{197, 1}, {472, 1}}));
    // Two lines more than the 7 that the picks 5 and 16 give without the letter.
    EXPECT_EQ(rig.lines.size(), 9u);
}

TEST_F(RidGuildTest, WarrickCases)
{
    // Flag 338 marks a Guild member and 470 a member hailed before. The first hail offers {25, 24,
    // 7, 6} and sets 470; later talks open with {25, 24, 9}, and 7 and 6 come back after 25 is
    // picked. Flag 59 outranks membership: with 59 and 338 both set, the grudge is heard.
    const DialogueCase cases[] = {
        {"a stranger buys and leaves", {}, 0, {31, 9}, {{32, 31, 9}, {32, 31, 9}}, 3, {}, 0},
        {"a Guild member's first talk: hailed, the tavern", {338}, 0, {6, 11}, {{25, 24, 7, 6}, {11, 10, 9}}, 3,
         {{470, 1}}, 0},
        {"a brother again: no Zuriv options at first", {338, 470}, 0, {25, 9}, {{25, 24, 9}, {24, 7, 6, 9}}, 2, {},
         0},
        {"a member who dislikes the tattoos spurns the Guild", {338}, 0, {7, 16, 22},
         {{25, 24, 7, 6}, {16, 12}, {22, 21}}, 4, {{470, 1}}, 0},
        {"the trade shut down: his grudge", {59, 338}, 0, {20}, {{20, 12}}, 3, {}, 0},
        {"entry 8: the finest of everything", {}, 8, {17, 21}, {{17, 9}, {21, 12}}, 3, {}, 0},
        {"the avatar comes near", {}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Warrick, c);
}

TEST_F(RidGuildTest, WarrickOpensHisBuyPage)
{
    // Members reach the page through state 24, strangers through 31, and both must open page 176.
    // State 31 stays in its menu, so picking it twice opens the page twice. The second list holds
    // two pages rather than three because talkFrom starts with the recordings cleared.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Warrick), Warrick, 0, {338, 470}, {24, 9}));
    EXPECT_EQ(rig.buyPages, std::vector<int>{176});
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Warrick), Warrick, 0, {}, {31, 31, 9}));
    EXPECT_EQ(rig.buyPages, (std::vector<int>{176, 176}));
}

TEST_F(RidGuildTest, PearliAndTheVenomKeepers)
{
    // Entry 100 is the one that makes her speak. Flags 59 and 164 each replace the menu {4, 5}
    // with lines that need no pick.
    const DialogueCase pearli[] = {
        {"the world starts her: the Wyvernwine secret", {}, 100, {4}, {{4, 5}}, 2, {}, 0},
        {"the wyvern freed: one squawk", {59}, 100, {}, {}, 1, {}, 0, false},
        {"the whirlpools gone: the moons", {164}, 100, {}, {}, 2, {}, 0, false},
        {"a player's talk: nothing", {}, 0, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : pearli)
        runDialogueCase(rig, Pearli, c);
    // Both keepers attack whichever way the fight begins: the avatar coming near Dunston, or a
    // talk with Aria. The quarrel at entry 100 has 10 lines and no fight.
    const Fights both = {{Dunston, 0}, {Aria, 0}};
    const DialogueCase dunston[] = {
        {"the avatar comes near: the challenge and the fight", {}, 2, {}, {}, 1, {}, 0, false, {}, both},
        {"started by the world: the quarrel", {}, 100, {}, {}, 10, {}, 0},
        {"a player's talk: nothing", {}, 0, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : dunston)
        runDialogueCase(rig, Dunston, c);
    runDialogueCase(rig, Aria, {"talked to: Dunston orders him out, both attack", {}, 0, {}, {}, 1, {}, 0, true, {},
                                both});
}

TEST_F(RidGuildTest, ADeadPartnerIsSilent)
{
    rig.start(talkHandlerOf(Dunston), Dunston, 100);
    // Set after the start, so the death has to be noticed while the talk runs. All 10 lines of the
    // quarrel must vanish, Dunston's own included, though he is alive.
    npcTable[Aria].flags |= NPCRecord::flagDead;
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_TRUE(rig.lines.empty()) << "no quarrel with a dead Aria";

    rig.reset();
    rig.start(talkHandlerOf(Aria), Aria, 0);
    npcTable[Dunston].flags |= NPCRecord::flagDead;
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_TRUE(rig.lines.empty());
    // Silence alone would not tell a skipped line from a talk that stopped early. The logged state
    // shows that a dead Dunston costs the line and not the step after it.
    EXPECT_EQ(rig.logged("talk: AriaConversationProcess state 4"), 1) << "the fight's step runs all the same";
}

TEST_F(RidGuildTest, WalkerEndsEveryPathOfEveryEntry)
{
    // Flag 338 appears with and without 470 because the two give Warrick different opening menus.
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{268, 1}}, {{13, 1}}, {{59, 1}}, {{338, 1}}, {{338, 1}, {470, 1}}, {{164, 1}}, {{762, 1}}};
    walkEveryEntry(rig, Dodozevi, {0, 100, 6, 18}, flagSets, 2000, 5);
    walkEveryEntry(rig, Warrick, {0, 2, 8}, flagSets, 2000, 5);
    // Entry 0 is left out for Pearli, and for Dunston below, since their case tables show that a
    // player's talk does nothing.
    walkEveryEntry(rig, Pearli, {100}, flagSets);
    walkEveryEntry(rig, Dunston, {2, 100}, flagSets);
    walkEveryEntry(rig, Aria, {0}, flagSets);
}

} // namespace
