// Brisell, Flann, Elva and Dermot of the capital through the talk rig: Zizu's fate and Brisell's
// karma, Flann's Wyvernwine and her son's news with their two rewards, Elva's remark, and Dermot
// by where he stands.

#include "effects/weather/WeatherWorld.h"
#include "npc/NPCRecord.h"
#include "talk/dialogues/BrisellConversationProcess.h"
#include "talk/dialogues/DermotConversationProcess.h"
#include "talk/dialogues/ElvaConversationProcess.h"
#include "talk/dialogues/FlannConversationProcess.h"
#include "tests/support/RainyWorld.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace townsfolkinneedtest {

// Runs tables of dialogue cases for four townsfolk on one rig, each row giving the flags, entry
// and picks of a talk and the menus, line count and changed flags it must yield. What the tables
// cannot express has tests of its own, which set up the rig by hand: karma, items, weather and the
// area a speaker stands in. Karma is read through the avatar's maximum mana. Weather and areas are
// put in place around the talks that need them, so the order of steps matters in those tests.
constexpr int Brisell = BrisellConversationProcess::Npc;
constexpr int Flann = FlannConversationProcess::Npc;
constexpr int Elva = ElvaConversationProcess::Npc;
constexpr int Dermot = DermotConversationProcess::Npc;
constexpr int Wyvernwine = FlannConversationProcess::Wyvernwine;

class TownsfolkInNeedTest : public ::testing::Test {
protected:
    TalkRig rig{{{Brisell, "Brisell"}, {Flann, "Flann"}, {Elva, "Elva"}, {Dermot, "Dermot"}}};
};

