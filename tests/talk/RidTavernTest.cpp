// The tavern and the map shop of Rozezidad'o Rid through the talk rig: Aneassa's drinks and news,
// Bjorn's questions and his hint for 50 gold, Keagan's four maps and the way to New Dizirura with
// its journal entries; the walker over every entry.

#include "talk/dialogues/AneassaConversationProcess.h"
#include "talk/dialogues/BjornConversationProcess.h"
#include "talk/dialogues/KeaganConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace ridtaverntest {

constexpr int Aneassa = AneassaConversationProcess::Npc;
constexpr int Bjorn = BjornConversationProcess::Npc;
constexpr int Keagan = KeaganConversationProcess::Npc;
constexpr int Gold = ScriptServices::GoldType;

class RidTavernTest : public ::testing::Test {
protected:
    // GoogleTest builds the fixture anew for each TEST_F, so no test inherits another's rig, while
    // the cases inside one test share it.
    TalkRig rig{{{Aneassa, "Aneassa"}, {Bjorn, "Bjorn"}, {Keagan, "Keagan"}}};
};

TEST_F(RidTavernTest, AneassaCases)
{
    // Picks and offered lists go in step: in the first row 10 is taken from {18, 10, 9, 8}, 11
    // from {11, 18, 9, 8} and 8 from the last list. Flag 164 takes 18 and 10 out of the opening
    // list, 388 on top of it puts 21 in the place of 9, and 59 removes 13, the way to the special.
    const DialogueCase cases[] = {
        {"the whirlpools and the ghost ship", {}, 0, {10, 11, 8}, {{18, 10, 9, 8}, {11, 18, 9, 8}, {18, 10, 9, 8}}, 9,
         {}, 0},
        {"the way to New Dizirura asked", {}, 0, {18, 19, 8}, {{18, 10, 9, 8}, {19, 10, 9, 8}, {10, 9, 8}}, 6,
         {{386, 1}}, 0},
        {"the password asked after", {386, 387}, 0, {20, 8}, {{20, 10, 9, 8}, {10, 9, 8}}, 4, {}, 0},
        {"the special bought", {}, 0, {9, 13, 16, 8}, {{18, 10, 9, 8}, {17, 13, 12}, {16, 12}, {18, 10, 9, 8}}, 8,
         {{388, 1}}, 0},
        {"the wyvern freed: no special, plain drinks", {59}, 0, {9, 17, 8}, {{18, 10, 9, 8}, {17, 12}, {18, 10, 9, 8}},
         4, {{388, 1}}, 0},
        {"after the column: what to drink", {164}, 0, {9, 12}, {{9, 8}, {17, 13, 12}}, 3, {{388, 1}}, 0},
        {"after the column, asked before: a drink", {164, 388}, 0, {21, 12}, {{21, 8}, {17, 16, 12}}, 3, {}, 0},
        {"Dodozevi's death told", {164, 12}, 0, {23}, {{23, 21, 8}}, 9, {{425, 1}}, 0},
        {"his death known", {164, 12, 425}, 0, {8}, {{21, 8}}, 2, {}, 0},
        {"overheard while the whirlpools last", {}, 100, {}, {}, 12, {}, 0, false},
        {"overheard once they are gone", {164}, 100, {}, {}, 3, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Aneassa, c);

    // The special offered: three lines of hers, the avatar asking after the first.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Aneassa), Aneassa, 0, {}, {9, 13, 12}));
    auto first = std::find_if(rig.lines.begin(), rig.lines.end(),
                              [](const TalkRig::Line& line) { return line.text == "Not so loud!"; });
    // If her line is missing, first equals the end and the difference is 0, so the test stops here
    // before the loop reads four lines that are not there.
    ASSERT_GE(rig.lines.end() - first, 4);
    std::vector<int> speakers;
    for (auto line = first; line != first + 4; ++line)
        speakers.push_back(line->speaker);
    EXPECT_EQ(speakers, (std::vector<int>{Aneassa, 0, Aneassa, Aneassa}));
    EXPECT_EQ(first[3].text, "Do you want some?");
}

TEST_F(RidTavernTest, AneassaOpensHerDrinksAndHerSpecial)
{
    // One talk opens two pages in this order: 9 and 17 bring the plain drinks, page 162, then 9,
    // 13 and 16 bring the special, page 428.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Aneassa), Aneassa, 0, {}, {9, 17, 9, 13, 16, 8}));
    EXPECT_EQ(rig.buyPages, (std::vector<int>{162, 428}));
    // The records must hold this talk alone: with the pages 162 and 428 of the talk before still
    // in them, the page check below would fail.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Aneassa), Aneassa, 0, {59, 164, 388}, {21, 17, 8}));
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{21, 8}, {17, 12}, {18, 10, 9, 8}}))
        << "no special once the wyvern is free";
    EXPECT_EQ(rig.buyPages, std::vector<int>{162});
}

