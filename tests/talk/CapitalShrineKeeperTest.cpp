// Sarah, Margery and Lydia of the capital through the talk rig: a table of cases per class, Sarah's
// journal heading, Margery's approach by area and weather, Lydia's food, and the walker.

#include "talk/GlobalFlags.h"
#include "talk/dialogues/LydiaConversationProcess.h"
#include "talk/dialogues/MargeryConversationProcess.h"
#include "talk/dialogues/SarahConversationProcess.h"
#include "tests/support/RainyWorld.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Drives the conversation handlers of Sarah, Margery and Lydia through a TalkRig and compares what
// a talk leaves behind: lines spoken, options offered, flags changed, journal entries and items.
// Plain cases are table rows passed to runDialogueCase. Checks that a row cannot express call
// rig.talkFrom with an entry, the flags to set and the picks, then read the rig's records. A pick
// names the target state of an option, not its position in the offer. The tests that count or
// carry items use a second fixture with its own rig.
constexpr int Sarah = SarahConversationProcess::Npc;
constexpr int Margery = MargeryConversationProcess::Npc;
constexpr int Lydia = LydiaConversationProcess::Npc;
constexpr int Heart = 4956;
constexpr int Food = LydiaConversationProcess::Food;

class CapitalShrineKeeperTest : public ::testing::Test {
protected:
    TalkRig rig{{{Sarah, "Sarah"}, {Margery, "Margery"}, {Lydia, "Lydia"}}};
};

TEST_F(CapitalShrineKeeperTest, Sarah)
{
    // A row gives the flags set beforehand, the entry, the picks, the options expected at each
    // offer, the line count, the flags changed and the number of journal entries. Picks and offers
    // run in step: in the second row 6 is taken from {6, 7, 4, 10}, then 9 from {9, 8, 10}. Flags
    // and journal entries need not match in number. Flag 65 changes without an entry in the shrine
    // row, so the four flags of the second row come with three entries.
    const DialogueCase cases[] = {
        {"restored: her praise", {2}, 0, {}, {}, 3, {}, 0},
        {"first talk: the shrines, then the mantra", {}, 0, {6, 9, 13, 16, 10},
         {{6, 7, 4, 10}, {9, 8, 10}, {13, 12, 11, 10}, {16, 15, 10}, {15, 14, 10}}, 12,
         {{65, 1}, {523, 1}, {526, 1}, {527, 1}}, 3},
        {"the columns twice: the vision's entry twice", {}, 0, {6, 9, 12, 15, 14, 15, 10},
         {{6, 7, 4, 10}, {9, 8, 10}, {13, 12, 11, 10}, {15, 14, 13, 10}, {17, 16, 14, 10}, {13, 15, 10},
          {17, 16, 14, 10}},
         21, {{65, 1}, {523, 1}, {526, 1}, {524, 1}, {63, 1}, {529, 1}}, 6},
        {"all told, without the Heart: asked about the sigil", {65, 63, 527}, 0, {}, {}, 4, {}, 0},
        {"started with the way to the shrine", {}, 5, {10}, {{7, 6, 10}}, 3, {{523, 1}, {528, 1}}, 2},
        {"been to the shrine: the farewell alone", {77}, 0, {10}, {{6, 7, 4, 10}}, 3, {{65, 1}}, 0},
        {"approach: a blessing", {}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Sarah, c);
}

// Whichever state writes the first guarded entry, the heading goes in once, just before it.
TEST_F(CapitalShrineKeeperTest, SarahHeadingPrecedesHerFirstGuardedEntry)
{
    const std::string heading =
        "I met Sarah, keeper of the shrine of compassion, who told me much about the shrine and the world:";
    struct Case {
        const char* what;
        int entry;
        std::vector<int> picks;
        std::size_t entries;
    };
    // The entry count includes the heading: "the way" expects 2, the heading and the entry it
    // introduces. The last row expects none at all, which shows that the heading does not appear
    // by itself.
    const Case cases[] = {
        {"the way", 5, {10}, 2},
        {"the sigil after the chain of events", 0, {6, 9, 12, 14, 10}, 4},
        {"the way to Scornhold after the vision", 0, {6, 9, 12, 15, 17, 10}, 5},
        {"the vision alone writes no heading", 0, {7, 19, 10}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Sarah), Sarah, c.entry, {}, c.picks));
        ASSERT_EQ(rig.journal.size(), c.entries);
        // Comparing with i == 0 checks both directions: the first entry must carry the heading and
        // no later one may repeat it.
        for (std::size_t i = 0; i < rig.journal.size(); ++i) {
            EXPECT_EQ(rig.journal[i].find("I met Sarah") != std::string::npos, i == 0) << i;
        }
        // The last row leaves the journal empty, and front() on an empty container is undefined.
        if (!rig.journal.empty()) {
            EXPECT_NE(rig.journal.front().find(heading), std::string::npos);
        }
    }
}

