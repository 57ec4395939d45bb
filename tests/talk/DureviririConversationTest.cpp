/*
 * Runs Dureviriri's conversation from chosen entries and compares the recorded lines, menus,
 * triggers and camera moves with what each entry should give. The fixture holds one rig with
 * Dureviriri, the Gypsy and the Daughter, and its helper resets that rig, queues the picks, starts
 * the entry and runs it to the end. Expectations therefore describe the latest talk only. The
 * handler comes from talk table 9, so the table's link to the class is exercised too.
 */
#include "talk/TalkTables.h"
#include "talk/dialogues/DureviririConversationProcess.h"
#include "tests/talk/DialogueCases.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int Dureviriri = DureviririConversationProcess::Npc;
constexpr int Gypsy = DureviririConversationProcess::Gypsy;
constexpr int Daughter = DureviririConversationProcess::Daughter;

class DureviririConversationTest : public ::testing::Test {
protected:
    TalkRig rig{{{Dureviriri, "Dureviriri"}, {Gypsy, "Gypsy"}, {Daughter, "Daughter"}}};

    void talk(int entry, std::vector<int> picks = {})
    {
        rig.reset();
        rig.pickStates.assign(picks.begin(), picks.end());
        rig.start(talkTableHandler(9, Dureviriri), Dureviriri, entry);
        ASSERT_TRUE(rig.runUntilEnded());
    }
};

TEST_F(DureviririConversationTest, GivingTheLensesGloatsAndRefusingEndsWithoutTheHandBack)
{
    // A running camera is simulated for both talks, since the staging and its undoing are part of
    // what is compared: one return move after giving the lenses, none after refusing.
    rig.cameraRunning = true;
    talk(108, {7, 5});
    EXPECT_EQ(rig.offers[0].states, (std::vector<int>{7, 6, 5, 4}));
    EXPECT_EQ(rig.offers[1].states, (std::vector<int>{6, 5, 4}));
    EXPECT_EQ(rig.spoken().back(), "Fool, so easily deceived. Thou hast handed me all I need.");
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Dureviriri, 2}}));
    EXPECT_EQ(rig.returnMoves, 1);

    // Picking 6 removes it from the menu, leaving {7, 5, 4}, and 4 then refuses. That fires
    // trigger 3 instead of 2 and adds no line after the choice.
    talk(108, {6, 4});
    EXPECT_EQ(rig.offers[1].states, (std::vector<int>{7, 5, 4}));
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Dureviriri, 3}}));
    EXPECT_EQ(rig.lines.size(), 3u) << "no further line";
    EXPECT_EQ(rig.returnMoves, 0);
    EXPECT_FALSE(rig.controlSwitches.empty()) << "the staging is still undone";
    rig.cameraRunning = false;
}

TEST_F(DureviririConversationTest, EachRerovEntrySaysItsOneLine)
{
    const struct {
        int entry;
        std::vector<int> speakers;
    } cases[] = {
        {120, {Dureviriri}}, {121, {Gypsy}},    {122, {Dureviriri}}, {123, {}},
        {124, {Dureviriri}}, {125, {Daughter, Gypsy}}, {126, {0}}, {127, {Dureviriri}},
        {128, {0}},          {129, {Dureviriri}}, {130, {Dureviriri, Dureviriri, Dureviriri}},
        {131, {Dureviriri}}, {106, {Dureviriri}}, {107, {0}}, {109, {Dureviriri}}, {111, {0}},
    };
    for (const auto& c : cases) {
        talk(c.entry);
        std::vector<int> speakers;
        for (const TalkRig::Line& line : rig.lines) {
            speakers.push_back(line.speaker);
            EXPECT_EQ(line.displayMode, 1) << c.entry << " unstaged";
        }
        EXPECT_EQ(speakers, c.speakers) << c.entry;
    }
    // Entries 123 and 130 are run again because the helper's reset discards the records of the
    // earlier run, and the loop above looked at lines only.
    talk(123);
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Dureviriri, 1}}));
    talk(130);
    EXPECT_EQ(rig.journal.size(), 1u);
    for (int entry : {0, 1, 2, 3}) {
        talk(entry);
        EXPECT_TRUE(rig.lines.empty()) << entry;
    }
}

// The daughter's record missing from the loaded table: the talk goes on without her.
TEST_F(DureviririConversationTest, GoesOnWithoutTheDaughtersRecord)
{
    expectGoesOnWithout(rig, talkTableHandler(9, Dureviriri), Dureviriri, 120, Daughter,
                        "DureviririConversationProcess");
}

} // namespace
