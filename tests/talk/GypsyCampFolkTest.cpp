// The traders and folk of the gypsy camp near Rerov through the talk rig: Vaclav's lists, his
// breastplate and his amends; Elena's shop area and her sale; Alara's potions; the generic gypsies'
// remarks and their group records.

#include "core/Random.h"
#include "effects/weather/WeatherWorld.h"
#include "npc/NPCRecord.h"
#include "talk/dialogues/AlaraConversationProcess.h"
#include "talk/dialogues/ElenaConversationProcess.h"
#include "talk/dialogues/RerovGenericGypsyConversationProcess.h"
#include "talk/dialogues/VaclavConversationProcess.h"
#include "tests/support/RainyWorld.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace gypsycampfolktest {

constexpr int Vaclav = VaclavConversationProcess::Npc;
constexpr int Elena = ElenaConversationProcess::Npc;
constexpr int Alara = AlaraConversationProcess::Npc;
constexpr int Man = RerovGenericGypsyMaleConversationProcess::Npc;
constexpr int Woman = RerovGenericGypsyFemaleConversationProcess::Npc;
constexpr int Potion = AlaraConversationProcess::Potion;
constexpr int Breastplate = VaclavConversationProcess::Breastplate;
// Gypsies of the camp, bodies of the two kinds.
constexpr int ManA = 363;
constexpr int ManB = 364;
constexpr int WomanA = 365;

// The storm map: every point has rain.
class GypsyCampFolkTest : public ::testing::Test {
protected:
    // The third value of the last three rows ties a body to its kind, Man or Woman; the rows of
    // the kinds themselves hold -1 there. The tests need both, because a gypsy's talk is looked up
    // by kind but spoken by a body.
    TalkRig rig{{{Vaclav, "Vaclav"},
                 {Elena, "Elena"},
                 {Alara, "Alara"},
                 {Man, "Gypsy", -1, 1000, 1000, true},
                 {Woman, "Gypsy", -1, 1000, 1000, true},
                 {ManA, "Gypsy", Man, 1000, 1000, true},
                 {ManB, "Gypsy", Man, 1000, 1000, true},
                 {WomanA, "Gypsy", Woman, 1000, 1000, true}}};
    // GoogleTest builds a new fixture for each test, so an area covered in one test is not covered
    // in the next.
    RigAreas areas;
};

TEST_F(GypsyCampFolkTest, VaclavOverchargesSellsTheBreastplateAndMakesAmends)
{
    // A row begins with its label, the flags set beforehand, the entry, the states to pick and the
    // states offered at each choice. In the first row the picks 28 and 8 meet two choices: 28 is
    // taken from {28, 13, 8}, then 8 from {11, 28, 8}, which ends the talk. Flag 236 stands for
    // the cleansing and 477 for the breastplate bought.
    const DialogueCase cases[] = {
        {"a special sale", {}, 0, {28, 8}, {{28, 13, 8}, {11, 28, 8}}, 4, {}, 0},
        {"oddly high prices", {}, 0, {28, 11, 8}, {{28, 13, 8}, {11, 28, 8}, {13, 28, 8}}, 5, {}, 0},
        {"the breastplate's page, none bought", {}, 0, {13, 21}, {{28, 13, 8}, {21, 12, 28, 8}}, 7, {}, 0},
        {"the breastplate bought before", {477}, 0, {13, 8}, {{28, 13, 8}, {28, 8}}, 4, {}, 0},
        {"after the cleansing, no breastplate bought", {236}, 0, {15, 19}, {{30, 15, 19}, {30, 19}}, 4, {}, 0},
        {"after the cleansing: his gift", {236, 477}, 0, {15, 26}, {{30, 15, 19}, {26, 20}}, 6, {}, 0, true,
         {{Vaclav, 1}}},
        {"after the cleansing: the gift refused", {236, 477}, 0, {15, 20}, {{30, 15, 19}, {26, 20}}, 6, {}, 0},
        {"after the cleansing: a purchase", {236}, 0, {30, 19}, {{30, 15, 19}, {30, 19}}, 4, {}, 0},
        {"in passing after the cleansing", {236}, 31, {}, {}, 1, {}, 0},
        {"in passing, clear weather", {}, 31, {}, {}, 1, {}, 0, false},
        {"from outside: the breastplate or not", {}, 9, {12}, {{10, 12}}, 0, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Vaclav, c);

    // These talks check which list opens, which the table above doesn't show. The whole vector is
    // compared, so a page left over from an earlier talk would fail the test.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Vaclav), Vaclav, 0, {}, {13, 21}));
    EXPECT_EQ(rig.buyPages, std::vector<int>{VaclavConversationProcess::BreastplateList});
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Vaclav), Vaclav, 0, {236}, {30, 19}));
    EXPECT_EQ(rig.buyPages, std::vector<int>{VaclavConversationProcess::SellsAfter});
    EXPECT_TRUE(rig.sellPages.empty()) << "no selling option without goods";
    // Once he has goods to buy from the avatar, state 27 joins the choices: {28, 13, 8} becomes
    // {28, 27, 13, 8}. Picking it must open the sell page of the same list.
    rig.merchantGoods = {VaclavConversationProcess::BuysBefore};
    runDialogueCase(rig, Vaclav, {"goods to sell", {}, 0, {27, 8}, {{28, 27, 13, 8}, {11, 28, 27, 8}}, 4, {}, 0});
    EXPECT_EQ(rig.sellPages, std::vector<int>{VaclavConversationProcess::BuysBefore});
    rig.merchantGoods.clear();

    RainyWorld rain;
    // install hands back the world that was in place. It has to be kept, because rain is a local
    // object and must not stay installed after the test returns. The same entry 31 expects 1 in
    // clear weather and 2 here.
    WeatherWorld* const dry = WeatherWorld::install(&rain);
    runDialogueCase(rig, Vaclav, {"in passing in the rain", {}, 31, {}, {}, 2, {}, 0, false});
    WeatherWorld::install(dry);
}