TEST_F(TownsfolkInNeedTest, Brisell)
{
    // Flag 3 alone means Zizu is saved, 3 with 216 dead, and 3 with 12 the later phase. Menus
    // change with what was asked: in the second row 11 vanishes from {11, 10, 8} once picked, 13
    // and 12 come in, and after 13 the 11 is back. Each answer but "not seen" sets 474, which
    // turns her approach to murderer until 222 is set as well.
    const DialogueCase cases[] = {
        {"Zizu missing: where he is and Scornhold", {}, 0, {10, 12, 8},
         {{11, 10, 8}, {11, 13, 12, 8}, {11, 13, 8}}, 7, {{566, 1}, {567, 1}}, 2},
        {"Zizu missing: the city and the columns", {}, 0, {11, 13, 8}, {{11, 10, 8}, {13, 12, 8}, {11, 12, 8}}, 5,
         {}, 0},
        {"Zizu saved: her thanks", {3}, 0, {}, {}, 2, {}, 0},
        {"Zizu dead: not seen", {3, 216}, 0, {15}, {{15, 14}}, 3, {}, 0},
        {"Zizu dead: no joke", {3, 216}, 0, {14, 16}, {{15, 14}, {17, 16, 9}}, 9, {{474, 1}}, 0},
        {"Zizu dead: a full life", {3, 216}, 0, {14, 17}, {{15, 14}, {17, 16, 9}}, 5, {{474, 1}}, 0},
        {"Zizu dead: sorry, I should go", {3, 216}, 0, {14, 9}, {{15, 14}, {17, 16, 9}}, 5, {{474, 1}}, 0},
        {"the later phase: what song", {3, 12}, 0, {20}, {{20, 18, 8}}, 4, {}, 0},
        {"the later phase: the song they wrote", {3, 12}, 0, {18}, {{20, 18, 8}}, 4, {}, 0},
        {"the approach: her old friend", {}, 2, {}, {}, 1, {}, 0, false},
        {"the approach, met before", {473}, 2, {}, {}, 0, {}, 0, false},
        {"the approach: hello", {3}, 2, {}, {}, 1, {}, 0, false},
        {"the approach: murderer", {3, 474}, 2, {}, {}, 1, {}, 0, false},
        {"the approach: forgiven at the end", {3, 474, 222}, 2, {}, {}, 3, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Brisell, c);
}

// Each "not seen" costs a point and leaves her asking again; the full-life answer costs one and the
// others none.
TEST_F(TownsfolkInNeedTest, BrisellsKarma)
{
    struct Answer {
        std::vector<int> picks;
        int lost;
    };
    // No reset here: a second call goes on with the flags and the karma the first one left, which
    // the repeated question below depends on.
    auto talk = [this](const std::vector<int>& picks) {
        rig.pickStates.assign(picks.begin(), picks.end());
        rig.start(talkHandlerOf(Brisell), Brisell, 0);
        return rig.runUntilEnded();
    };
    for (const Answer& a : {Answer{{15}, 1}, Answer{{14, 17}, 1}, Answer{{14, 16}, 0}, Answer{{14, 9}, 0}}) {
        rig.reset();
        GlobalFlags::set(3, 1);
        GlobalFlags::set(216, 1);
        // Starting at 20 makes the loss easy to read: 19 after one point and 18 after two.
        npcTable[0].maxMana = npcTable[0].mana = 20;
        ASSERT_TRUE(talk(a.picks));
        EXPECT_EQ(npcTable[0].maxMana, 20 - a.lost) << a.picks.back();
        // Picking 15 does not set 474, so the same question comes again and the second answer
        // takes the maximum from 19 to 18.
        if (a.picks.front() == 15) {
            ASSERT_TRUE(talk({15}));
            EXPECT_EQ(npcTable[0].maxMana, 18) << "she asks again, and it costs again";
        }
    }
}

TEST_F(TownsfolkInNeedTest, FlannWithoutItems)
{
    // The rows follow her errand in order: 427 once the wine is given, 59 added when it is
    // plentiful, 428 once she has spoken of her son, and 429 once his fate is told. This rig is
    // not built WithItems, so handing over the wine or the journal is left to the next test.
    const DialogueCase cases[] = {
        {"no Wyvernwine to give", {}, 0, {}, {}, 5, {{565, 1}}, 1},
        {"Wyvernwine given, still scarce", {427}, 0, {}, {}, 1, {}, 0},
        {"Wyvernwine plentiful: her son", {427, 59}, 0, {13}, {{13, 14}}, 5, {{428, 1}}, 1},
        {"no time to search", {427, 59}, 0, {14}, {{13, 14}}, 5, {{428, 1}}, 1},
        {"no news yet", {427, 59, 428}, 0, {}, {}, 3, {}, 0},
        {"his fate told", {427, 59, 428, 429}, 0, {}, {}, 1, {}, 0},
        {"the approach: her lament", {}, 2, {}, {}, 1, {}, 0, false},
        {"the approach after the wine", {427}, 2, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Flann, c);
}

// The Wyvernwine and Jordan's journal: one point of karma each. The avatar's stack loses one bottle;
// Flann's grows only when she carries one.
TEST(FlannRewards, WyvernwineAndJordansNewsEachRaiseKarmaOnce)
{
    TalkRig rig{{{Flann, "Flann"}}, TalkRig::WithItems};
    // The two rounds differ only in whether Flann has a bottle. The avatar goes from 2 to 1 in
    // both, while hers goes from 1 to 2 or stays at 0, and the karma rises either way.
    for (const bool flannHasWine : {false, true}) {
        SCOPED_TRACE(flannHasWine);
        rig.reset();
        rig.emptyInventory(0);
        rig.emptyInventory(Flann);
        rig.give(0, Wyvernwine, 2);
        if (flannHasWine)
            rig.give(Flann, Wyvernwine, 1);
        npcTable[0].maxMana = npcTable[0].mana = 20;
        rig.pickStates = {9, 5};
        rig.start(talkHandlerOf(Flann), Flann, 0);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{9, 5, 6}, {5, 6}}));
        EXPECT_EQ(rig.quantity(0, Wyvernwine), 1);
        EXPECT_EQ(rig.quantity(Flann, Wyvernwine), flannHasWine ? 2 : 0);
        EXPECT_EQ(npcTable[0].maxMana, 21);
        // Flag 565 is also set in the row without any wine above; 427 is the one that marks the
        // gift.
        EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{427, 1}, {565, 1}}));
    }

    rig.reset();
    rig.emptyInventory(0);
    rig.give(0, FlannConversationProcess::JordansJournal);
    npcTable[0].maxMana = npcTable[0].mana = 20;
    // These are the flags of the "no news yet" row, which gives three lines and changes nothing.
    // With the journal in the avatar's inventory the same start gives four lines and sets 429.
    for (int flag : {427, 59, 428})
        GlobalFlags::set(flag, 1);
    rig.start(talkHandlerOf(Flann), Flann, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.lines.size(), 4u);
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{429, 1}}));
    EXPECT_EQ(npcTable[0].maxMana, 21);
}