TEST_F(CapitalShrineKeeperTest, Margery)
{
    // A question once asked drops out of the next offer: picking 6 from {6, 5, 4} leaves {5, 4},
    // and picking 5 leaves {6, 4}. State 4 stays on offer as the way out.
    const DialogueCase cases[] = {
        {"her name", {}, 0, {6, 4}, {{6, 5, 4}, {5, 4}}, 4, {}, 0},
        {"the wise mayor", {}, 0, {5, 4}, {{6, 5, 4}, {6, 4}}, 5, {}, 0},
        {"approach in clear weather: she scolds", {}, 2, {}, {}, 2, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Margery, c);
}

// Standing in the square of the speech she says nothing, whatever the weather; elsewhere rain ends
// her sweeping with one unstaged line.
TEST_F(CapitalShrineKeeperTest, MargeryApproachFollowsTheSquareThenTheWeather)
{
    RigAreas areas;
    RainyWorld rain;
    struct Case {
        bool inSquare;
        bool raining;
        std::size_t lines;
        bool staged;
    };
    const Case cases[] = {{true, false, 0, false}, {true, true, 0, false}, {false, true, 1, false},
                          {false, false, 2, true}};
    // install hands back the world that was in place before. It is kept here for the rows without
    // rain and for the final restore, which must come before rain goes out of scope.
    WeatherWorld* const dry = WeatherWorld::install(&rain);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "square " << c.inSquare << " rain " << c.raining);
        // Area 4 stands for the square and area 5 for anywhere else, so some area is covered in
        // each row and only its number decides.
        areas.cover(c.inSquare ? std::vector<int>{4} : std::vector<int>{5});
        WeatherWorld::install(c.raining ? &rain : dry);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Margery), Margery, 2, {}));
        EXPECT_EQ(rig.lines.size(), c.lines);
        // Staging is read from the music: a talk that set no scale was not staged.
        EXPECT_EQ(!rig.musicScales.empty(), c.staged);
    }
    WeatherWorld::install(dry);
}

TEST_F(CapitalShrineKeeperTest, Lydia)
{
    const DialogueCase cases[] = {
        {"before the restoration: the ruler and food, none given", {}, 0, {8, 5, 4}, {{8, 5, 4}, {5, 4}, {8, 4}}, 5,
         {}, 0},
        {"after it: food handed over", {2}, 0, {}, {}, 1, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Lydia, c);
}

TEST_F(CapitalShrineKeeperTest, WalkerEndsEveryPathOfEveryEntry)
{
    // The three keepers share these sets, so a set added for one of them is walked for the others
    // too. The entries are the ones the tables above start from.
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{2, 1}}, {{65, 1}, {63, 1}, {527, 1}}, {{77, 1}}};
    walkEveryEntry(rig, Sarah, {0, 2, 5}, flagSets, 2000, 5);
    walkEveryEntry(rig, Margery, {0, 2}, flagSets);
    walkEveryEntry(rig, Lydia, {0}, flagSets);
}

// Items: Lydia's food arrives whether or not the avatar carried food (a new stack of three when he
// carried none), at every talk after the restoration; Sarah urges haste when he carries the Heart.
class CapitalShrineKeeperItemsTest : public ::testing::Test {
protected:
    // Margery is left out because neither item test talks to her. Both tests empty the avatar's
    // pack first, since they depend on exactly what he carries.
    TalkRig rig{{{Sarah, "Sarah"}, {Lydia, "Lydia"}}, TalkRig::WithItems, {Food, Heart}};
};

TEST_F(CapitalShrineKeeperItemsTest, LydiaFoodArrivesWithOrWithoutAStack)
{
    // With 2 carried the count goes 2, 5, 8; with none it goes 0, 3, 6. The sums rely on the pack
    // lasting from one talkFrom to the next, while the flags are given anew with each call.
    for (int carried : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "carried " << carried);
        rig.emptyInventory(0);
        // Skipping the call for 0 makes the first round start with no stack at all, so the food
        // has to create one.
        if (carried)
            rig.give(0, Food, carried);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Lydia), Lydia, 0, {}));
        EXPECT_EQ(rig.quantity(0, Food), carried) << "nothing before the restoration";
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Lydia), Lydia, 0, {2}));
        EXPECT_EQ(rig.quantity(0, Food), carried + 3);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Lydia), Lydia, 0, {2}));
        EXPECT_EQ(rig.quantity(0, Food), carried + 6);
        EXPECT_EQ(rig.held(0, Food).size(), 1u) << "one stack";
    }
}

TEST_F(CapitalShrineKeeperItemsTest, SarahUrgesHasteWhenTheHeartIsCarried)
{
    rig.emptyInventory(0);
    rig.give(0, Heart);
    // These are the flags of the "all told, without the Heart" row, which expects four lines. Only
    // the carried Heart differs, and it cuts the talk to two lines with nothing to choose.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Sarah), Sarah, 0, {65, 63, 527}));
    EXPECT_EQ(rig.lines.size(), 2u);
    EXPECT_TRUE(rig.offers.empty());
}

} // namespace