TEST_F(GypsyCampFolkTest, ElenaTradesOnlyInHerShop)
{
    // These run before the shop area is covered, which is what puts Elena outside. Moved below the
    // cover call they would meet her shop talk instead.
    const DialogueCase outside[] = {
        {"outside: an invitation", {236}, 0, {}, {}, 1, {}, 0, false},
        {"outside, from the world: nothing", {236}, 100, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : outside)
        runDialogueCase(rig, Elena, c);

    areas.cover({ElenaConversationProcess::ShopArea});
    // A question that has been answered gives way to its follow-up or drops out. In the first row
    // 4 is replaced by 21 in the next offer, and after 21 only {17, 5, 15} remain; 15 then ends
    // the talk.
    const DialogueCase inside[] = {
        {"who she is, then her wares", {}, 0, {4, 21, 15}, {{17, 5, 4, 15}, {17, 5, 21, 15}, {17, 5, 15}}, 7, {}, 0},
        {"the sigil for sale", {}, 0, {5, 18, 15}, {{17, 5, 4, 15}, {18, 17, 4, 15}, {17, 4, 15}}, 6, {}, 0},
        {"her sale", {236}, 0, {23, 10}, {{23, 10}, {23, 10}}, 5, {}, 0},
        {"her sale after the Rom Baro's death", {235, 236}, 0, {10}, {{23, 10}}, 5, {}, 0},
        {"calling from Irina's door", {}, 100, {}, {}, 1, {}, 0, false},
        {"announcing her sale", {236}, 100, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : inside)
        runDialogueCase(rig, Elena, c);
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Elena), Elena, 0, {236}, {23, 10}));
    EXPECT_EQ(rig.buyPages, std::vector<int>{ElenaConversationProcess::SellsAfter});
    // Both lists are present at once, so the page that opens depends on the talk and not on which
    // goods exist: without flag 236 state 20 opens BuysBefore, with it state 22 opens BuysAfter.
    rig.merchantGoods = {ElenaConversationProcess::BuysBefore, ElenaConversationProcess::BuysAfter};
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Elena), Elena, 0, {}, {4, 20, 15}));
    EXPECT_EQ(rig.sellPages, std::vector<int>{ElenaConversationProcess::BuysBefore});
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Elena), Elena, 0, {236}, {22, 10}));
    EXPECT_EQ(rig.sellPages, std::vector<int>{ElenaConversationProcess::BuysAfter});
    rig.merchantGoods.clear();

    RainyWorld rain;
    WeatherWorld* const dry = WeatherWorld::install(&rain);
    runDialogueCase(rig, Elena, {"calling in the rain", {}, 100, {}, {}, 2, {}, 0, false});
    // Puts the former world back while rain still exists.
    WeatherWorld::install(dry);
}

