// The townsfolk of Vezereve through the talk rig: a table of cases per class (most change their
// lines once the shrine of honesty is restored, flag 49) and the path walker over every entry.

#include "npc/NPCRecord.h"
#include "talk/dialogues/JanusConversationProcess.h"
#include "talk/dialogues/KyraConversationProcess.h"
#include "talk/dialogues/LindaConversationProcess.h"
#include "talk/dialogues/MarkusConversationProcess.h"
#include "talk/dialogues/MarnaConversationProcess.h"
#include "talk/dialogues/PhillipaConversationProcess.h"
#include "talk/dialogues/TommyConversationProcess.h"
#include "talk/dialogues/VezereveGenericFemaleConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks the townsfolk's talks on one rig by rows of flags, entry and picks against the menus,
// lines and flag changes they must give. runDialogueCase leaves the last talk's records on the
// rig, so a test that needs more than a row can hold, such as the speaker, the exact words or the
// trade page, runs one case again and reads them there. Nearly all the cases turn on a single
// flag, and the walker at the end repeats its entries with that flag clear and set.
constexpr int Marna = MarnaConversationProcess::Npc;
constexpr int Markus = MarkusConversationProcess::Npc;
constexpr int Tommy = TommyConversationProcess::Npc;
constexpr int Janus = JanusConversationProcess::Npc;
constexpr int Linda = LindaConversationProcess::Npc;
constexpr int Phillipa = PhillipaConversationProcess::Npc;
constexpr int Kyra = KyraConversationProcess::Npc;
constexpr int Townswoman = VezereveGenericFemaleConversationProcess::Npc;
constexpr int HonestyCleansed = 49;

class VezereveTownsfolkTest : public ::testing::Test {
protected:
    // All eight stand on one rig because some talks need a second person: Tommy speaks in Markus's
    // talk and Linda in that of Janus.
    TalkRig rig{{{Marna, "Marna"},
                 {Markus, "Markus"},
                 {Tommy, "Tommy"},
                 {Janus, "Janus"},
                 {Linda, "Linda"},
                 {Phillipa, "Phillipa"},
                 {Kyra, "Kyra"},
                 {Townswoman, "Vezereve Woman", -1, 1000, 1000, true}}};
};

