// The dungeons' keepers and foes through the talk rig: Lothar's lift, Khelereth's one challenge,
// Groldek's fight, Lyssa's bell and sword move, Orrik's taunt, Ciara's key and cube, Bakura's gem.

#include "npc/NPCRecord.h"
#include "talk/ScriptServices.h"
#include "talk/dialogues/BakuraConversationProcess.h"
#include "talk/dialogues/CiaraConversationProcess.h"
#include "talk/dialogues/GroldekConversationProcess.h"
#include "talk/dialogues/KhelerethConversationProcess.h"
#include "talk/dialogues/LotharConversationProcess.h"
#include "talk/dialogues/LyssaConversationProcess.h"
#include "talk/dialogues/ScaleguardOrrikConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace dungeonkeeperstest {

constexpr int Lothar = LotharConversationProcess::Npc;
constexpr int Khelereth = KhelerethConversationProcess::Npc;
constexpr int Groldek = GroldekConversationProcess::Npc;
constexpr int Lyssa = LyssaConversationProcess::Npc;
constexpr int Orrik = ScaleguardOrrikConversationProcess::Npc;
constexpr int Ciara = CiaraConversationProcess::Npc;
constexpr int Bakura = BakuraConversationProcess::Npc;
constexpr int OneHanded = 1;   // the avatar's weapon levels: fists, one-handed, two-handed, staff, ranged
constexpr int Staff = 3;

// One cast for both setups below: the fixture builds its rig from it without items, and the items
// test builds a second rig from it with items switched on.
const std::vector<TalkRig::Character> keepers = {{Lothar, "Lothar"}, {Khelereth, "Khelereth"}, {Groldek, "Groldek"},
                                                 {Lyssa, "Lyssa"},   {Orrik, "Orrik"},         {Ciara, "Ciara"},
                                                 {Bakura, "Bakura"}};

using Fights = std::vector<std::pair<int, int>>;

class DungeonKeepersTest : public ::testing::Test {
protected:
    TalkRig rig{keepers};
};