TEST_F(RidTavernTest, BjornCases)
{
    // Flag 387, which Keagan's directions set, adds 17 to the list after 10, and 17 leads to the
    // price. Refusing with 12 sets 391 and saying yes with 19 but no gold sets 390. Either flag
    // makes the next talk open on {12, 19}, so a row that starts with one of them and gives the
    // other answer expects the other flag.
    const DialogueCase cases[] = {
        {"names, New Dizirura and the way there", {}, 0, {11, 10, 9, 6},
         {{11, 10, 18, 6}, {10, 18, 6}, {9, 18, 11, 6}, {10, 18, 11, 6}}, 9, {{386, 1}}, 0},
        {"the whirlpools, then the avatar named", {}, 0, {18, 7, 5, 6},
         {{11, 10, 18, 6}, {10, 7, 6}, {16, 8, 5}, {10, 18, 6}}, 12, {{457, 1}}, 0},
        {"no name given", {}, 0, {18, 7, 16}, {{11, 10, 18, 6}, {10, 7, 6}, {16, 8, 5}}, 12, {{392, 1}}, 0},
        {"the password's price refused", {387}, 0, {10, 17, 12}, {{11, 10, 18, 6}, {17, 18, 11, 6}, {12, 19}}, 7,
         {{391, 1}}, 0},
        {"the password's price without the gold", {387}, 0, {10, 17, 19},
         {{11, 10, 18, 6}, {17, 18, 11, 6}, {12, 19}}, 7, {{390, 1}}, 0},
        {"back without the gold: refused now", {390}, 0, {12}, {{12, 19}}, 2, {{391, 1}}, 0},
        {"refused before, still no gold", {391}, 0, {19}, {{12, 19}}, 2, {{390, 1}}, 0},
        {"flag 389: the name first", {389}, 0, {5, 6}, {{16, 5}, {10, 18, 6}}, 3, {{457, 1}}, 0},
        {"the whirlpools gone", {164}, 0, {21}, {{21, 6}}, 4, {}, 0},
        {"the avatar known: greeted by title", {457}, 0, {6}, {{11, 10, 18, 6}}, 1, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Bjorn, c);
}

TEST(RidBjornHint, FiftyGoldBuysOnlyZurivsName)
{
    TalkRig rig{{{Bjorn, "Bjorn"}, {Aneassa, "Aneassa"}}, TalkRig::WithItems};
    // 50 and 49 stand on the two sides of the price, so a comparison that is off by one fails in
    // one of the two runs.
    for (const auto& [gold, paid] : {std::pair{50, true}, std::pair{49, false}}) {
        SCOPED_TRACE(gold);
        rig.reset();
        rig.emptyInventory(0);
        rig.give(0, Gold, gold);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Bjorn), Bjorn, 0, {391}, {19}));
        EXPECT_EQ(rig.quantity(0, Gold), paid ? 0 : gold);
        // The price leaves the avatar but does not turn up with Bjorn, unlike Keagan's sales
        // below, where the seller's gold grows by it.
        EXPECT_EQ(rig.quantity(Bjorn, Gold), 0);
        // Flag 391 was set before the talk and so does not count as a change. Paying changes no
        // flag, while 49 gold ends in 390 and one line less.
        EXPECT_EQ(rig.changedFlags(), (paid ? std::map<int, int>{} : std::map<int, int>{{390, 1}}));
        EXPECT_EQ(rig.lines.size(), paid ? 3u : 2u);
    }
}

