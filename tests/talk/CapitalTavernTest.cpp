// The capital's tavern and its impostor through the talk rig: Dara's moods and her tab, Angus's
// questions and barroom talks, Evidious and Farmer Bob across the three phases of flags 2, 12 and 11.

#include "effects/weather/WeatherWorld.h"
#include "npc/NPCRecord.h"
#include "talk/ScriptServices.h"
#include "talk/dialogues/AngusConversationProcess.h"
#include "talk/dialogues/DaraConversationProcess.h"
#include "talk/dialogues/EvidiousConversationProcess.h"
#include "talk/dialogues/FarmerBobConversationProcess.h"
#include "tests/support/RainyWorld.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Checks four tavern talkers against the story phases that flags 2, 12 and 11 mark, mostly as
// table rows run through runDialogueCase on a rig without items. Dara's tab needs real gold, so
// its test builds its own rig with items and holds two talks in a row on the same flags. Rain is
// installed for a single check and taken away again. The last test sends the walker through the
// entries under flag sets that follow the same phases.
constexpr int Dara = DaraConversationProcess::Npc;
constexpr int Angus = AngusConversationProcess::Npc;
constexpr int Evidious = EvidiousConversationProcess::Npc;
constexpr int Bob = FarmerBobConversationProcess::Npc;
constexpr int Gold = ScriptServices::GoldType;

// The storm map: rain everywhere.
class CapitalTavernTest : public ::testing::Test {
protected:
    TalkRig rig{{{Dara, "Dara"}, {Angus, "Angus"}, {Evidious, "Evidious"}, {Bob, "Farmer Bob"}}};
};

TEST_F(CapitalTavernTest, Dara)
{
    // The rows follow the phases: no flags, then 2, then 2 with 12, then 11 added. In the second
    // row the options trade places: picking 12 puts 15 in its slot, picking 15 brings 12 back, and
    // picking 13 then leaves 15 where 13 stood. The last two rows show that the apology depends on
    // flag 28 and not on whether the tab was paid.
    const DialogueCase cases[] = {
        {"before the restoration: her name, a drink and the menu", {}, 0, {21, 14, 11},
         {{21, 14, 13, 12, 11}, {14, 13, 12, 11}, {21, 14, 13, 12, 11}}, 4, {}, 0},
        {"before the restoration: the columns, her temper, the shrine", {}, 0, {12, 15, 13, 11},
         {{21, 14, 13, 12, 11}, {21, 14, 13, 15, 11}, {21, 14, 13, 12, 11}, {21, 14, 15, 12, 11}}, 4, {}, 0},
        {"after the restoration: a drink, then farewell", {2}, 0, {23, 25}, {{23, 25}, {23, 25}}, 3, {}, 0},
        {"the impostor phase: the tab refused", {2, 12}, 0, {18}, {{18, 8}}, 3, {{561, 1}}, 1},
        {"the impostor phase: no gold to pay", {2, 12}, 0, {8}, {{18, 8}}, 3, {{560, 1}}, 1},
        {"the impostor phase, the tab paid: no second demand", {2, 12, 1023}, 0, {25}, {{23, 25}}, 2, {}, 0},
        {"the impostor revealed: her apology", {2, 12, 11}, 0, {}, {}, 3, {{28, 1}}, 0},
        {"the impostor revealed, apologised before", {2, 12, 11, 28}, 0, {}, {}, 1, {}, 0},
        {"the impostor revealed, the tab paid: the apology still", {2, 12, 11, 1023}, 0, {}, {}, 3, {{28, 1}}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Dara, c);
    // A table row has no column for shop pages, so the drink after the restoration is played again
    // here and must open the menu exactly once.
    rig.reset();
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Dara), Dara, 0, {2}, {23, 25}));
    EXPECT_EQ(rig.buyPages, (std::vector<int>{DaraConversationProcess::Menu}));
}

// The world's entry 100 goes on to state 4, which has no case: the talk ends without a line.
TEST_F(CapitalTavernTest, DarasEntryHundredEndsAtTheStateWithoutCase)
{
    // The explicit type on the first element lets the compiler deduce the list; {29, 12} alone
    // would not tell it the element type.
    for (const std::vector<int>& flags : {std::vector<int>{}, {29, 12}}) {
        rig.reset();
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Dara), Dara, 100, flags));
        EXPECT_TRUE(rig.lines.empty());
        EXPECT_TRUE(rig.musicScales.empty()) << "never staged";
        // Silence alone would not prove which state was reached. The two log counts do: state 4
        // was entered once, and once no case was found for it.
        EXPECT_EQ(rig.logged("talk: DaraConversationProcess state 4"), 1);
        EXPECT_EQ(rig.logged("talk: DaraConversationProcess has no case"), 1);
    }
}