TEST_F(DungeonKeepersTest, LotharKhelerethGroldekAndOrrik)
{
    // The expected fight is a pair of NPC and 0. Rows that end in talk leave this column out, so a
    // fight there would be a mismatch, not an extra.
    const Fights lothar = {{Lothar, 0}};
    // Each pick must be a state in the menu of the same position: 20 from {20, 18, 9} opens {8, 7,
    // 6}, while 18 opens {12, 11, 10}. Flag 143 marks the avatar as sent for the sword and 744 the
    // fight begun in talk. With 744 or 484 already set, the approach (entry 2) fights at once,
    // with no line and no menu.
    const DialogueCase lotharCases[] = {
        {"talked to", {}, 0, {}, {}, 0, {}, 0, false},
        {"sent for Gringolet", {}, 2, {20, 8, 12}, {{20, 18, 9}, {8, 7, 6}, {12, 11, 10}}, 8, {{143, 1}}, 1},
        {"leaving after the challenge still fights", {}, 2, {18, 10}, {{20, 18, 9}, {12, 11, 10}}, 4, {{744, 1}},
         0, true, {}, lothar},
        {"leaving after the sword's tale still fights", {}, 2, {18, 11, 10},
         {{20, 18, 9}, {12, 11, 10}, {12, 13, 10}}, 6, {{744, 1}}, 0, true, {}, lothar},
        {"a wise decision", {}, 2, {9}, {{20, 18, 9}}, 2, {}, 0},
        {"returned without the sword", {143}, 2, {}, {}, 2, {}, 0},
        {"after the fight in talk", {744}, 2, {}, {}, 0, {}, 0, false, {}, lothar},
        {"after the fight from trigger data", {484}, 2, {}, {}, 0, {}, 0, false, {}, lothar},
        {"from trigger data", {}, 100, {}, {}, 1, {{484, 1}}, 0, true, {}, lothar},
    };
    for (const DialogueCase& c : lotharCases)
        runDialogueCase(rig, Lothar, c);

    // Both answers set 761 and fire trigger 1 on Khelereth, and they differ by one line (4 against
    // 3). The third row starts with 761 set and expects complete silence, which is what makes the
    // challenge happen once.
    const DialogueCase khelereth[] = {
        {"the challenge", {}, 2, {5}, {{6, 5, 4}}, 4, {{761, 1}}, 0, true, {{Khelereth, 1}}},
        {"my doom? I think not", {}, 2, {4}, {{6, 5, 4}}, 3, {{761, 1}}, 0, true, {{Khelereth, 1}}},
        {"the second approach says nothing", {761}, 2, {}, {}, 0, {}, 0, false},
        {"talked to", {}, 0, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : khelereth)
        runDialogueCase(rig, Khelereth, c);

    const Fights groldek = {{Groldek, 0}};
    // Asking who he is (7) removes that question, so the menu shrinks from {7, 5, 4} to {5, 4} and
    // the talk is one line longer than the insult. Either way 749 is set and he fights. With 749
    // set beforehand he fights without a word.
    const DialogueCase groldekCases[] = {
        {"who he is, then leaving", {}, 100, {7, 4}, {{7, 5, 4}, {5, 4}}, 5, {{749, 1}}, 0, true, {}, groldek},
        {"the insult", {}, 100, {5}, {{7, 5, 4}}, 4, {{749, 1}}, 0, true, {}, groldek},
        {"fought before", {749}, 100, {}, {}, 0, {}, 0, false, {}, groldek},
        {"talked to", {}, 0, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : groldekCases)
        runDialogueCase(rig, Groldek, c);

    const Fights orrik = {{Orrik, 0}};
    runDialogueCase(rig, Orrik, {"talked to: the fight without a line", {}, 0, {}, {}, 0, {}, 0, false, {}, orrik});
    runDialogueCase(rig, Orrik, {"the approach taunts first", {}, 2, {}, {}, 1, {}, 0, false, {}, orrik});
    // The taunt: unstaged, in his positional voice, with its gesture.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Orrik), Orrik, 2, {}));
    // A fatal check, because the expectations below index the first line and must not run on an
    // empty list.
    ASSERT_EQ(rig.lines.size(), 1u);
    EXPECT_EQ(rig.lines[0].displayMode, 1);
    EXPECT_TRUE(rig.lines[0].positional);
    EXPECT_EQ(rig.lines[0].gestures, 1);
}

// The taunt and the fight are separate steps with time between them. This test takes Orrik out in
// that gap and expects the step after the taunt to notice.
TEST_F(DungeonKeepersTest, OrrikRemovedMidTauntStartsNoFight)
{
    rig.reset();
    rig.start(talkHandlerOf(Orrik), Orrik, 2);
    // Passes run until the taunt has been recorded. The limit of 500 turns a talk that never
    // speaks into a failed check below instead of an endless loop.
    for (int i = 0; i < 500 && rig.lines.empty(); ++i)
        rig.pass();
    ASSERT_EQ(rig.lines.size(), 1u);
    // This has to come after the line has appeared and before the talk is run to its end. Set
    // earlier, it would test an Orrik who was gone before he spoke.
    npcTable[Orrik].hitPoints = 0;
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_TRUE(rig.fights.empty());
}

TEST_F(DungeonKeepersTest, KhelerethKeepsHisDistance)
{
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Khelereth), Khelereth, 2, {}, {6}));
    // Without at least one recorded shot the loop below would check nothing and the test would
    // pass for no reason.
    ASSERT_FALSE(rig.shots.empty());
    for (const TalkRig::Shot& shot : rig.shots)
        EXPECT_GE(shot.distance, KhelerethConversationProcess::MinDistance);
}

