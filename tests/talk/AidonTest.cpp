// Aidon, the mayor, through the talk rig: his phases by the story flags, the speech with the
// townsfolk on the square or away from it, the goblin raid the world plays, the rescue and the
// Heart of Compassion, and the charity money.

#include "talk/dialogues/AidonConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace aidontest {

using Mayor = AidonConversationProcess;
constexpr int Aidon = Mayor::Npc;
constexpr int Avatar = 0;
constexpr std::uint16_t AwayFromSquare = 3000;

class AidonTest : public ::testing::Test {
protected:
    // Margery alone gets a position of her own, away from the others, so covering the speech
    // square does not bring her into the speech.
    TalkRig rig{{{Aidon, "Aidon"},
                 {Mayor::PegLegJoe, "Peg Leg Joe"},
                 {Mayor::Bailey, "Bailey"},
                 {Mayor::Leon, "Leon"},
                 {Mayor::Margery, "Margery", -1, AwayFromSquare, 1000}}};
    RigAreas areas;
};

TEST_F(AidonTest, PhasesByTheStoryFlags)
{
    // A row gives the flags set beforehand, the entry, the picks, the states offered at each
    // choice, the number of lines, the flags changed and the journal entries added. In the first
    // row picks 4, 20 and 9 answer three offers in turn; 7 lines are spoken, flags 361 and 544
    // become 1 and one journal entry is added. Some rows continue others: the raid row sets flag
    // 6, which the plea row starts with, and the Heart row sets 757, which takes state 16 out of
    // the next row's offer.
    const DialogueCase cases[] = {
        {"first meeting: the policy and its journal entry", {}, 0, {4, 20, 9},
         {{8, 5, 4, 9}, {21, 20, 11, 9}, {21, 11, 9}}, 7, {{361, 1}, {544, 1}}, 1},
        {"first meeting after seeing the Tapestry", {64}, 0, {9}, {{6, 5, 4, 9}}, 2, {{361, 1}}, 0},
        {"before the raid the later flags change nothing", {2, 114}, 0, {9}, {{8, 5, 4, 9}}, 2, {{361, 1}}, 0},
        {"a return visit with everything known", {361, 403, 63, 401}, 0, {25, 9},
         {{24, 8, 48, 47, 25, 45, 9}, {26, 24, 9}}, 3, {{545, 1}}, 1},
        {"a return visit: help asked", {361}, 0, {48, 49, 9}, {{24, 8, 48, 9}, {49, 24, 9}, {5, 9}}, 5, {}, 0},
        {"after the raid: where the goblins went", {3}, 0, {19, 36}, {{19, 15, 14, 10}, {15, 14, 36}}, 6,
         {{546, 1}, {6, 1}}, 1},
        {"the rescue asked for: one plea", {3, 6}, 0, {}, {}, 1, {}, 0},
        {"rescued, away from his house: the Heart", {3, 114}, 0, {16}, {{18, 16, 10}}, 7, {{757, 1}}, 0},
        {"rescued, the Heart given: the law only", {3, 114, 757}, 0, {18, 10}, {{18, 10}, {10}}, 4, {}, 0},
        {"restored: thanks and Meribeth", {3, 2}, 0, {39, 9}, {{40, 39, 9}, {40, 9}}, 4, {}, 0},
        {"restored, the money promised", {3, 2, 7}, 0, {42, 9}, {{42, 41, 9}, {44, 43, 41, 9}}, 3, {{543, 1}},
         1},
        {"restored, the money matter closed", {3, 2, 7, 402}, 0, {9}, {{41, 9}}, 2, {}, 0},
        {"from the world: the thanks", {}, 33, {}, {}, 1, {}, 0},
        {"from the world: his fear for the children", {}, 22, {9}, {{5, 20, 11, 9}}, 2, {}, 0},
        {"the speech after the raid: nothing", {3}, 100, {}, {}, 0, {}, 0, false},
        {"the raid: a cry for help", {}, 101, {}, {}, 1, {}, 0, false},
        {"the raid: his daughter and Joe's warning", {}, 102, {}, {}, 2, {}, 0, false},
        {"the raid: Joe slays the beast", {}, 103, {}, {}, 4, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Aidon, c);
}

// The flags are those of the table's Heart row, 3 and 114; only the covered house differs. Away
// from it the first offer is 18, 16, 10, while here it is 13, 12, 10, without the Heart's state
// 16. Picking 12 takes it out of the second offer, and 10 ends the talk.
TEST_F(AidonTest, InHisHouseTheRescuedMayorOffersNoHeart)
{
    areas.cover({Mayor::House});
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Aidon), Aidon, 0, {3, 114}, {12, 10}));
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{13, 12, 10}, {13, 10}}));
    EXPECT_EQ(rig.lines.size(), 4u);
}

