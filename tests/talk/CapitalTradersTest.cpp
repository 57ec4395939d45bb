// Giovanni, Cameron and Bailey through the talk rig: the blacksmith's Duskstone answer, the gem
// cutting one gem a talk in the order ruby, sapphire, emerald, and the outfitter's shop and square.

#include "talk/dialogues/BaileyConversationProcess.h"
#include "talk/dialogues/CameronConversationProcess.h"
#include "talk/dialogues/GiovanniConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

constexpr int Giovanni = GiovanniConversationProcess::Npc;
constexpr int Cameron = CameronConversationProcess::Npc;
constexpr int Bailey = BaileyConversationProcess::Npc;

// GoogleTest builds a new fixture for each TEST_F, so goods assigned to rig.merchantGoods in one
// test don't reach the next. Within a test they stay in force for the rows that follow.
class CapitalTradersTest : public ::testing::Test {
protected:
    TalkRig rig{{{Giovanni, "Giovanni"}, {Cameron, "Cameron"}, {Bailey, "Bailey"}}};
    RigAreas areas;
};

TEST_F(CapitalTradersTest, Giovanni)
{
    // A row gives the flags set beforehand, the entry state, the answers picked in order, the
    // states offered at each question, the number of lines, the flags expected afterwards and the
    // journal entries. With 299 set, Giovanni speaks three lines, sets 461 and adds one entry.
    const DialogueCase away[] = {
        {"away from his smithy: on a break", {}, 0, {}, {}, 1, {}, 0},
        {"Duskstone heard of: Rupert of Ravuvor", {299}, 0, {}, {}, 3, {{461, 1}}, 1},
        {"the approach away from the smithy", {}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : away)
        runDialogueCase(rig, Giovanni, c);
    // The rows above must run before this call: entry 0 without flags gives one line away from the
    // smithy and four once it is covered.
    areas.cover({GiovanniConversationProcess::Smithy});
    const DialogueCase smithy[] = {
        {"in his smithy", {}, 0, {}, {}, 4, {}, 0},
        {"in his smithy, Duskstone asked before", {299, 461}, 0, {}, {}, 4, {}, 0},
        {"the approach: he whistles", {}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : smithy)
        runDialogueCase(rig, Giovanni, c);
}

TEST_F(CapitalTradersTest, CameronWithoutGems)
{
    rig.merchantGoods = {};
    // With no goods, answer 4 is missing and only 5 is offered. Entry 6 still fires Cameron's
    // trigger when there is no gem to cut.
    const DialogueCase cases[] = {
        {"nothing to sell or cut", {}, 0, {5}, {{5}}, 4, {}, 0},
        {"the shop's welcome", {}, 100, {}, {}, 1, {}, 0, false},
        {"after the cutting: the lighthouse keeper", {}, 101, {}, {}, 4, {{558, 1}}, 1},
        {"the cutting with no gem left: nothing taken, the trigger fires", {}, 6, {}, {}, 2, {}, 0, true,
         {{Cameron, 1}}},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Cameron, c);

    rig.merchantGoods = {CameronConversationProcess::Gems};
    // Answer 4 opens the sell page and comes back to the same question, so {4, 5} is offered twice
    // before 5 ends the talk.
    const DialogueCase selling{"gems to sell", {}, 0, {4, 5}, {{4, 5}, {4, 5}}, 5, {}, 0};
    runDialogueCase(rig, Cameron, selling);
    EXPECT_EQ(rig.sellPages, (std::vector<int>{CameronConversationProcess::Gems}));
}

// Carrying all three gems, one talk after another gives up the ruby, the sapphire and the emerald,
// each with its flag and the cutting's trigger; then no cutting is offered.
TEST(CameronGems, TakenOneATalkRubySapphireEmerald)
{
    // This test counts real items in the avatar's inventory, so it builds its own rig with
    // WithItems instead of using the fixture's.
    TalkRig rig{{{Cameron, "Cameron"}}, TalkRig::WithItems};
    rig.reset();
    rig.emptyInventory(0);
    // The gems are given in the reverse of the expected order, so a talk that took them in the
    // order received would fail on the first cut.
    const int gems[] = {CameronConversationProcess::Emerald, CameronConversationProcess::Sapphire,
                        CameronConversationProcess::Ruby};
    for (int gem : gems)
        rig.give(0, gem);
    struct Cut {
        int gem;
        int flag;
    };
    const Cut order[] = {{CameronConversationProcess::Ruby, 362}, {CameronConversationProcess::Sapphire, 363},
                         {CameronConversationProcess::Emerald, 364}};
    // There is no reset between passes, so each talk starts from what the last one left. After the
    // first pass the ruby is at 0 with sapphire and emerald at 1, after the second only the
    // emerald remains.
    for (const Cut& cut : order) {
        SCOPED_TRACE(cut.gem);
        // The list is compared whole below, so the trigger of the previous pass has to go first.
        rig.triggers.clear();
        rig.pickStates = {6};
        rig.start(talkHandlerOf(Cameron), Cameron, 0);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(rig.quantity(0, cut.gem), 0);
        EXPECT_NE(GlobalFlags::get(cut.flag), 0);
        EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Cameron, 1}}));
        // Turns true once the loop has passed the gem just cut, so only the gems behind it in the
        // order are expected to be still there.
        bool later = false;
        for (const Cut& other : order) {
            if (later) {
                EXPECT_EQ(rig.quantity(0, other.gem), 1) << other.gem << " is kept for a later talk";
            }
            later = later || other.gem == cut.gem;
        }
    }
    // Dropping the earlier offers leaves just the fourth talk's question, where 6 must be gone and
    // 5 stand alone.
    rig.offers.clear();
    rig.pickStates = {5};
    rig.start(talkHandlerOf(Cameron), Cameron, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{5}}));
}

