// The burned farm, the brigands, the bridge troll and the goblin boss near Millbrook through the
// talk rig: a table of cases per class and the path walker over every entry state.

#include "npc/NPCRecord.h"
#include "talk/ScriptServices.h"
#include "talk/dialogues/BarnyConversationProcess.h"
#include "talk/dialogues/GoblinBossConversationProcess.h"
#include "talk/dialogues/TristanConversationProcess.h"
#include "talk/dialogues/UghConversationProcess.h"
#include "talk/dialogues/WilmaConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Wilma = WilmaConversationProcess::Npc;
constexpr int Barny = BarnyConversationProcess::Npc;
constexpr int Tristan = TristanConversationProcess::Npc;
constexpr int Ugh = UghConversationProcess::Npc;
constexpr int Boss = GoblinBossConversationProcess::Npc;

class MillbrookOutskirtsTest : public ::testing::Test {
protected:
    // Built without WithItems, so the avatar has no gold to pay Ugh with; the toll itself is
    // tested in UghToll with a rig of its own.
    TalkRig rig{{{Wilma, "Wilma"}, {Barny, "Barny"}, {Tristan, "Tristan"}, {Ugh, "Ugh"}, {Boss, "Goblin Boss"}}};
};

TEST_F(MillbrookOutskirtsTest, WilmaAtHome)
{
    // The fields of a case in order: its name, the flags set before, the entry state, the states
    // picked, the option lists expected, the number of lines, the flags changed and the number of
    // journal entries. Optional ones follow: whether the talk is staged, the triggers and the
    // fights. State 7 stands twice in {7, 7, 8} because two questions lead to it.
    const DialogueCase cases[] = {
        {"both questions lead to what she overheard", {}, 0, {7}, {{7, 7, 8}}, 4, {{116, 1}}, 0},
        {"good to hear", {}, 0, {8}, {{7, 7, 8}}, 1, {}, 0},
        {"after that: her farewell", {116}, 0, {}, {}, 1, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Wilma, c);
}

TEST_F(MillbrookOutskirtsTest, AStateWithoutACaseEndsTheTalkLoggedOnce)
{
    // Wilma has no case for state 100, so the talk must end by itself without a line.
    rig.start(talkHandlerOf(Wilma), Wilma, 100);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_TRUE(rig.lines.empty());
    EXPECT_EQ(rig.logged("talk: WilmaConversationProcess state 100"), 1);
    // Counts every log line that holds the text, wherever it stands in the line; the comparison
    // adds 0 or 1.
    int noCase = 0;
    for (const std::string& line : rig.log)
        noCase += line.find("has no case for its state") != std::string::npos;
    EXPECT_EQ(noCase, 1);
}

TEST_F(MillbrookOutskirtsTest, Barny)
{
    // Flag 116 is the one Wilma's talk sets; here it silences Barny's cry at entry 2. Flag 459,
    // set with his thanks, reduces the next talk to a greeting, and 173 without 113 or 116 leaves
    // him without a line.
    const DialogueCase cases[] = {
        {"cut off by the fire", {}, 0, {}, {}, 1, {}, 0},
        {"his thanks once his mother is home", {173, 113}, 0, {}, {}, 2, {{459, 1}}, 0},
        {"after his thanks: a greeting", {173, 113, 459}, 0, {}, {}, 1, {}, 0},
        {"asks for his mother's rescue", {173, 116}, 0, {}, {}, 2, {}, 0},
        {"out of the fire, not yet safe: nothing", {173}, 0, {}, {}, 0, {}, 0, false},
        {"cries for help as the avatar comes near", {}, 2, {}, {}, 1, {}, 0},
        {"safe: no cry", {116}, 2, {}, {}, 0, {}, 0, false},
        {"started by the world: the warning and the journal", {}, 100, {}, {}, 3, {{680, 1}}, 1},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Barny, c);
}

TEST_F(MillbrookOutskirtsTest, Tristan)
{
    // In a trigger pair the second number tells which of the character's triggers runs; in a fight
    // pair it is the opponent, 0 being the avatar.
    const std::vector<std::pair<int, int>> trigger = {{Tristan, 1}};
    const std::vector<std::pair<int, int>> fight = {{Tristan, 0}};
    // The three answers differ in their line count, 5, 4 or 6, but each sets 739, runs the trigger
    // and starts the fight. With 739 set beforehand the words are skipped, while trigger and fight
    // still come.
    const DialogueCase cases[] = {
        {"release the woman", {}, 100, {6}, {{6, 5, 4}}, 5, {{739, 1}}, 0, true, trigger, fight},
        {"who are you", {}, 100, {5}, {{6, 5, 4}}, 4, {{739, 1}}, 0, true, trigger, fight},
        {"I will leave", {}, 100, {4}, {{6, 5, 4}}, 6, {{739, 1}}, 0, true, trigger, fight},
        // Unstaged, the fight starts in the combat system at once.
        {"the fight begun: straight to it", {739}, 100, {}, {}, 0, {}, 0, false, trigger, fight},
        {"the player's talk ends at once", {}, 0, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Tristan, c);
    // Played again because the last case of the loop speaks no line, and lines[1] below needs a
    // talk that has some.
    runDialogueCase(rig, Tristan, cases[0]);
    EXPECT_EQ(rig.lines[1].speaker, Wilma) << "Wilma begs in his talk";
}

TEST_F(MillbrookOutskirtsTest, Ugh)
{
    const std::vector<std::pair<int, int>> fight = {{Ugh, 0}};
    // Ugh's trigger number tells the outcome: 2 goes with the fight, 3 with the answer of state 5,
    // which brings none. Trigger 1, for the toll paid, appears in UghToll.
    const DialogueCase cases[] = {
        {"fewer than ten gold: the fight", {}, 100, {4}, {{4, 5, 6}}, 4, {}, 0, true, {{Ugh, 2}}, fight},
        {"cannot count", {}, 100, {5}, {{4, 5, 6}}, 3, {}, 0, true, {{Ugh, 3}}},
        {"refuses: the avatar's trigger, then the fight", {}, 100, {6}, {{4, 5, 6}}, 3, {}, 0, true,
         {{0, 1}, {Ugh, 2}}, fight},
        {"let pass: not a word", {755}, 100, {}, {}, 0, {}, 0, false},
        {"the player's talk ends at once", {}, 0, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Ugh, c);
    // Flag 755 silences entry 100, as the table shows, but must not silence these five: each still
    // says one line.
    for (int entry = 101; entry <= 105; ++entry) {
        DialogueCase count{"counting, whatever 755 holds", {755}, entry, {}, {}, 1, {}, 0, false};
        runDialogueCase(rig, Ugh, count);
    }
}

TEST_F(MillbrookOutskirtsTest, UghFramesEveryLineFromAfar)
{
    rig.pickStates = {5};
    rig.start(talkHandlerOf(Ugh), Ugh, 100);
    ASSERT_TRUE(rig.runUntilEnded());
    // Without this check a talk that recorded no shots would pass, since the loop would have
    // nothing to compare.
    ASSERT_FALSE(rig.shots.empty());
    for (const TalkRig::Shot& shot : rig.shots)
        EXPECT_GE(shot.distance, UghConversationProcess::MinDistance);
}

// Ugh with real inventories: ten coins pay the toll (he adds them to his purse), nine mean the fight.
TEST(UghToll, TenGoldPayAndNineBringTheFight)
{
    constexpr int Gold = ScriptServices::GoldType;
    TalkRig rig{{{Ugh, "Ugh"}}, TalkRig::WithItems};
    struct Case {
        int gold;
        bool pays;
    };
    // The price itself, one coin above it and one below: 10 leaves 0, 11 leaves 1, and 9 must stay
    // whole.
    for (const Case c : {Case{10, true}, Case{11, true}, Case{9, false}}) {
        SCOPED_TRACE(c.gold);
        rig.emptyInventory(0);
        // Both purses are emptied before they are filled, so the sums below are exact: Ugh holds 5
        // and ends with 5 + 10 = 15, or with his 5 if he is not paid.
        rig.emptyInventory(Ugh);
        ASSERT_NE(rig.give(0, Gold, c.gold), nullptr);
        ASSERT_NE(rig.give(Ugh, Gold, 5), nullptr);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Ugh), Ugh, 100, {}, {4}));
        EXPECT_EQ(rig.quantity(0, Gold), c.pays ? c.gold - 10 : c.gold);
        EXPECT_EQ(rig.quantity(Ugh, Gold), c.pays ? 15 : 5);
        EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Ugh, c.pays ? 1 : 2}}));
        EXPECT_EQ(rig.fights.size(), c.pays ? 0u : 1u);
        // The pick is state 4 in each case; the third line shows which way the gold sent the talk.
        EXPECT_EQ(rig.spoken()[2], c.pays ? "Here is your toll." : "I do not have ten gold.");
    }
}