// Of the townsfolk only those on the square cheer and praise; the speech runs either way and
// hands over to Aidon's trigger.
TEST_F(AidonTest, TheSpeechHearsOnlyTheTownsfolkOnTheSquare)
{
    struct Case {
        const char* name;
        std::vector<int> square;
        std::vector<int> speakers;
    };
    // Aidon speaks the same seven lines in both cases. With the square covered, three more come in
    // between: Bailey after his fifth line, then Leon and Bailey after his seventh, ten in all.
    const Case cases[] = {
        {"nobody on the square", {}, {Aidon, Aidon, Aidon, Aidon, Aidon, Aidon, Aidon}},
        {"Bailey and Leon on it, Margery away",
         {Mayor::SpeechSquare},
         {Aidon, Aidon, Aidon, Aidon, Aidon, Mayor::Bailey, Aidon, Aidon, Mayor::Leon, Mayor::Bailey}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        areas.cover(c.square);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Aidon), Aidon, 100, {}));
        std::vector<int> speakers;
        // Only the order of speakers is compared, so a change of wording does not break this test.
        for (const TalkRig::Line& line : rig.lines)
            speakers.push_back(line.speaker);
        EXPECT_EQ(speakers, c.speakers);
        EXPECT_TRUE(rig.musicScales.empty()) << "never staged";
        EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Aidon, 1}}));
    }
}

TEST_F(AidonTest, AnEntryWithoutACaseEndsLoggedOnce)
{
    rig.start(talkHandlerOf(Aidon), Aidon, 104);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_TRUE(rig.lines.empty());
    // The count must be exactly 1, so a process that logged the message again on a later run would
    // fail here as well.
    EXPECT_EQ(rig.logged("talk: AidonConversationProcess has no case for its state"), 1);
}

TEST_F(AidonTest, WalkerEndsEveryPathOfEveryEntry)
{
    // Each set opens a different stage: nothing known, a return visit with all topics known, the
    // Tapestry seen, after the raid, rescued, restored, and restored with the money promised. The
    // entries walked are those the table and the speech test use; 104, which has no case, is left
    // to the test above.
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{361, 1}, {403, 1}, {63, 1}, {401, 1}}, {{64, 1}}, {{3, 1}}, {{3, 1}, {114, 1}},
        {{3, 1}, {2, 1}}, {{3, 1}, {2, 1}, {7, 1}}};
    walkEveryEntry(rig, Aidon, {0, 22, 33, 100, 101, 102, 103}, flagSets, 3000, 6);
}

TEST(AidonHeartTest, TheHeartMovesFromAidonToTheAvatarOnce)
{
    // This test builds a rig of its own because it needs real items, which the fixture's rig is
    // not set up with.
    TalkRig rig{{{Aidon, "Aidon"}}, TalkRig::WithItems, {Mayor::Heart}};
    // Both inventories start empty, so the counts below can only come from the one Heart given to
    // Aidon.
    rig.emptyInventory(Avatar);
    rig.emptyInventory(Aidon);
    rig.give(Aidon, Mayor::Heart);
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Aidon), Aidon, 0, {3, 114}, {16}));
    EXPECT_TRUE(rig.held(Aidon, Mayor::Heart).empty());
    EXPECT_EQ(rig.held(Avatar, Mayor::Heart).size(), 1u);
    EXPECT_EQ(GlobalFlags::get(757), 1);

    // The second talk goes through start, which takes no flag list, so flag 757 from the first
    // talk still holds. State 16 is therefore not offered again; after 18 only 10 is left, and the
    // avatar still has one Heart.
    rig.pickStates.assign({18, 10});
    rig.start(talkHandlerOf(Aidon), Aidon, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.offeredStates().back(), std::vector<int>{10});
    EXPECT_EQ(rig.held(Avatar, Mayor::Heart).size(), 1u);
}

} // namespace aidontest