TEST_F(DungeonKeepersTest, LyssasBellAndTraining)
{
    struct Case {
        const char* what;
        std::vector<int> flags;
        int dexterity;
        int oneHanded;
        std::vector<int> picks;
        std::vector<std::vector<int>> offers;
        std::map<int, int> changed;
        bool demonstrated;
        int levelAfter;
    };
    // Training needs dexterity 3 and exactly level 2. With 466 set, 3 and 2 give level 3 and the
    // trigger, 2 and 2 leave the level at 2, and 3 and 1 leave it at 1. At level 3 the training
    // choice is missing: the second menu is {8, 9} instead of {8, 12, 9}, and a later talk has no
    // menu at all.
    const Case cases[] = {
        {"the bell handed over, training offered", {}, 0, 0, {6, 12, 11}, {{8, 7, 6}, {8, 12, 9}, {13, 11}},
         {{466, 1}, {626, 1}, {627, 1}}, false, 0},
        {"a master at the first meeting: no training; leaving without the bell: the reminder", {}, 0, 3,
         {6, 9, 14}, {{8, 7, 6}, {8, 9}, {6, 7, 14}}, {{466, 1}, {626, 1}}, false, 3},
        {"one-handed 2 with dexterity 2: more dexterity needed", {466}, 2, 2, {13}, {{13, 11}}, {}, false, 2},
        {"dexterity 3: the move shown", {466}, 3, 2, {13}, {{13, 11}}, {}, true, 3},
        {"dexterity 3 but one-handed 1", {466}, 3, 1, {13}, {{13, 11}}, {}, false, 1},
        {"taught all she knows", {466}, 3, 3, {}, {}, {}, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset comes before the flags and the avatar's values are set, so a row starts from
        // its own state and not from what the previous talk left behind.
        rig.reset();
        for (int flag : c.flags)
            GlobalFlags::set(flag, 1);
        npcTable[0].dexterity = c.dexterity;
        npcTable[0].skills[OneHanded] = c.oneHanded;
        rig.pickStates.assign(c.picks.begin(), c.picks.end());
        rig.start(talkHandlerOf(Lyssa), Lyssa, 0);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(rig.offeredStates(), c.offers);
        EXPECT_EQ(rig.changedFlags(), c.changed);
        // Triggers are pairs of NPC and number too, so the Fights alias serves for them. The outer
        // parentheses are required: the preprocessor does not treat braces as grouping and would
        // split the macro's arguments at the commas inside them.
        EXPECT_EQ(rig.triggers, (c.demonstrated ? Fights{{Lyssa, 1}} : Fights{}));
        EXPECT_EQ(npcTable[0].skills[OneHanded], c.levelAfter);
    }
}

TEST_F(DungeonKeepersTest, Ciara)
{
    // Flags reshape the menus. With 140 and 138 set, the second menu opens with 11 where it
    // otherwise has 8. Once 137 is set, the talk starts at {23, 8, 25}, and 465 puts 26 in front
    // of that. With 445 as well, one line is left and no menu.
    const DialogueCase cases[] = {
        {"naming himself turns who is she into he is very busy", {}, 0, {8, 19, 21, 11, 29},
         {{8, 7, 6}, {20, 19}, {21, 6, 9}, {11, 10, 9}, {10, 29}}, 10, {{138, 1}, {141, 1}}, 0},
        {"the treasure room and the mage", {}, 0, {6, 10, 12, 14},
         {{8, 7, 6}, {8, 10, 7, 9}, {8, 13, 12, 9}, {15, 14, 13, 7, 8}}, 14, {{136, 1}, {465, 1}, {137, 1}}, 1},
        {"the cube for the key", {}, 0, {6, 10, 13, 14}, {{8, 7, 6}, {8, 10, 7, 9}, {8, 13, 12, 9}, {15, 14, 8}}, 9,
         {{137, 1}}, 0},
        {"knowing of the power cubes", {140, 138}, 0, {6, 10, 13, 18, 9},
         {{8, 7, 6}, {11, 10, 7, 9}, {8, 13, 12, 9}, {18, 17, 9, 8}, {14, 9}}, 10, {}, 0},
        {"looking for the key, none found", {137}, 0, {25}, {{23, 8, 25}}, 2, {}, 0},
        {"told of the mage", {137, 465}, 0, {26}, {{26, 23, 8, 25}}, 2, {{624, 1}}, 1},
        {"after the trade", {137, 445}, 0, {}, {}, 1, {}, 0},
        {"the approach", {}, 2, {}, {}, 1, {}, 0, false},
        {"the approach after the treasure room", {136}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Ciara, c);
}

TEST_F(DungeonKeepersTest, Bakura)
{
    const Fights fight = {{Bakura, 0}};
    // Flag 295 moves the opening from {10, 9, 8, 7} to {11, 19, 7}. Adding 296 without the gem in
    // hand gives three lines and no choice. Flag 517 overrides the talk: the fight starts with no
    // line, as it does for Lothar and Groldek.
    const DialogueCase cases[] = {
        {"sent away", {}, 0, {7}, {{10, 9, 8, 7}}, 3, {{295, 1}}, 0},
        {"provoked", {}, 0, {9, 11}, {{10, 9, 8, 7}, {10, 11, 7}}, 3, {{517, 1}}, 0, true, {}, fight},
        {"his name, then the staff", {}, 0, {8, 10, 12, 17}, {{10, 9, 8, 7}, {10, 9, 11, 7}, {13, 12, 7}, {19, 18, 17}},
         6, {{297, 1}, {295, 1}}, 0},
        {"the star gem asked for", {295}, 0, {19, 21, 23}, {{11, 19, 7}, {22, 21, 20}, {22, 23, 20}}, 8,
         {{621, 1}, {296, 1}}, 1},
        {"without the gem", {295, 296}, 0, {}, {}, 3, {}, 0},
        {"fought before", {517}, 0, {}, {}, 0, {}, 0, false, {}, fight},
        {"after the demonstration", {}, 100, {}, {}, 2, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Bakura, c);

    // A line carries its gesture or none: stop right there (38), not welcome (0), then get going (none).
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Bakura), Bakura, 0, {}, {7}));
    // The field holds how many gestures a line has, not which one. Gesture 0 therefore counts as
    // 1, and only the line without any gives 0. Other speakers' lines are skipped so that the
    // positions match Bakura's three lines.
    std::vector<int> gestures;
    for (const TalkRig::Line& line : rig.lines)
        if (line.speaker == Bakura)
            gestures.push_back(line.gestures);
    EXPECT_EQ(gestures, (std::vector<int>{1, 1, 0}));
}