TEST_F(TownsfolkInNeedTest, ElvaByTheRestorationAndTheWeather)
{
    const DialogueCase cases[] = {
        {"before the restoration, clear", {}, 0, {}, {}, 1, {}, 0},
        {"after the restoration", {2}, 0, {}, {}, 1, {}, 0},
        {"the approach: nothing", {}, 2, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Elva, c);
    RainyWorld rain;
    // install returns the world that was in place. It is kept and put back at the end, because
    // rain is a local object and must not stay installed after the test.
    WeatherWorld* const dry = WeatherWorld::install(&rain);
    // Rain adds a second line only before the restoration; with flag 2 set she says one line, as
    // in clear weather.
    for (const auto& [flags, lines] : {std::pair{std::vector<int>{}, 2u}, std::pair{std::vector<int>{2}, 1u}}) {
        rig.reset();
        // EXPECT and not ASSERT, since leaving the test here would skip the step that puts the old
        // weather back.
        EXPECT_TRUE(rig.talkFrom(talkHandlerOf(Elva), Elva, 0, flags));
        EXPECT_EQ(rig.lines.size(), lines);
    }
    WeatherWorld::install(dry);
}

TEST_F(TownsfolkInNeedTest, DermotByArea)
{
    RigAreas areas;
    // These rows run before any area is covered, so Dermot is neither in the tavern nor in the
    // cemetery.
    const DialogueCase elsewhere[] = {
        {"away from the cemetery and the tavern", {2, 12}, 0, {}, {}, 1, {}, 0},
        {"the approach curses the dead", {}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : elsewhere)
        runDialogueCase(rig, Dermot, c);

    areas.cover({DermotConversationProcess::Tavern});
    rig.reset();
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Dermot), Dermot, 0, {}));
    EXPECT_EQ(rig.spoken(), (std::vector<std::string>{"More wine... more wine..."}));

    areas.cover({DermotConversationProcess::Cemetery});
    // Flag 2 changes his talk, 12 beside it opens the bad news, and 407 closes it again. Both 10
    // and 11 lead to the same second menu {13, 12, 9}, yet the two paths tested set different
    // flags, 563 and 562.
    const DialogueCase cemetery[] = {
        {"before the restoration: his name, then death", {}, 0, {8, 5}, {{8, 5, 6}, {5, 6}}, 7, {{406, 1}}, 0},
        {"before the restoration: unreasonable demands", {}, 0, {6}, {{8, 5, 6}}, 2, {}, 0},
        {"after the restoration: the ritual again", {2}, 0, {}, {}, 3, {}, 0},
        {"the skeletons dealt with", {2, 12, 407}, 0, {}, {}, 2, {}, 0},
        {"bad news: undead roaming", {2, 12}, 0, {10, 12}, {{11, 10, 9}, {13, 12, 9}}, 13, {{563, 1}}, 1},
        {"bad news: he likes killing undead", {2, 12}, 0, {11, 13}, {{11, 10, 9}, {13, 12, 9}}, 9, {{562, 1}}, 1},
        {"bad news: goodbye", {2, 12}, 0, {9}, {{11, 10, 9}}, 1, {}, 0},
    };
    for (const DialogueCase& c : cemetery)
        runDialogueCase(rig, Dermot, c);
}

TEST_F(TownsfolkInNeedTest, WalkerEndsEveryPathOfEveryEntry)
{
    // One list for all four people: 3 and 216 matter to Brisell, 427 and 59 to Flann, and 2 to
    // Elva and Dermot.
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{3, 1}}, {{3, 1}, {216, 1}}, {{3, 1}, {12, 1}}, {{427, 1}, {59, 1}}, {{2, 1}, {12, 1}}};
    walkEveryEntry(rig, Brisell, {0, 2}, flagSets, 2000, 5);
    walkEveryEntry(rig, Flann, {0, 2}, flagSets, 2000, 5);
    walkEveryEntry(rig, Elva, {0}, flagSets, 2000, 5);
    RigAreas areas;
    // His menus appear in the cemetery, so without this cover the walker would find hardly any
    // branches to follow.
    areas.cover({DermotConversationProcess::Cemetery});
    walkEveryEntry(rig, Dermot, {0, 2}, flagSets, 2000, 5);
}

} // namespace townsfolkinneedtest