TEST_F(GypsyCampFolkTest, AlaraWithoutPotions)
{
    // This fixture's rig is built without items, so Alara finds no potion to ask for. After state
    // 12 she offers {4, 5, 15, 8}; in the test with items, state 13 stands in that offer as well.
    // Flag 274 marks a potion given earlier and leads to an ending without choices.
    const DialogueCase cases[] = {
        {"dying", {}, 100, {}, {}, 1, {}, 0, false},
        {"no potion to give", {}, 101, {}, {}, 2, {}, 0},
        {"Tamsin and the waterfall", {}, 0, {4, 5, 7}, {{12, 4, 5, 8}, {5, 6, 7}, {4, 6, 7}}, 6,
         {{609, 1}, {610, 1}}, 2},
        {"her name, no potion", {}, 0, {12, 15, 8}, {{12, 4, 5, 8}, {4, 5, 15, 8}, {4, 5, 8}}, 5, {}, 0},
        {"paid back by Elena?", {274}, 0, {}, {}, 2, {}, 0},
        {"paid back after the cleansing", {274, 236}, 0, {}, {}, 2, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Alara, c);
}

TEST_F(GypsyCampFolkTest, GypsiesRemarkByTheCleansingAndSpeakAsTheOneTalkedTo)
{
    // Gathers the different remarks heard over 60 talks with one gypsy. The remark is drawn at
    // random, so a single talk proves little; with three remarks drawn evenly, the chance that 60
    // talks miss one is below one in a billion. The fixed seed makes every run of the test repeat
    // the same draws.
    const auto heard = [this](int kind, int body, bool cleansed) {
        std::set<std::string> texts;
        seedRandom(11);
        for (int i = 0; i < 60; ++i) {
            rig.reset();
            // Set after the reset, so that the talk sees the flag whatever the reset does to the
            // flags.
            if (cleansed)
                GlobalFlags::set(236, 1);
            // The handler comes from the kind and the speaker from the body: with Man's handler
            // and ManB, the line must be spoken by 364 and not by the kind's own number.
            rig.start(talkHandlerOf(kind), body, 0);
            EXPECT_TRUE(rig.runUntilEnded());
            EXPECT_EQ(rig.lines.size(), 1u);
            for (const TalkRig::Line& line : rig.lines) {
                EXPECT_EQ(line.speaker, body);
                EXPECT_TRUE(line.positional) << "speech flag 1: " << line.text;
                texts.insert(line.text);
            }
            EXPECT_FALSE(rig.musicScales.empty()) << "the remark is staged";
        }
        return texts;
    };
    // The sets are compared whole, so a remark that belongs to the other state of the shrine fails
    // the test just as a missing one does.
    EXPECT_EQ(heard(Man, ManB, false), (std::set<std::string>{"Stay away from the lunatics of Lakemere.",
                                                              "Leave me be.", "Do not start trouble with gypsies."}));
    EXPECT_EQ(heard(Man, ManA, true),
              (std::set<std::string>{"A good day today.", "Hello, traveller.", "Things are much better now."}));
    EXPECT_EQ(heard(Woman, WomanA, false),
              (std::set<std::string>{"Stay away from here, stranger.", "Leave me alone or be cursed.",
                                     "Does Irina make more money than I?"}));
    EXPECT_EQ(heard(Woman, WomanA, true),
              (std::set<std::string>{"A good day today.", "Hello, traveller.", "Good fortune to you, friend."}));
    // Only entry 0 makes a gypsy speak here; these entries must end without a line.
    for (int entry : {2, 3, 100}) {
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Man), ManA, entry, {}));
        EXPECT_TRUE(rig.lines.empty()) << entry;
    }
}

TEST_F(GypsyCampFolkTest, WalkerEndsEveryPathOfEveryEntry)
{
    // Without this, Elena's entry 0 would give her invitation alone, and the walker would never
    // reach the choices in her shop.
    areas.cover({ElenaConversationProcess::ShopArea});
    // Each map is one starting state for the walks. They use the flags that turned the talks above
    // onto other paths: 235, 236, 274 and 477.
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{236, 1}}, {{235, 1}, {236, 1}}, {{477, 1}}, {{236, 1}, {477, 1}}, {{274, 1}}};
    walkEveryEntry(rig, Vaclav, {0, 9, 31}, flagSets, 3000, 5);
    walkEveryEntry(rig, Elena, {0, 100}, flagSets, 3000, 5);
    walkEveryEntry(rig, Alara, {0, 100, 101}, flagSets, 3000, 5);
    walkEveryEntry(rig, Man, {0}, flagSets);
    walkEveryEntry(rig, Woman, {0}, flagSets);
}

