// Hennington, Keller, Laurana, Zizu and Zizu's ghost through the talk rig: a table of cases per class,
// Keller's lesson by dexterity and gold, Zizu's secret by dexterity and bow skill, Hennington's note,
// and the walker.

#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "talk/ScriptServices.h"
#include "talk/dialogues/HenningtonConversationProcess.h"
#include "talk/dialogues/KellerConversationProcess.h"
#include "talk/dialogues/LauranaConversationProcess.h"
#include "talk/dialogues/ZizuConversationProcess.h"
#include "talk/dialogues/ZizuGhostConversationProcess.h"
#include "tests/talk/DialogueCases.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace castlehouseholdtest {

constexpr int Hennington = HenningtonConversationProcess::Npc;
constexpr int Keller = KellerConversationProcess::Npc;
constexpr int Laurana = LauranaConversationProcess::Npc;
constexpr int Zizu = ZizuConversationProcess::Npc;
constexpr int Ghost = ZizuGhostConversationProcess::Npc;
constexpr int Gold = ScriptServices::GoldType;
constexpr int OneHanded = 1;   // the avatar's weapon levels: fists, one-handed, two-handed, staff, ranged
constexpr int Ranged = 4;

// This rig is built without WithItems, so its tests check lines, offers, flags, journal and
// triggers. Gold, the note and the bow are checked in CastleHouseholdItemsTest. The ghost has his
// own Npc number but shares the name Zizu.
class CastleHouseholdTest : public ::testing::Test {
protected:
    TalkRig rig{{{Hennington, "Hennington"}, {Keller, "Keller"}, {Laurana, "Laurana"}, {Zizu, "Zizu"},
                 {Ghost, "Zizu"}}};
};

