// The seer's reading through the talk rig: the knock-out of the eight virtues, the flags it sets,
// the levels it resets and the journey's put-off and finished endings.
#include "core/Random.h"
#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "talk/TalkTables.h"
#include "talk/dialogues/GypsyConversationProcess.h"
#include "talk/dialogues/GypsyQuestions.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int Seer = GypsyConversationProcess::Npc;

// The pair whose question the prompt is, or (-1, -1).
std::pair<int, int> pairOfPrompt(const std::string& prompt)
{
    // Tries the 28 pairs with low below high, since a question is looked up with the smaller
    // virtue first. A prompt that matches none, such as a choice about the journey, gives the (-1,
    // -1) that questions() filters out.
    for (int low = 0; low < 8; ++low) {
        for (int high = low + 1; high < 8; ++high) {
            if (prompt == gypsyQuestion(low, high)->question)
                return {low, high};
        }
    }
    return {-1, -1};
}

class GypsyConversationTest : public ::testing::Test {
protected:
    TalkRig rig{{{Seer, "Gypsy"}}};

    void talk(int entry, std::initializer_list<int> flags, std::initializer_list<int> picks = {})
    {
        // Flags and picks follow the reset and come before the start, so that the talk begins with
        // just these. The assertion at the end leaves only this helper, not the test that called
        // it.
        rig.reset();
        for (int flag : flags)
            GlobalFlags::set(flag, 1);
        rig.pickStates.assign(picks.begin(), picks.end());
        rig.start(talkHandlerOf(Seer), Seer, entry);
        ASSERT_TRUE(rig.runUntilEnded());
    }

    // The offers of the reading's questions, in order.
    std::vector<TalkRig::Offer> questions() const
    {
        // A reading also offers choices about the journey. Only prompts that belong to a pair of
        // virtues are kept, so the size is the number of questions asked.
        std::vector<TalkRig::Offer> asked;
        for (const TalkRig::Offer& offer : rig.offers)
            if (pairOfPrompt(offer.prompt).first >= 0)
                asked.push_back(offer);
        return asked;
    }
};

TEST_F(GypsyConversationTest, TableNineBindsTheSeer)
{
    EXPECT_NE(talkHandlerOf(Seer), nullptr);
    // A binding that fell back to the general handler would pass the first check but fail this
    // one.
    EXPECT_NE(talkHandlerOf(Seer), talkHandler);
}

TEST_F(GypsyConversationTest, TheFirstShownAnswerAlwaysGivesHumilityAndTheSecondHonesty)
{
    struct Case {
        int position;
        int virtue;
    };
    // The answers are shown with the higher virtue first. Taking position 0 every time lets the
    // higher number win each question, so 7 is never beaten; position 1 lets the lower one win,
    // which leaves 0.
    for (const Case c : {Case{0, 7}, Case{1, 0}}) {
        // The seed may change which virtues meet, but with the same position taken throughout the
        // winner must stay the same for all four.
        for (std::uint32_t seed : {1u, 77u, 4242u, 900001u}) {
            seedRandom(seed);
            rig.reset();
            // Starting strength other than 0 makes the reset visible: 2 must come down to 0 by the
            // end of the talk.
            npcTable[0].setStrength(2);
            npcTable[0].setDexterity(3);
            npcTable[0].setIntelligence(2);
            // Prepared, then ready, then the seven answers.
            rig.pickStates = {5, 8};
            rig.start(talkHandlerOf(Seer), Seer, 101);
            for (int i = 0; i < 7; ++i)
                rig.pickPositions.push_back(c.position);
            // The journey choices are picked by state: keep the positions for the reading.
            ASSERT_TRUE(rig.runUntilEnded());
            const auto asked = questions();
            // Eight virtues in a knock-out need 4, 2 and 1 questions, 7 in all.
            ASSERT_EQ(asked.size(), 7u) << "seed " << seed;
            std::set<int> firstStage;
            std::set<std::pair<int, int>> pairs;
            for (std::size_t i = 0; i < asked.size(); ++i) {
                const auto pair = pairOfPrompt(asked[i].prompt);
                EXPECT_LT(pair.first, pair.second);
                pairs.insert(pair);
                EXPECT_EQ(asked[i].states, (std::vector<int>{11, 10})) << "the higher virtue's answer first";
                // The first four questions are the first stage. Their four pairs must name eight
                // different virtues, so nobody is left out or asked about twice.
                if (i < 4) {
                    firstStage.insert(pair.first);
                    firstStage.insert(pair.second);
                }
            }
            EXPECT_EQ(firstStage.size(), 8u) << "stage 1 pairs all eight virtues, seed " << seed;
            // A virtue that loses doesn't return, so no pair can be asked about a second time.
            EXPECT_EQ(pairs.size(), 7u);
            EXPECT_EQ(GlobalFlags::get(GypsyConversationProcess::ChosenVirtue), c.virtue) << "seed " << seed;
            EXPECT_EQ(GlobalFlags::get(GypsyConversationProcess::CreationDone), 1);
            EXPECT_EQ(npcTable[0].strength, 0);
            EXPECT_EQ(npcTable[0].maxHitPoints, 30);
            // Hit points and mana are filled up to their new maxima, 30 and 10, and not merely
            // capped.
            EXPECT_EQ(npcTable[0].hitPoints, 30);
            EXPECT_EQ(npcTable[0].maxMana, 10);
            EXPECT_EQ(npcTable[0].mana, 10);
            EXPECT_EQ(rig.journal.size(), 1u);
            EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Seer, 1}}));
        }
    }
}