// With items: the breastplate and the potions.
class GypsyCampItemsTest : public ::testing::Test {
protected:
    // With items the avatar and Alara have inventories that the tests can fill and count, so gifts
    // and purchases can be checked by quantity.
    TalkRig rig{{{Vaclav, "Vaclav"}, {Alara, "Alara"}}, TalkRig::WithItems};
};

TEST_F(GypsyCampItemsTest, VaclavNotesTheBreastplateOnlyWhenCarriedAfterItsPage)
{
    // Reaching state 21 is not enough. Vaclav's talk sets 477 and 618 and adds the journal entry
    // only if the avatar, number 0, holds a breastplate; without one all three stay at zero.
    for (bool carried : {false, true}) {
        SCOPED_TRACE(carried);
        // Each round starts with nothing carried, so the result depends on this round's gift
        // alone.
        rig.emptyInventory(0);
        if (carried) {
            ASSERT_NE(rig.give(0, Breastplate), nullptr);
        }
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Vaclav), Vaclav, 0, {}, {13, 21}));
        EXPECT_EQ(GlobalFlags::get(477), carried ? 1 : 0);
        EXPECT_EQ(GlobalFlags::get(618), carried ? 1 : 0);
        EXPECT_EQ(rig.journal.size(), carried ? 1u : 0u);
    }
}

TEST_F(GypsyCampItemsTest, AlaraTakesPotionsOneByOne)
{
    struct Case {
        const char* what;
        // Potions the avatar holds when the talk starts.
        int carried;
        int hers;   // 0: she carries no potion stack
        // States to pick, in order: 13 gives the first potion and 14 each later one.
        std::vector<int> picks;
        std::vector<std::vector<int>> offers;
        int left;
        int herLeft;
    };
    // Each gift moves one potion. In the first row the avatar holds 3 and Alara 1; picks 13 and 14
    // leave him 1 and her 3, and 14 is still offered because he has one left. In the second row
    // his only potion goes with 13, so 14 doesn't appear. In the third she has no stack to add to:
    // he drops from 2 to 1 and her count stays 0.
    const Case cases[] = {
        {"two of three given", 3, 1, {12, 13, 14, 8},
         {{12, 4, 5, 8}, {4, 5, 15, 13, 8}, {4, 5, 15, 14, 8}, {4, 5, 15, 14, 8}}, 1, 3},
        {"the last one given: no more offered", 1, 1, {12, 13, 8}, {{12, 4, 5, 8}, {4, 5, 15, 13, 8}, {4, 5, 15, 8}},
         0, 2},
        {"a gift to her with no stack of her own vanishes", 2, 0, {12, 13, 8},
         {{12, 4, 5, 8}, {4, 5, 15, 13, 8}, {4, 5, 15, 14, 8}}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.emptyInventory(0);
        rig.emptyInventory(Alara);
        rig.give(0, Potion, c.carried);
        // Skipped for 0, so that she has no stack at all, which is the case the last row needs.
        if (c.hers)
            rig.give(Alara, Potion, c.hers);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Alara), Alara, 0, {}, c.picks));
        EXPECT_EQ(rig.offeredStates(), c.offers);
        EXPECT_EQ(rig.quantity(0, Potion), c.left);
        EXPECT_EQ(rig.quantity(Alara, Potion), c.herLeft);
        // One gift is enough to set the flag, even when the potion vanishes.
        EXPECT_EQ(GlobalFlags::get(274), 1);
    }
}

TEST_F(GypsyCampItemsTest, AlaraBeggingMovesTheAvatarsKarma)
{
    // State 10 raises the avatar's mana and its maximum by one and state 9 lowers both by one:
    // from 30 and 20 to 31 and 21, or to 29 and 19. He must carry a potion, since without one
    // entry 101 ends with no choice.
    for (const auto& [pick, change] : {std::pair{10, 1}, std::pair{9, -1}}) {
        SCOPED_TRACE(pick);
        rig.emptyInventory(0);
        rig.give(0, Potion, 1);
        rig.reset();
        // Written after the reset and before the start, so that the talk works on these values.
        // Both lie well above zero, which leaves room for the drop by one.
        npcTable[0].maxMana = 30;
        npcTable[0].mana = 20;
        rig.pickStates = {pick};
        rig.start(talkHandlerOf(Alara), Alara, 101);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(npcTable[0].maxMana, 30 + change);
        EXPECT_EQ(npcTable[0].mana, 20 + change);
        EXPECT_EQ(rig.quantity(0, Potion), 1) << "the beggar's answer gives nothing";
    }
}

} // namespace gypsycampfolktest