TEST_F(MillbrookOutskirtsTest, GoblinBoss)
{
    runDialogueCase(rig, Boss,
                    {"gloats in passing and attacks (unstaged: in the combat system at once)", {}, 100, {}, {}, 3,
                     {}, 0, false, {{Boss, 1}}, {{Boss, 0}}});
    rig.reset();
    // Marked after the reset, so that it holds when the talk starts. The record lies in the global
    // npcTable, not in the rig.
    npcTable[Boss].flags |= NPCRecord::flagDead;
    rig.start(talkHandlerOf(Boss), Boss, 100);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_TRUE(rig.lines.empty()) << "nothing once he is dead";
    EXPECT_TRUE(rig.triggers.empty());
}

TEST_F(MillbrookOutskirtsTest, WalkerEndsEveryPathOfEveryEntry)
{
    // Each set is walked for every character, though it matters to few: 116 to Wilma and Barny,
    // 173 with 113 to Barny, 739 to Tristan and 755 to Ugh.
    const std::vector<std::map<int, int>> flagSets = {{}, {{116, 1}}, {{173, 1}, {113, 1}}, {{739, 1}}, {{755, 1}}};
    walkEveryEntry(rig, Wilma, {0}, flagSets);
    walkEveryEntry(rig, Barny, {0, 2, 100}, flagSets);
    // Tristan and Ugh are not walked from entry 0, where the talk ends without a line, as their
    // tables show.
    walkEveryEntry(rig, Tristan, {100}, flagSets);
    walkEveryEntry(rig, Ugh, {100, 101, 102, 103, 104, 105}, flagSets);
    walkEveryEntry(rig, Boss, {100}, flagSets);
}

} // namespace