TEST_F(GypsyConversationTest, EveryPathToTheReadingAsksSevenQuestionsAndEndsWithTheChosenVirtueAnnounced)
{
    // States 6 and 9 are detours that return to a choice; 5 and 8 are the answers that lead on to
    // the reading. No picks are left for the questions, so the rig answers them itself, and the
    // winner isn't known in advance.
    talk(101, {}, {6, 5, 9, 8});
    EXPECT_EQ(questions().size(), 7u);
    const int virtue = GlobalFlags::get(GypsyConversationProcess::ChosenVirtue);
    EXPECT_EQ(rig.spoken().back(), "Go now to Esterwold.");
    // The virtue announced depends on the answers, so the search is for words that don't name it.
    bool announced = false;
    for (const std::string& line : rig.spoken())
        announced |= line.find("guides thee") != std::string::npos;
    EXPECT_TRUE(announced) << virtue;
}

TEST_F(GypsyConversationTest, PuttingOffAndComingBackAndTheEndingsAfterCreation)
{
    // State 7 puts the journey off. The talk ends after one choice, and PutOff must be the only
    // flag that changes.
    talk(101, {}, {7});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{GypsyConversationProcess::PutOff, 1}}));
    ASSERT_EQ(rig.offers.size(), 1u);
    // State 5 stands twice in the offer, as two answers lead to the same place.
    EXPECT_EQ(rig.offers[0].states, (std::vector<int>{5, 6, 5, 7})) << "choices in shown order";

    // With PutOff set the same entry opens with another greeting, and the avatar can put the
    // journey off once more.
    talk(101, {GypsyConversationProcess::PutOff}, {7});
    ASSERT_FALSE(rig.spoken().empty());
    EXPECT_EQ(rig.spoken().front(), "Thou hast come back. Art thou prepared now?");
    EXPECT_EQ(rig.offers.size(), 1u);

    talk(1, {GypsyConversationProcess::CreationDone});
    EXPECT_EQ(rig.spoken(), (std::vector<std::string>{"Why dost thou linger? Hurry to Esterwold, the portal waits."}));
    talk(2, {GypsyConversationProcess::CreationDone});
    ASSERT_EQ(rig.lines.size(), 1u);
    EXPECT_EQ(rig.lines[0].displayMode, 1) << "the chant is unstaged";
    // After creation, entry 101 says nothing and changes no flag, so the virtue already chosen
    // can't be overwritten by a second reading.
    talk(101, {GypsyConversationProcess::CreationDone});
    EXPECT_TRUE(rig.spoken().empty());
    EXPECT_TRUE(rig.changedFlags().empty());
}

// A line's camera block as the script left it: the defaults are 150 and 100, offset 30, pitch -20,
// angle 60 and flags 63.
struct ExpectedShot {
    const char* line;
    // The values in the tables below follow the order of these fields; second is compared with
    // secondDistance.
    int mode;
    float distance, second;
    int angleOffset, pitch, shot6Angle, flags;
};

void expectShots(const std::vector<TalkRig::Line>& lines, const std::vector<ExpectedShot>& shots)
{
    for (const ExpectedShot& want : shots) {
        SCOPED_TRACE(want.line);
        // Lines are found by their text, and the first match counts. The order of the lines isn't
        // checked, and lines missing from the table are ignored.
        const auto line =
            std::find_if(lines.begin(), lines.end(), [&](const TalkRig::Line& l) { return l.text == want.line; });
        // Leaves the helper when a line was never spoken, so that the end iterator isn't read
        // below.
        ASSERT_NE(line, lines.end());
        const CameraBlock& got = line->camera;
        EXPECT_EQ(got.shotMode, want.mode);
        EXPECT_FLOAT_EQ(got.distance, want.distance);
        EXPECT_FLOAT_EQ(got.secondDistance, want.second);
        EXPECT_EQ(got.angleOffset, want.angleOffset);
        EXPECT_EQ(got.pitch, want.pitch);
        EXPECT_EQ(got.shot6Angle, want.shot6Angle);
        EXPECT_EQ(got.shotFlags, want.flags);
    }
}