TEST_F(CapitalTradersTest, Bailey)
{
    const DialogueCase elsewhere[] = {
        {"away from shop and square", {}, 0, {}, {}, 1, {}, 0},
        {"a greeting from the world", {}, 100, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : elsewhere)
        runDialogueCase(rig, Bailey, c);

    areas.cover({BaileyConversationProcess::Square});
    const DialogueCase square[] = {
        {"the square after the speech", {}, 0, {}, {}, 2, {{27, 1}}, 0},
        {"the square later", {27}, 0, {}, {}, 1, {}, 0},
    };
    for (const DialogueCase& c : square)
        runDialogueCase(rig, Bailey, c);

    areas.cover({BaileyConversationProcess::Shop});
    // In the first row 11 disappears once picked, 10 leads to {5, 6}, and 5 returns to that same
    // question until 6 ends the talk. Taking 10 first adds 13 to the next question, and picking 13
    // removes it. Both orders end with 399 and 415 set.
    const DialogueCase shop[] = {
        {"first visit: his name, his wares, a purchase", {}, 0, {11, 10, 5, 6},
         {{11, 10, 6}, {10, 6}, {5, 6}, {5, 6}}, 7, {{399, 1}, {415, 1}}, 0},
        {"first visit: his wares, then his name", {}, 0, {10, 13, 6}, {{11, 10, 6}, {13, 5, 6}, {5, 6}}, 6,
         {{399, 1}, {415, 1}}, 0},
        {"known shop, name told", {399, 415}, 0, {6}, {{5, 6}}, 2, {}, 0},
    };
    for (const DialogueCase& c : shop)
        runDialogueCase(rig, Bailey, c);

    rig.merchantGoods = {BaileyConversationProcess::Buying};
    // Only 415 is set here, so 13 stays on offer throughout. The goods add 9, and neither 9 nor 5
    // uses up an answer, hence three equal questions.
    const DialogueCase selling{"goods he buys", {415}, 0, {9, 5, 6}, {{13, 5, 9, 6}, {13, 5, 9, 6}, {13, 5, 9, 6}},
                               4, {}, 0};
    runDialogueCase(rig, Bailey, selling);
    EXPECT_EQ(rig.sellPages, (std::vector<int>{BaileyConversationProcess::Buying}));
    EXPECT_EQ(rig.buyPages, (std::vector<int>{BaileyConversationProcess::Goods}));
}

TEST_F(CapitalTradersTest, WalkerEndsEveryPathOfEveryEntry)
{
    const std::vector<std::map<int, int>> flagSets = {{}, {{299, 1}}, {{399, 1}}, {{415, 1}}, {{27, 1}}};
    // Both kinds of goods are present so that the selling answers, Cameron's 4 and Bailey's 9, are
    // among the paths walked.
    rig.merchantGoods = {CameronConversationProcess::Gems, BaileyConversationProcess::Buying};
    walkEveryEntry(rig, Giovanni, {0, 2}, flagSets, 2000, 5);
    walkEveryEntry(rig, Cameron, {0, 100, 101}, flagSets, 2000, 5);
    walkEveryEntry(rig, Bailey, {0, 100}, flagSets, 2000, 5);
    // Entry 0 is walked again for Bailey because away from the shop it is a single line without a
    // question. The shop's answers can be reached only with this area covered.
    areas.cover({BaileyConversationProcess::Shop});
    walkEveryEntry(rig, Bailey, {0}, flagSets, 2000, 5);
}

} // namespace