// Her tab is 75 gold from the first stack: 74 is refused and costs nothing; 75 uses the stack up,
// is recorded, and the next talk of the phase offers a drink instead of a second demand.
TEST(DaraTab, SeventyFiveGoldPaidOnceAndRemembered)
{
    TalkRig rig{{{Dara, "Dara"}}, TalkRig::WithItems};
    for (const int gold : {74, 75}) {
        SCOPED_TRACE(gold);
        const bool paid = gold >= DaraConversationProcess::Tab;
        rig.reset();
        rig.emptyInventory(0);
        rig.give(0, Gold, gold);
        // Both rounds get the same picks, but with 74 the talk ends after {18, 8} and 19 is never
        // offered. With 75, pick 8 leads on to {20, 19}.
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Dara), Dara, 0, {2, 12}, {8, 19}));
        EXPECT_EQ(rig.quantity(0, Gold), paid ? 0 : gold);
        EXPECT_EQ(GlobalFlags::get(DaraConversationProcess::TabPaid) != 0, paid);
        // The refusal writes the journal entry and the payment writes none, in line with the "no
        // gold to pay" row of Dara's table.
        EXPECT_EQ(rig.journal.size(), paid ? 0u : 1u);
        EXPECT_EQ(rig.offeredStates(), paid ? (std::vector<std::vector<int>>{{18, 8}, {20, 19}})
                                            : (std::vector<std::vector<int>>{{18, 8}}));
        EXPECT_EQ(rig.buyPages, paid ? std::vector<int>{DaraConversationProcess::Menu} : std::vector<int>{});

        // The next talk, the flags as they are.
        rig.offers.clear();
        // Assigning replaces any pick the first talk did not use, such as 19 after the refusal.
        // The talk then begins with start instead of talkFrom, which would be given a flag list,
        // so that the paid tab is known only from what the first talk recorded.
        rig.pickStates = {25};
        rig.start(talkHandlerOf(Dara), Dara, 0);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(rig.offeredStates().front(), paid ? (std::vector<int>{23, 25}) : (std::vector<int>{18, 8}));
        // The second talk must take nothing more: after a payment the purse stays at 0, and after
        // a refusal the 74 are still there.
        EXPECT_EQ(rig.quantity(0, Gold), paid ? 0 : gold);
    }
}