TEST_F(GypsyConversationTest, TheScriptSetsTheShotsOfItsLinesAndFramesItsChoices)
{
    // Both detours and then the refusal at the second choice, which visits the lines before the
    // reading without starting it.
    talk(101, {}, {6, 5, 9, 7});
    // A shot holds for its own line. The greeting has distances 250 and 120, and the line after it
    // is back at 150 and 100 with mode 0. A line that the script gives no shot must therefore show
    // the defaults again.
    expectShots(rig.lines, {
                               {"Greetings, Avatar. I have waited long for thee.", 7, 250, 120, 0, -10, 60, 0x2B},
                               {"Thy greatest challenge lies before thee.", 0, 150, 100, 30, -20, 60, 63},
                               {"It is the final battle for the world itself.", 0, 150, 100, 30, -20, 60, 63},
                               {"If thou takest this journey,", 0, 150, 100, 30, -20, 60, 63},
                               {"thou shalt never return to the land thou knowest.", 6, 120, 100, 30, -10, 60, 0x0B},
                               {"Art thou prepared?", 0, 150, 100, 30, -20, 60, 63},
                               {"Search this forest first.", 2, 150, 100, 30, -20, 60, 0x0B},
                               {"Learn to swim and to fight here, where it is safe.", 0, 150, 100, 30, -20, 60, 63},
                               {"Thou hast long been the saviour of this world.", 2, 150, 100, 0, -10, 60, 0x2B},
                               {"Eight journeys thou hast made before this one.", 2, 150, 100, 0, -10, 60, 0x0B},
                               {"This time thou must finish the task.", 6, 150, 100, 0, -10, -20, 0x0B},
                               {"Thy future lies upon another path.", 0, 150, 100, 30, -20, 60, 63},
                               {"That I cannot see.", 2, 150, 100, 30, -20, 60, 0x0B},
                               {"Art thou ready?", 0, 150, 100, 30, -20, 60, 63},
                               {"I understand.", 2, 150, 100, 0, -20, 60, 0x0B},
                               {"Come back to me when thou art ready.", 0, 150, 100, 30, -20, 60, 63},
                           });
    // One offer for each of the four picks, as each detour brings one more choice.
    ASSERT_EQ(rig.offers.size(), 4u);
    for (const TalkRig::Offer& offer : rig.offers)
        EXPECT_EQ(offer.cameraMode, 2) << "the choices are framed by a single shot";

    // The reading's opening and the last line.
    seedRandom(5);
    rig.reset();
    // The journey choices take the two states, and the seven positions below are left for the
    // seven questions.
    rig.pickStates = {5, 8};
    for (int i = 0; i < 7; ++i)
        rig.pickPositions.push_back(0);
    rig.start(talkHandlerOf(Seer), Seer, 101);
    ASSERT_TRUE(rig.runUntilEnded());
    // The lines after the first keep the default distances and angles but use mode 2, unlike the
    // plain lines before the reading, which have mode 0.
    expectShots(rig.lines, {
                               {"Then let the reading begin.", 8, 140, 100, -30, -10, 60, 0x2B},
                               {"I shall ask thee seven questions.", 2, 150, 100, 30, -20, 60, 63},
                               {"Thine answers decide how thy journey begins.", 2, 150, 100, 30, -20, 60, 63},
                               {"Go now to Esterwold.", 2, 150, 100, 30, -20, 60, 63},
                           });
}

TEST_F(GypsyConversationTest, ThePathWalkerEndsEveryPathFromEachEntry)
{
    // Five entries, each with no flag and with 433 set, make ten walks.
    for (int entry : {1, 2, 100, 101, 14}) {
        for (const auto& flags : {std::map<int, int>{}, std::map<int, int>{{433, 1}}}) {
            const PathWalk walk = walkPaths(rig, talkHandlerOf(Seer), Seer, entry, flags, 60, 4);
            // A path listed here never came to an end, so one entry in the list is enough to fail.
            EXPECT_TRUE(walk.unended.empty()) << "entry " << entry;
        }
    }
}

} // namespace