TEST_F(RidTavernTest, KeaganCases)
{
    // Flag 386, set in the talks of Aneassa and Bjorn about New Dizirura, puts 28 at the head of
    // the list. The number after the changed flags follows the new ones among 598 to 601: the full
    // directions set four of them, entry 23 sets three, and with 599 and 601 already there the
    // same question gives 0.
    const DialogueCase cases[] = {
        {"no map: the warning about Ravuvor", {}, 0, {4}, {{12, 11, 4}}, 4, {{471, 1}}, 0},
        {"no warning once in Ravuvor", {150}, 0, {4}, {{12, 11, 4}}, 2, {}, 0},
        {"warned before: the troubles, then farewell", {471}, 0, {12, 13}, {{12, 11, 4}, {11, 13}}, 3, {}, 0},
        {"the way asked: directions, the password and the lighthouse", {386}, 0, {28, 24, 25, 13},
         {{28, 12, 11, 4}, {11, 25, 24, 13}, {25, 13}, {24, 13}}, 12,
         {{599, 1}, {601, 1}, {387, 1}, {600, 1}, {598, 1}, {471, 1}}, 4},
        {"entry 23: the tunnel", {}, 23, {24, 25, 13}, {{25, 24, 13}, {25, 13}, {24, 13}}, 8,
         {{601, 1}, {387, 1}, {600, 1}, {598, 1}, {471, 1}}, 3},
        {"the directions again: no entry twice", {386, 599, 601}, 0, {28, 13}, {{28, 12, 11, 4}, {11, 25, 24, 13}},
         8, {{471, 1}}, 0},
        {"a map bought, the customer unknown: nothing", {156}, 0, {}, {}, 0, {}, 0, false},
        {"the Avatar's second map without the gold", {156, 157}, 0, {15}, {{15, 14}}, 7, {{471, 1}}, 0},
        {"the sea chart without the gold", {199}, 0, {21}, {{21, 17, 14}}, 5, {}, 0},
        {"the news, then wrong shop", {199}, 0, {17, 14}, {{21, 17, 14}, {21, 14}}, 3, {}, 0},
        {"the way asked with the sea chart needed", {199, 386}, 0, {26, 13}, {{26, 21, 17, 14}, {21, 25, 24, 13}},
         9, {{599, 1}, {601, 1}, {471, 1}}, 2},
        {"the cave map without the gold", {199, 312}, 0, {22}, {{22, 14}}, 8, {{471, 1}}, 0},
        {"everything bought", {199, 312, 155}, 0, {}, {}, 2, {}, 0},
        {"everything bought, the whirlpools gone", {199, 312, 155, 164}, 0, {}, {}, 1, {}, 0},
        {"entry 31: a whistle", {}, 31, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Keagan, c);
}

// Each map at its price leaves the avatar without gold and hands the price to Keagan; one coin less
// buys nothing.
TEST(RidKeaganSales, EveryMapAtItsPriceAndOneCoinLess)
{
    // The flags bring Keagan to the point where he offers this map, the picks lead through the
    // purchase, and flag is the one the purchase must leave set.
    struct Sale {
        const char* map;
        std::vector<int> flags;
        std::vector<int> picks;
        int price;
        int type;
        int flag;
    };
    // Sales build on each other through their flags: the sea chart sets 312, which the cave map's
    // row needs beside 199 before 22 is offered.
    const Sale sales[] = {
        {"the adventurer's treasure map", {}, {11, 5, 13}, 50, 5599, 156},
        {"the second treasure map", {156, 157}, {15, 16}, 150, 5600, 158},
        {"the sea chart", {199}, {21, 20}, 250, 5507, 312},
        {"the cave map", {199, 312}, {22, 30}, 350, 5601, 155},
    };
    TalkRig rig{{{Keagan, "Keagan"}}, TalkRig::WithItems, {5599, 5600, 5507, 5601}};
    for (const Sale& sale : sales) {
        for (int gold : {sale.price, sale.price - 1}) {
            SCOPED_TRACE(testing::Message() << sale.map << " with " << gold);
            const bool bought = gold == sale.price;
            rig.reset();
            rig.emptyInventory(0);
            rig.emptyInventory(Keagan);
            rig.give(0, Gold, gold);
            // Keagan starts with one coin, so the check tells adding from overwriting: a sale at
            // 50 must leave him 51, and a failed one his 1.
            rig.give(Keagan, Gold, 1);
            std::vector<int> flags = sale.flags;
            // With 471 set the warning about Ravuvor counts as given, as in the second talk of a
            // customer, and it cannot come between the picks.
            flags.push_back(471);
            ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Keagan), Keagan, 0, flags, sale.picks));
            EXPECT_EQ(rig.quantity(0, Gold), bought ? 0 : gold);
            EXPECT_EQ(rig.quantity(Keagan, Gold), bought ? 1 + sale.price : 1);
            EXPECT_EQ(rig.held(0, sale.type).size(), bought ? 1u : 0u);
            EXPECT_EQ(rig.changedFlags().count(sale.flag), bought ? 1u : 0u);
        }
    }
}

TEST_F(RidTavernTest, WalkerEndsEveryPathOfEveryEntry)
{
    // Each set is a starting point from one of the case tables above, and all three speakers are
    // walked with the whole list, so each also meets flags that matter to another.
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{59, 1}}, {{164, 1}}, {{164, 1}, {12, 1}}, {{386, 1}}, {{387, 1}}, {{388, 1}, {164, 1}},
        {{389, 1}}, {{390, 1}}, {{391, 1}}, {{156, 1}, {157, 1}}, {{199, 1}}, {{199, 1}, {312, 1}},
        {{199, 1}, {312, 1}, {155, 1}}};
    walkEveryEntry(rig, Aneassa, {0, 100}, flagSets, 2000, 5);
    walkEveryEntry(rig, Bjorn, {0}, flagSets, 2000, 5);
    walkEveryEntry(rig, Keagan, {0, 23, 31}, flagSets, 2000, 5);
}

} // namespace ridtaverntest