TEST_F(CapitalTavernTest, Angus)
{
    // Entry 100 is the barroom scene, chosen by flags. Without 2 it plays once and sets 25, with 2
    // it plays once and sets 26, and with 13 as well it plays its five lines even though 26 is
    // set, changing no flag. In the revealed row, picking 19 leaves only 14 to choose, and flag
    // 444, set there, cuts a later talk to two lines.
    const DialogueCase cases[] = {
        {"before the restoration: the runes and Aleena", {}, 0, {9, 13, 10},
         {{9, 8, 7, 10}, {13, 8, 7, 10}, {8, 7, 10}}, 6, {}, 0},
        {"before the restoration: the mayor and the ruler", {}, 0, {7, 8, 10},
         {{9, 8, 7, 10}, {9, 8, 10}, {9, 7, 10}}, 8, {}, 0},
        {"after the restoration", {2}, 0, {}, {}, 1, {}, 0},
        {"the impostor phase: the night he bought drinks", {2, 12}, 0, {16, 18, 14},
         {{16, 15, 14}, {18, 17, 14}, {17, 14}}, 6, {}, 0},
        {"the impostor revealed: Evidious named", {2, 12, 11}, 0, {15, 16, 19, 14},
         {{16, 15, 14}, {16, 14}, {19, 18, 17, 14}, {14}}, 8, {{444, 1}}, 0},
        {"Evidious named before: his relief", {2, 12, 444}, 0, {}, {}, 2, {}, 0},
        {"the approach, first time", {}, 2, {}, {}, 1, {{73, 1}}, 0, false},
        {"the approach, remarked before", {73}, 2, {}, {}, 0, {}, 0, false},
        {"the approach after the restoration", {2, 73}, 2, {}, {}, 1, {}, 0, false},
        {"the barroom before the restoration", {}, 100, {}, {}, 5, {{25, 1}}, 0, false, {{Angus, 1}}},
        {"the barroom before the restoration, played", {25}, 100, {}, {}, 0, {}, 0, false},
        {"the barroom: the generous customer", {2}, 100, {}, {}, 5, {{26, 1}}, 0, false},
        {"the barroom: the generous customer, played", {2, 26}, 100, {}, {}, 0, {}, 0, false},
        {"the barroom: the pirate girl, every time", {2, 13, 26}, 100, {}, {}, 5, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Angus, c);
}

TEST_F(CapitalTavernTest, EvidiousAndFarmerBob)
{
    // Flag 409 records that he has been met. The long talk here starts without it and has 27
    // lines; CapitalThreadsTest makes the same picks with 409 already set and expects 26. Entries
    // 9 and 11 both set 481 and fire his trigger, but only 9 speaks and is staged.
    const DialogueCase evidious[] = {
        {"the fan before the impostor phase", {}, 0, {}, {}, 5, {{409, 1}}, 0},
        {"ashamed once revealed", {12, 11}, 0, {}, {}, 3, {}, 0},
        {"talked out of the masquerade", {12}, 0, {6, 8}, {{7, 6, 5}, {8, 7, 5}}, 27, {{409, 1}, {11, 1}}, 1},
        {"known already: be yourself, then go", {12, 409}, 0, {7, 5}, {{7, 6, 5}, {6, 5}}, 5, {}, 0},
        {"the approach: he loves me not", {}, 2, {}, {}, 1, {}, 0, false},
        {"the approach in the masquerade", {12}, 2, {}, {}, 1, {}, 0, false},
        {"the world's state 9", {}, 9, {}, {}, 1, {{481, 1}}, 0, true, {{Evidious, 1}}},
        {"the world's state 11", {}, 11, {}, {}, 0, {{481, 1}}, 0, false, {{Evidious, 1}}},
    };
    for (const DialogueCase& c : evidious)
        runDialogueCase(rig, Evidious, c);

    // Flag 51 separates the first talk from later ones, and entry 8 sets it too. In the later talk
    // each topic leaves the offer once asked: 19 goes first, then 20.
    const DialogueCase bob[] = {
        {"first talk: compassion, then his farewell", {}, 0, {7, 9}, {{7, 5, 6}, {9, 10}}, 8, {{51, 1}}, 0},
        {"later talk: the moons", {51}, 0, {19, 20, 6}, {{20, 19, 7, 5, 6}, {20, 7, 5, 6}, {7, 5, 6}}, 7, {}, 0},
        {"after the restoration: repentance", {2}, 0, {12, 21, 16, 15},
         {{14, 12, 13}, {21, 16, 15}, {16, 15}, {15}}, 9, {}, 0},
        {"the impostor phase: the goat", {2, 12}, 0, {}, {}, 2, {{564, 1}}, 1},
        {"the impostor revealed: his apology", {2, 12, 11}, 0, {}, {}, 1, {}, 0},
        {"the world's state 8", {}, 8, {}, {}, 2, {{51, 1}}, 0},
        {"the approach in clear weather", {}, 2, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : bob)
        runDialogueCase(rig, Bob, c);

    RainyWorld rain;
    WeatherWorld* const dry = WeatherWorld::install(&rain);
    rig.reset();
    // The result is kept and asserted only after the dry world is back. A failing ASSERT_TRUE
    // returns at once and would leave the local rain installed after its lifetime ended.
    const bool ended = rig.talkFrom(talkHandlerOf(Bob), Bob, 2, {});
    WeatherWorld::install(dry);
    ASSERT_TRUE(ended);
    // The table above expects no line from this entry in clear weather, so the one line comes from
    // the rain.
    EXPECT_EQ(rig.lines.size(), 1u);
}

TEST_F(CapitalTavernTest, WalkerEndsEveryPathOfEveryEntry)
{
    // The sets build up as the story does: 2, then 12, then 11 on top. The 51 set opens Bob's
    // later talk, and 2 with 13 opens the third barroom scene for Angus.
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{2, 1}}, {{2, 1}, {12, 1}}, {{2, 1}, {12, 1}, {11, 1}}, {{51, 1}}, {{2, 1}, {13, 1}}};
    walkEveryEntry(rig, Dara, {0, 100}, flagSets, 2000, 5);
    walkEveryEntry(rig, Angus, {0, 2, 100}, flagSets, 2000, 5);
    walkEveryEntry(rig, Evidious, {0, 2, 9, 11}, flagSets, 2000, 5);
    walkEveryEntry(rig, Bob, {0, 2, 8}, flagSets, 2000, 5);
}

} // namespace