// Lothar's sword by any tag. With the gem: the training needs dexterity 3 and staff 2 and raises staff to 3, taking the gem;
// otherwise practice, the gem kept; keeping the gem fights.
TEST(DungeonKeepersItems, LotharsSwordBakurasTrainingAndCiarasTrade)
{
    // This test builds its own rig because the fixture's has no items, and the gem, sword, key and
    // cube must really change hands here.
    TalkRig rig{keepers, TalkRig::WithItems};
    struct Case {
        const char* what;
        int dexterity;
        int staff;
        std::vector<int> picks;
        bool gemKept;
        int staffAfter;
        bool fought;
    };
    // Dexterity 3 with staff 2 is the one row that trains: staff becomes 3 and the gem is gone.
    // Lowering either value by one gives practice, with staff and gem unchanged. The last row has
    // the values for training but picks 25, so he keeps the gem and has to fight.
    const Case cases[] = {
        {"trained", 3, 2, {27}, false, 3, false},
        {"staff 1: practice", 3, 1, {27}, true, 1, false},
        {"dexterity 2: practice", 2, 2, {27}, true, 2, false},
        {"keeping the gem", 3, 2, {25}, true, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three of the four rows end with the gem still carried, so the inventory is emptied
        // before a new one is given. Otherwise a leftover gem could make the check for a taken one
        // fail.
        rig.emptyInventory(0);
        rig.give(0, BakuraConversationProcess::StarGem, 0, 6);
        rig.reset();
        GlobalFlags::set(295, 1);
        GlobalFlags::set(296, 1);
        npcTable[0].dexterity = c.dexterity;
        npcTable[0].skills[Staff] = c.staff;
        rig.pickStates.assign(c.picks.begin(), c.picks.end());
        rig.start(talkHandlerOf(Bakura), Bakura, 0);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(ScriptServices::hasItem(&npcTable[0], BakuraConversationProcess::StarGem, 0), c.gemKept);
        EXPECT_EQ(npcTable[0].skills[Staff], c.staffAfter);
        EXPECT_EQ(!rig.fights.empty(), c.fought);
        // The trigger goes with the gem being taken, so practice and the fight both expect none.
        EXPECT_EQ(rig.triggers, (c.gemKept ? Fights{} : Fights{{Bakura, 1}}));
    }

    // Gringolet carried, 143 clear: 143 and straight to the warning, which ends in the fight.
    rig.emptyInventory(0);
    rig.give(0, LotharConversationProcess::Gringolet, 0, 2);
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Lothar), Lothar, 2, {}, {19}));
    // The single menu shows that the usual opening with {20, 18, 9} is skipped when he already
    // carries the sword.
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{19, 17}}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{143, 1}, {142, 1}, {744, 1}}));
    EXPECT_EQ(rig.journal.size(), 2u);
    EXPECT_EQ(rig.fights, (Fights{{Lothar, 0}}));

    rig.emptyInventory(0);
    // Ciara is emptied as well, so the cube given to her below is the one she has to trade.
    rig.emptyInventory(Ciara);
    rig.give(0, CiaraConversationProcess::Key, 0, 3);
    rig.give(Ciara, CiaraConversationProcess::Cube, 0, 0);
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Ciara), Ciara, 0, {137}, {22}));
    ASSERT_FALSE(rig.offers.empty());
    // Compared with the talk without a key, which offers {23, 8, 25}, carrying it adds 22 in
    // front.
    EXPECT_EQ(rig.offers[0].states, (std::vector<int>{22, 23, 8, 25})) << "the key choice while he carries it";
    EXPECT_FALSE(ScriptServices::hasItem(&npcTable[0], CiaraConversationProcess::Key, 0));
    // The list holds one entry, so exactly one cube reached the avatar, and it carries tag 14
    // although it was given to Ciara with 0.
    EXPECT_EQ(rig.tagsNear(0, CiaraConversationProcess::Cube), std::vector<int>{14});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{445, 1}}));
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Ciara), Ciara, 0, {137, 445}));
    EXPECT_EQ(rig.lines.size(), 1u) << "only her leaving line";
}