TEST_F(CastleHouseholdTest, Hennington)
{
    // Flags 2, 123 and 117 together lead to the note, and 314 marks it as handed over. The rows
    // with 269, or with 221 and 222 together, leave 314 unset and still expect no journal entry,
    // so those stages come before the note. 222 without 221 changes nothing.
    const DialogueCase cases[] = {
        {"before the restoration: questions refused", {}, 0, {10}, {{10, 11}}, 3, {}, 0},
        {"the ruler met already", {79}, 0, {9}, {{9, 11}}, 3, {}, 0},
        {"restored, honor still open: praise", {2, 123}, 0, {}, {}, 2, {}, 0},
        {"the note the ruler left", {2, 123, 117}, 0, {}, {}, 3, {{314, 1}}, 1},
        {"the note handed over: go save him", {2, 123, 117, 314}, 0, {}, {}, 1, {}, 0},
        {"spirituality without the Lexicon: as before", {2, 123, 117, 222, 314}, 0, {}, {}, 1, {}, 0},
        {"back from the Abyss: the west grounds", {2, 123, 117, 269}, 0, {}, {}, 1, {}, 0},
        {"the end near: the companions", {2, 123, 117, 222, 221}, 0, {}, {}, 2, {}, 0},
        {"approach", {}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Hennington, c);
}

TEST_F(CastleHouseholdTest, Keller)
{
    // In the first row 8 leads to {9, 13}, then 9 and 12 lead to the tips. There 15 is replaced by
    // 21, picking 21 removes it, and 13 ends the talk. In the training row, 16 gives way to 18,
    // the lesson itself.
    const DialogueCase cases[] = {
        {"stand aside, then tips on armour", {}, 0, {8, 9, 12, 15, 21, 13},
         {{9, 8}, {9, 13}, {12, 11}, {16, 15, 14, 13}, {21, 16, 14, 13}, {16, 14, 13}}, 11, {{299, 1}, {569, 1}},
         1},
        {"pledged: sent by the ruler", {78}, 0, {10, 11}, {{10, 9, 8}, {12, 11}}, 4, {}, 0},
        {"training offered to the untrained", {}, 0, {9, 12, 16, 13}, {{9, 8}, {12, 11}, {16, 15, 14, 13},
                                                                        {18, 15, 14, 13}},
         8, {{568, 1}}, 1},
        {"restored: the lesson offered", {2}, 0, {13}, {{18, 13}}, 3, {}, 0},
        {"the Lexicon missing: the ruler gone", {2, 123, 117}, 0, {13}, {{18, 13}}, 4, {}, 0},
        {"all done: respect", {2, 123, 117, 221, 222}, 0, {}, {}, 3, {}, 0},
        {"the lesson's close", {}, 100, {}, {}, 1, {}, 0},
        {"approach", {}, 2, {}, {}, 1, {}, 0, false},
        {"approach after the restoration: nothing", {2}, 2, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Keller, c);
}

// A trained avatar is no longer offered lessons: state 6 sends him away, state 16 offers no training.
TEST_F(CastleHouseholdTest, KellerOffersNoLessonOnceTrained)
{
    // Two ways lead to the lesson: flag 2 at the start of the talk, or the answers 9, 12 and 16.
    // An untrained avatar hears 3 and 8 lines on them; a trained one hears 2 and 7.
    for (const auto& [flags, picks, lines] :
         std::vector<std::tuple<std::vector<int>, std::vector<int>, std::size_t>>{{{2}, {}, 2},
                                                                                   {{}, {9, 12, 16, 13}, 7}}) {
        rig.reset();
        npcTable[0].skills[OneHanded] = 1;
        for (int flag : flags)
            GlobalFlags::set(flag, 1);
        rig.pickStates.assign(picks.begin(), picks.end());
        rig.start(talkHandlerOf(Keller), Keller, 0);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(rig.lines.size(), lines);
        // State 18 is the lesson. The first route asks no question once he is trained, so the loop
        // may have nothing to check there and the line count carries that case.
        for (const TalkRig::Offer& offer : rig.offers)
            EXPECT_EQ(std::count(offer.states.begin(), offer.states.end(), 18), 0);
    }
}

TEST_F(CastleHouseholdTest, Laurana)
{
    // Picking 13 sets 759, and with 759 set the first question no longer has 13. In the first row
    // 13 leads to {12, 14, 11}, 14 to {16, 15}, 15 to {18, 17}, and 17 ends the talk.
    const DialogueCase cases[] = {
        {"her name, then mana and binding", {}, 0, {13, 14, 15, 17},
         {{13, 12, 11}, {12, 14, 11}, {16, 15}, {18, 17}}, 14, {{759, 1}}, 0},
        {"name known: what she offers", {759}, 0, {12, 11}, {{12, 11}, {14, 11}}, 5, {}, 0},
        {"restored: the quest gets harder", {2}, 0, {}, {}, 4, {}, 0},
        {"another shrine cleansed: the potion", {2, 236}, 0, {}, {}, 3, {}, 0},
        {"Thornwick begun: the moons", {2, 16}, 0, {}, {}, 4, {}, 0},
        {"Thornwick begun, justice cleansed: the potion", {2, 16, 249}, 0, {}, {}, 3, {}, 0},
        {"honor and valor cleansed: the ruler gone", {2, 16, 123, 117}, 0, {}, {}, 4, {}, 0},
        {"spirituality too: the moons close", {2, 16, 123, 117, 222}, 0, {}, {}, 5, {}, 0},
        {"approach", {}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Laurana, c);
}

TEST_F(CastleHouseholdTest, ZizuAndHisGhost)
{
    // Without flag 17 Zizu says nothing at entries 0 and 2, but 222 brings his farewell even when
    // 17 is unset. The first talk after 17 sets 62, and entry 100 sets 18, after which he only
    // greets.
    const DialogueCase zizu[] = {
        {"not yet saved: silent", {}, 0, {}, {}, 0, {}, 0, false},
        {"saved: his thanks and his story", {17}, 0, {9, 11}, {{9, 7, 8}, {6, 11}}, 10, {{62, 1}}, 1},
        {"owed nothing", {17}, 0, {7, 11}, {{9, 7, 8}, {6, 11}}, 5, {{62, 1}}, 1},
        {"taught already: a greeting", {17, 18, 62}, 0, {}, {}, 1, {}, 0},
        {"spirituality cleansed: farewell", {222}, 0, {}, {}, 5, {}, 0},
        {"the demonstration's close", {17, 62}, 100, {}, {}, 3, {{18, 1}}, 0},
        {"approach: a song", {17}, 2, {}, {}, 1, {}, 0, false},
        {"approach, not saved: nothing", {}, 2, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : zizu)
        runDialogueCase(rig, Zizu, c);
    // Each of the three answers ends the talk after one question; only the line count tells them
    // apart.
    const DialogueCase ghost[] = {
        {"glad to see him", {}, 0, {6}, {{6, 5, 4}}, 4, {}, 0},
        {"sorry", {}, 0, {5}, {{6, 5, 4}}, 3, {}, 0},
        {"a Scaleguard", {}, 0, {4}, {{6, 5, 4}}, 3, {}, 0},
    };
    for (const DialogueCase& c : ghost)
        runDialogueCase(rig, Ghost, c);
}

// Zizu teaches only a dexterous archer at bow level 2; the bow level rises only at the close.
TEST_F(CastleHouseholdTest, ZizuSecretNeedsDexterityThreeAndBowLevelTwo)
{
    struct Case {
        int dexterity;
        int ranged;
        std::size_t lines;   // with his greeting and his question
        bool demonstrates;
    };
    // The pairs lie around the one that works: at dexterity 3 and bow level 2 the demonstration
    // runs, while level 1 and level 3 are both turned away. A shortfall in both gives one line
    // more than a shortfall in one.
    const Case cases[] = {{2, 1, 4, false}, {2, 2, 3, false}, {3, 1, 3, false}, {3, 2, 3, true}, {3, 3, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dexterity " << c.dexterity << " ranged " << c.ranged);
        rig.reset();
        npcTable[0].dexterity = c.dexterity;
        npcTable[0].skills[Ranged] = c.ranged;
        // Flag 17 makes him speak, and 62 skips the opening question of his first talk, so no
        // answers need to be picked here.
        GlobalFlags::set(17, 1);
        GlobalFlags::set(62, 1);
        rig.start(talkHandlerOf(Zizu), Zizu, 0);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(rig.lines.size(), c.lines);
        const std::vector<std::pair<int, int>> demonstration = {{Zizu, 1}};
        EXPECT_EQ(rig.triggers.size(), c.demonstrates ? 1u : 0u);
        if (c.demonstrates) {
            EXPECT_EQ(rig.triggers, demonstration);
        }
        EXPECT_EQ(npcTable[0].skills[Ranged], c.ranged);
    }
}

TEST_F(CastleHouseholdTest, WalkerEndsEveryPathOfEveryEntry)
{
    // Several sets are stages the talks branch on: 2, 123 and 117 together reach Hennington's
    // note, 17 with and without 62 covers Zizu before and after his first talk, and 222 alone
    // gives his farewell.
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{2, 1}}, {{79, 1}, {78, 1}}, {{2, 1}, {123, 1}, {117, 1}}, {{2, 1}, {16, 1}}, {{17, 1}},
        {{17, 1}, {62, 1}}, {{222, 1}}};
    walkEveryEntry(rig, Hennington, {0, 2}, flagSets);
    walkEveryEntry(rig, Keller, {0, 2, 100}, flagSets, 2000, 6);
    walkEveryEntry(rig, Laurana, {0, 2}, flagSets);
    walkEveryEntry(rig, Zizu, {0, 2, 100}, flagSets);
    walkEveryEntry(rig, Ghost, {0}, flagSets);
}

// These tests need real inventories. The last argument names the two item types that the talks
// themselves create, Hennington's note and Zizu's bow.
class CastleHouseholdItemsTest : public ::testing::Test {
protected:
    TalkRig rig{{{Hennington, "Hennington"}, {Keller, "Keller"}, {Zizu, "Zizu"}},
                TalkRig::WithItems,
                {HenningtonConversationProcess::Note, ZizuConversationProcess::Bow}};
};

// Dexterity is checked before gold: too slow hears only that; 299 gold is too little; 300 buys the
// lesson, leaves the avatar (Keller receives nothing), raises the level and runs his trigger.
TEST_F(CastleHouseholdItemsTest, KellerChecksDexterityBeforeGold)
{
    struct Case {
        const char* what;
        int dexterity;
        int gold;
        int state;
        int goldAfter;
        int levelAfter;
    };
    // The state column is the one the lesson answer must lead to: 20 for too little dexterity, 22
    // for too little gold, 17 for the lesson. With dexterity 0 and 299 gold both conditions fail,
    // and 20 shows which is tested first.
    const Case cases[] = {
        {"too slow and too poor", 0, 299, 20, 299, 0},
        {"too slow, rich", 0, 500, 20, 500, 0},
        {"299 gold", 1, 299, 22, 299, 0},
        {"300 gold", 1, 300, 17, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.reset();
        rig.emptyInventory(0);
        // Keller's inventory is emptied too, so a count of 0 after the talk proves that the price
        // was not passed to him.
        rig.emptyInventory(Keller);
        rig.give(0, Gold, c.gold);
        npcTable[0].dexterity = c.dexterity;
        // Flag 2 makes Keller offer the lesson in his first question, so the single pick of 18 is
        // enough.
        GlobalFlags::set(2, 1);
        rig.pickStates = {18};
        rig.start(talkHandlerOf(Keller), Keller, 0);
        ASSERT_TRUE(rig.runUntilEnded());
        // The two refusals leave gold, level and triggers alike, so the logged state is what tells
        // them apart.
        EXPECT_EQ(rig.logged("talk: KellerConversationProcess state " + std::to_string(c.state)), 1);
        EXPECT_EQ(rig.quantity(0, Gold), c.goldAfter);
        EXPECT_EQ(rig.quantity(Keller, Gold), 0);
        EXPECT_EQ(npcTable[0].skills[OneHanded], c.levelAfter);
        EXPECT_EQ(rig.triggers.size(), c.levelAfter ? 1u : 0u);
    }
}

// The note is made in the avatar's pack with tag 10 and book text 160.
TEST_F(CastleHouseholdItemsTest, HenningtonHandsOverTheRulersNote)
{
    rig.reset();
    rig.emptyInventory(0);
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Hennington), Hennington, 0, {2, 123, 117}));
    const std::vector<Item*> notes = rig.held(0, HenningtonConversationProcess::Note);
    // This has to be an ASSERT: front() on an empty vector is undefined, so the test must stop if
    // no note was made.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes.front()->tag(), HenningtonConversationProcess::NoteTag);
    EXPECT_EQ(notes.front()->getProperty(77), HenningtonConversationProcess::NoteText);
    EXPECT_EQ(GlobalFlags::get(314), 1);
}

// Zizu's close gives his bow with the pick-up; every repeated close gives another.
TEST_F(CastleHouseholdItemsTest, ZizuCloseGivesHisBowEachTime)
{
    rig.reset();
    rig.emptyInventory(0);
    // Inventory and flags are kept between the runs, so the number of bows must equal the run:
    // one, then two.
    for (int run = 1; run <= 2; ++run) {
        rig.start(talkHandlerOf(Zizu), Zizu, 100);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(rig.held(0, ZizuConversationProcess::Bow).size(), static_cast<std::size_t>(run));
    }
}

// Without a body for the note (no item can be made) the talk logs it once and goes on to its end.
TEST_F(CastleHouseholdTest, HenningtonWithoutANoteGoesOn)
{
    // The same flags as in the item test, but on the rig that can't make items. The three lines,
    // flag 314 and the journal entry are the same as when the note is made; the log line is the
    // only sign that it wasn't.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Hennington), Hennington, 0, {2, 123, 117}));
    EXPECT_EQ(rig.lines.size(), 3u);
    EXPECT_EQ(rig.logged("talk: HenningtonConversationProcess could not make the ruler's note"), 1);
    EXPECT_EQ(GlobalFlags::get(314), 1);
    EXPECT_EQ(rig.journal.size(), 1u);
}

} // namespace castlehouseholdtest