TEST_F(VezereveTownsfolkTest, Marna)
{
    const DialogueCase cases[] = {
        {"karma, then goodbye", {}, 0, {7, 5}, {{6, 7, 5}, {6, 5}}, 8, {{668, 1}}, 1},
        {"the affliction, then goodbye", {}, 0, {6, 5}, {{6, 7, 5}, {7, 5}}, 4, {}, 0},
        {"after the shrine: the columns", {HonestyCleansed}, 0, {}, {}, 2, {}, 0},
        {"approach remark", {}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Marna, c);
}

TEST_F(VezereveTownsfolkTest, MarkusTalksWithTommy)
{
    // In the second row 14 leads to a menu with 12 in it, which the first menu does not have.
    // Entry 7 starts the talk in the middle, as another talk would.
    const DialogueCase cases[] = {
        {"no Tydus here", {}, 0, {6}, {{14, 6, 13}}, 6, {}, 0},
        {"word gets around", {}, 0, {14, 12}, {{14, 6, 13}, {6, 13, 12}}, 6, {}, 0},
        {"not from here", {}, 0, {13}, {{14, 6, 13}}, 8, {}, 0},
        {"after the shrine: the apology", {HonestyCleansed}, 0, {}, {}, 10, {}, 0},
        {"from outside: it is Thornwick", {}, 7, {}, {}, 3, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Markus, c);
    // After the loop the rig holds the talk of the last row, so the first one is run again before
    // its speakers are read.
    runDialogueCase(rig, Markus, cases[0]);
    EXPECT_EQ(rig.lines[1].speaker, Tommy) << "Tommy is the second participant";
    runDialogueCase(rig, Tommy, {"Tommy alone: one line", {}, 0, {}, {}, 1, {}, 0});
    EXPECT_EQ(rig.spoken(), (std::vector<std::string>{"Welcome to Thornwick!"}));
    runDialogueCase(rig, Tommy, {"Tommy alone after the shrine", {HonestyCleansed}, 0, {}, {}, 1, {}, 0});
    EXPECT_EQ(rig.spoken(), (std::vector<std::string>{"I am sorry we lied. We will never do it again."}));
    runDialogueCase(rig, Tommy, {"no approach remark", {}, 2, {}, {}, 0, {}, 0, false});
}

TEST_F(VezereveTownsfolkTest, JanusTalksWithLinda)
{
    // Entry 2 lets the two gossip without the avatar choosing anything, and flag 49 silences it;
    // the same flag turns the talk at entry 0 into the long apology, which has no menu.
    const DialogueCase cases[] = {
        {"directions: west and east", {}, 0, {5, 7, 9}, {{5, 4}, {7, 6}, {9, 8}}, 5, {}, 0},
        {"left to their gossip", {}, 0, {4}, {{5, 4}}, 1, {}, 0},
        {"after the shrine: the apology", {HonestyCleansed}, 0, {}, {}, 11, {}, 0},
        {"gossip as the avatar comes near", {}, 2, {}, {}, 5, {}, 0, false},
        {"no gossip after the shrine", {HonestyCleansed}, 2, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Janus, c);
    runDialogueCase(rig, Linda, {"Linda alone greets", {}, 0, {}, {}, 1, {}, 0});
}

TEST_F(VezereveTownsfolkTest, Phillipa)
{
    const DialogueCase cases[] = {
        {"her wares", {}, 0, {4}, {{5, 4, 6}}, 1, {}, 0},
        {"no healing needed", {}, 0, {5}, {{5, 4, 6}}, 3, {}, 0},
        {"nothing now", {}, 0, {6}, {{5, 4, 6}}, 2, {}, 0},
        {"welcome at the shop", {}, 100, {}, {}, 1, {}, 0, false},
        {"no approach remark", {}, 2, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Phillipa, c);
    // Run again for its trade page, which the loop has since overwritten with the later rows.
    runDialogueCase(rig, Phillipa, cases[0]);
    EXPECT_EQ(rig.buyPages, (std::vector<int>{PhillipaConversationProcess::MerchantList}));
    EXPECT_TRUE(rig.sellPages.empty());
}

TEST_F(VezereveTownsfolkTest, PhillipaHealsOnlyAHurtAvatarUpToTheMaximum)
{
    rig.reset();
    // Set after the reset and below the maximum, so that the pick heals. The table above makes the
    // same pick with an unhurt avatar and gets the refusal instead.
    npcTable[0].hitPoints = 5;
    rig.pickStates = {5};
    rig.start(talkHandlerOf(Phillipa), Phillipa, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    // Compared with the maximum rather than with a number, so the check holds whatever the rig
    // gives the avatar.
    EXPECT_EQ(npcTable[0].hitPoints, npcTable[0].maxHitPoints);
    EXPECT_EQ(rig.spoken().back(), "Thank you, Phillipa.");
}

TEST_F(VezereveTownsfolkTest, OneLinersChangeWithTheShrine)
{
    runDialogueCase(rig, Kyra, {"rude", {}, 0, {}, {}, 2, {}, 0});
    EXPECT_EQ(rig.spoken().back(), "This is a golden age for Vezereve.");
    runDialogueCase(rig, Kyra, {"sorry", {HonestyCleansed}, 0, {}, {}, 2, {}, 0});
    EXPECT_EQ(rig.spoken().back(), "It was those moons, I tell you.");
    runDialogueCase(rig, Kyra, {"a grunt in passing", {}, 2, {}, {}, 1, {}, 0, false});

    for (bool cleansed : {false, true}) {
        std::set<std::string> remarks;
        // Nothing is seeded here, so the test relies on repetition: with a fair draw, forty talks
        // miss one of two remarks about once in 550 billion runs.
        for (int n = 0; n < 40; ++n) {
            runDialogueCase(rig, Townswoman,
                            {"one remark by a fair draw", cleansed ? std::vector<int>{HonestyCleansed}
                                                                   : std::vector<int>{},
                             0, {}, {}, 1, {}, 0});
            remarks.insert(rig.spoken().front());
        }
        EXPECT_EQ(remarks.size(), 2u) << cleansed;
        // The count of two alone would not show that the remarks changed; this line must be among
        // them before the shrine is restored and absent afterwards.
        EXPECT_EQ(remarks.count("Our ruler is a cruel tyrant."), cleansed ? 0u : 1u);
    }
}

// The people with one remark speak it in their positional voice (speech flag 1), as the other
// regional lines are spoken.
TEST_F(VezereveTownsfolkTest, OneRemarkIsSpokenInThePositionalVoice)
{
    for (int npc : {Linda, Tommy, Townswoman}) {
        SCOPED_TRACE(npc);
        runDialogueCase(rig, npc, {"one remark", {}, 0, {}, {}, 1, {}, 0});
        // Stops here unless there is exactly one line, since front() on an empty list is
        // undefined.
        ASSERT_EQ(rig.lines.size(), 1u);
        EXPECT_TRUE(rig.lines.front().positional) << rig.lines.front().text;
    }
}

TEST_F(VezereveTownsfolkTest, WalkerEndsEveryPathOfEveryEntry)
{
    const std::vector<std::map<int, int>> flagSets = {{}, {{HonestyCleansed, 1}}};
    // Each list holds the entries that have something to say: 2 is the approach, 7 the start from
    // outside for Markus, and 100 the welcome at Phillipa's shop. Tommy and Linda are walked from
    // 0 alone.
    walkEveryEntry(rig, Marna, {0, 2}, flagSets);
    walkEveryEntry(rig, Markus, {0, 7}, flagSets);
    walkEveryEntry(rig, Janus, {0, 2}, flagSets);
    walkEveryEntry(rig, Phillipa, {0, 100}, flagSets);
    walkEveryEntry(rig, Kyra, {0, 2}, flagSets);
    walkEveryEntry(rig, Townswoman, {0}, flagSets);
    walkEveryEntry(rig, Tommy, {0}, flagSets);
    walkEveryEntry(rig, Linda, {0}, flagSets);
}

} // namespace