TEST_F(DungeonKeepersTest, WalkerEndsEveryPathOfEveryEntry)
{
    // The flag sets are the ones that change an opening in the tests above, so the walker also
    // covers the talks that start late or go straight to a fight. Lyssa's entries 4 and 5 and
    // Ciara's entry 30 are exercised in this test alone.
    walkEveryEntry(rig, Lothar, {0, 2, 100}, {{}, {{143, 1}}, {{484, 1}}, {{744, 1}}}, 1000, 6);
    walkEveryEntry(rig, Khelereth, {0, 2}, {{}, {{761, 1}}});
    walkEveryEntry(rig, Groldek, {0, 100}, {{}, {{749, 1}}});
    walkEveryEntry(rig, Lyssa, {0, 4, 5}, {{}, {{466, 1}}}, 2000, 5);
    walkEveryEntry(rig, Orrik, {0, 2}, {{}});
    walkEveryEntry(rig, Ciara, {0, 2, 30}, {{}, {{137, 1}}, {{138, 1}, {140, 1}}, {{137, 1}, {465, 1}}}, 3000, 5);
    walkEveryEntry(rig, Bakura, {0, 2, 100}, {{}, {{295, 1}}, {{295, 1}, {296, 1}}, {{517, 1}}}, 2000, 5);
}

} // namespace dungeonkeeperstest
