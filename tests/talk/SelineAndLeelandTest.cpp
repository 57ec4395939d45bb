// Seline, her ghost, the sage Joshua and his son Leeland through the talk rig: tables of cases and
// the walker over every entry state.

#include "npc/NPCRecord.h"
#include "talk/dialogues/JoshuaConversationProcess.h"
#include "talk/dialogues/LeelandConversationProcess.h"
#include "talk/dialogues/SelineConversationProcess.h"
#include "talk/dialogues/SelineGhostConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Ghost = SelineGhostConversationProcess::Npc;
constexpr int Leeland = LeelandConversationProcess::Npc;
constexpr int Seline = SelineConversationProcess::Npc;
constexpr int Joshua = JoshuaConversationProcess::Npc;

// The four people share one rig, built anew for each test. It is made without items, so the
// journal trade further down builds its own.
class SelineAndLeelandTest : public ::testing::Test {
protected:
    TalkRig rig{{{Ghost, "Seline Ghost"}, {Leeland, "Leeland"}, {Seline, "Seline"}, {Joshua, "Joshua"}}};
};

TEST_F(SelineAndLeelandTest, SelinesGhost)
{
    // Answers 4 and 5 stand in the same menu, and each is picked once so that both branches run.
    const DialogueCase cases[] = {
        {"sorry: she forgives", {}, 0, {4}, {{5, 4}}, 6, {}, 0},
        {"the Scaleguard", {}, 0, {5}, {{5, 4}}, 5, {}, 0},
        {"a greeting as the avatar comes near", {}, 2, {}, {}, 1, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Ghost, c);
}

TEST_F(SelineAndLeelandTest, Leeland)
{
    // Two trigger lists recur in Leeland's table: code 2 on himself goes with the pleas at entries
    // 100, 102 and 103, and code 3 with his excuses at entry 101. Refusing the first plea for lack
    // of time and meeting him at entry 101 after the third plea trigger nothing.
    const std::vector<std::pair<int, int>> plea = {{Leeland, 2}};
    const std::vector<std::pair<int, int>> excuse = {{Leeland, 3}};
    // The second plea sets flag 44 and the third sets 43, and these steer entries 0 and 101. In
    // the excuses each answer opens a follow-up: picking 26 from {27, 26, 28} offers {30, 27, 28},
    // and after 30 the first menu returns. Answer 28 is always offered and ends the talk.
    const DialogueCase cases[] = {
        {"asks a stranger for help", {}, 0, {}, {}, 1, {}, 0},
        {"between the pleas: nothing", {44}, 0, {}, {}, 0, {}, 0, false},
        {"after the third plea: sorry", {44, 43}, 0, {}, {}, 1, {}, 0},
        {"first plea: where is your father", {}, 100, {5, 8}, {{6, 5, 23}, {8, 9}}, 5, {{665, 1}}, 1, true, plea},
        {"first plea: Esterwold first", {}, 100, {6, 9}, {{6, 5, 23}, {8, 9}}, 2, {}, 0, true, plea},
        {"first plea: no time", {}, 100, {23}, {{6, 5, 23}}, 1, {}, 0},
        {"caught out after the first plea", {}, 101, {}, {}, 6, {}, 0, true, excuse},
        {"his excuses after the second", {44}, 101, {26, 30, 28}, {{27, 26, 28}, {30, 27, 28}, {27, 26, 28}}, 5,
         {}, 0, true, excuse},
        {"the wild goose chase", {44}, 101, {27, 29, 28}, {{27, 26, 28}, {29, 26, 28}, {27, 26, 28}}, 5, {}, 0, true,
         excuse},
        {"after the third: nobody believes a liar", {43}, 101, {}, {}, 2, {}, 0},
        {"second plea, not believed", {}, 102, {14, 16}, {{15, 14}, {17, 16}}, 3, {{44, 1}}, 0, true, plea},
        {"second plea: his mother", {}, 102, {15}, {{15, 14}}, 3, {{44, 1}, {666, 1}}, 1, true, plea},
        {"third plea: doubted, then refused", {}, 103, {19, 22}, {{21, 19, 20}, {20, 22}}, 2, {{43, 1}, {667, 1}}, 1,
         true, plea},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Leeland, c);
}

TEST_F(SelineAndLeelandTest, Seline)
{
    const std::vector<std::pair<int, int>> trigger = {{Seline, 1}};
    // Flags 222 and 381 choose what she says at entry 0, and with neither she is silent. The scene
    // at entry 100 sets 515, and a set 515 keeps it from playing again. Only the branch that
    // teaches the ritual also sets 329.
    const DialogueCase cases[] = {
        {"before the shield: nothing", {}, 0, {}, {}, 0, {}, 0, false},
        {"her farewell after the shrine of spirituality", {222}, 0, {16}, {{14, 16, 15}}, 5, {}, 0},
        {"a greeting in passing", {222}, 2, {}, {}, 1, {}, 0, false},
        {"the moons", {381}, 0, {23, 25, 21}, {{23, 22, 21}, {21, 25}, {21}}, 8, {}, 0},
        {"caught with the shield: the Restore Ritual taught", {}, 100, {17, 13}, {{18, 17, 12}, {19, 13}}, 21,
         {{515, 1}, {329, 1}}, 2, true, trigger},
        {"in a hurry, a warrior who knows the ritual", {}, 100, {12, 18, 19}, {{18, 17, 12}, {18, 17}, {19, 13}},
         16, {{515, 1}}, 1, true, trigger},
        {"the shield scene plays once", {515}, 100, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Seline, c);
    // The teaching scene is run once more because the loop ends on other cases, and the spell has
    // to be looked up right after the scene that grants it. The row is picked by position, so a
    // row added above it must move this index too.
    runDialogueCase(rig, Seline, cases[4]);
    EXPECT_TRUE(npcTable[0].knowsSpell(SelineConversationProcess::RestoreRitual));
}

TEST_F(SelineAndLeelandTest, JoshuaWithoutHisJournal)
{
    // Flag 41 means that he has asked for the journal and 42 that it has been returned. The first
    // talk sets 41, and the later rows start from the flags already set.
    const DialogueCase cases[] = {
        {"saved: he asks for his journal", {}, 0, {6}, {{6, 5}}, 6, {{41, 1}}, 1},
        {"still looking", {41}, 0, {}, {}, 2, {}, 0},
        {"the journal returned: thanks", {41, 42}, 0, {}, {}, 1, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Joshua, c);
}

// Joshua asked for his journal and the avatar carries it: it goes to Joshua, the avatar gets the
// two scrolls, and the return is marked.
TEST(JoshuaWithHisJournal, TheReturnTradesTheJournalForTwoScrolls)
{
    constexpr int JournalType = 4934, FirstScroll = 5354, SecondScroll = 5347;
    // This test needs real items in the avatar's hands, so it uses a plain TEST with a rig made
    // with items instead of the shared fixture.
    TalkRig rig{{{Joshua, "Joshua"}}, TalkRig::WithItems};
    ASSERT_NE(rig.give(0, JournalType), nullptr);
    // Flag 41 is set but 42 is not, and the avatar holds the journal: together these lead to the
    // trade and not to the talk of still looking.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Joshua), Joshua, 0, {41}));
    EXPECT_EQ(rig.spoken(), (std::vector<std::string>{"You found my journal!", "Take these two scrolls as my thanks."}));
    EXPECT_TRUE(rig.held(0, JournalType).empty());
    EXPECT_EQ(rig.tagsNear(Joshua, JournalType), std::vector<int>{0}) << "a new one for him";
    EXPECT_EQ(rig.held(0, FirstScroll).size(), 1u);
    EXPECT_EQ(rig.held(0, SecondScroll).size(), 1u);
    // Only 42 counts as changed, since 41 was already set when the talk began.
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{42, 1}}));
}

TEST_F(SelineAndLeelandTest, WalkerEndsEveryPathOfEveryEntry)
{
    // The sets follow the order in which Leeland's pleas set their flags: none, then 44, then 43
    // and 44 together.
    const std::vector<std::map<int, int>> flagSets = {{}, {{44, 1}}, {{43, 1}, {44, 1}}};
    walkEveryEntry(rig, Ghost, {0, 2}, flagSets);
    walkEveryEntry(rig, Leeland, {0, 100, 101, 102, 103}, flagSets, 1000, 6);
    // Seline and Joshua get flag sets of their own, as their branches hang on other flags than
    // Leeland's. 515 is left out for Seline because it would silence entry 100.
    walkEveryEntry(rig, Seline, {0, 2, 100}, {{}, {{222, 1}}, {{381, 1}}}, 1000, 6);
    walkEveryEntry(rig, Joshua, {0}, {{}, {{41, 1}}, {{41, 1}, {42, 1}}});
}

} // namespace
