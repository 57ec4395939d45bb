// Duncan and the thieves of the staff cave through the talk rig: Duncan's accusation, topics and
// lessons, Byron's greeting and the fight he starts with Richter, Ella's taunt, Eniles's remarks.

#include "npc/NPCRecord.h"
#include "talk/dialogues/ByronConversationProcess.h"
#include "talk/dialogues/DuncanConversationProcess.h"
#include "talk/dialogues/EllaConversationProcess.h"
#include "talk/dialogues/EnilesConversationProcess.h"
#include "talk/dialogues/RichterConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int Byron = ByronConversationProcess::Npc;
constexpr int Richter = RichterConversationProcess::Npc;
constexpr int Ella = EllaConversationProcess::Npc;
constexpr int Eniles = EnilesConversationProcess::Npc;
constexpr int Duncan = DuncanConversationProcess::Npc;

class StaffCaveThievesTest : public ::testing::Test {
protected:
    TalkRig rig{{{Byron, "Byron"}, {Richter, "Richter"}, {Ella, "Ella"}, {Eniles, "Eniles"}, {Duncan, "Duncan"}}};
};

TEST_F(StaffCaveThievesTest, ByronGreetsOnceAndSetsTheLivingThievesOnTheAvatar)
{
    // A row gives the flags raised beforehand, the entry, the picked states, the offers expected,
    // the number of lines and the flags changed; the last list holds the fights as fighter and
    // target, 0 being the avatar. Here flag 48 is changed along with the greeting, and the next
    // row starts with it raised and gets no line.
    runDialogueCase(rig, Byron,
                    {"the greeting, then both thieves fight", {}, 100, {}, {}, 2, {{38, 1}, {48, 1}}, 0, true, {},
                     {{Byron, 0}, {Richter, 0}}});
    // Without a line the talk is not staged: its fight starts in the combat system at once.
    runDialogueCase(rig, Byron,
                    {"greeted before: straight to the fight", {48}, 100, {}, {}, 0, {}, 0, false, {},
                     {{Byron, 0}, {Richter, 0}}});
    // Entry 0 brings neither line nor fight, even though flag 48 is not set.
    runDialogueCase(rig, Byron, {"the player's talk ends at once", {}, 0, {}, {}, 0, {}, 0, false});

    // Done without a case row because death is a mark on Richter's record, not a global flag. It
    // is set after the reset and before the start, so that it holds when Byron picks the fighters.
    rig.reset();
    npcTable[Richter].flags |= NPCRecord::flagDead;
    rig.start(talkHandlerOf(Byron), Byron, 100);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.fights, (std::vector<std::pair<int, int>>{{Byron, 0}})) << "a dead Richter stays out of it";
}

TEST_F(StaffCaveThievesTest, EllaTauntsInPassing)
{
    // Both entries give the same result: one line, no staging, and Ella set on the avatar.
    for (int entry : {0, 2})
        runDialogueCase(rig, Ella, {"her taunt", {}, entry, {}, {}, 1, {}, 0, false, {}, {{Ella, 0}}});
    runDialogueCase(rig, Ella, {"other entries end", {}, 100, {}, {}, 0, {}, 0, false});
}

TEST_F(StaffCaveThievesTest, EnilesSaysOneRemarkPerEntryUnvoiced)
{
    // A set drops duplicates, so a size of 7 after entries 100 to 106 proves that no two entries
    // share a remark.
    std::set<std::string> remarks;
    for (int entry = 100; entry <= 106; ++entry) {
        runDialogueCase(rig, Eniles, {"a remark", {}, entry, {}, {}, 1, {}, 0, false});
        remarks.insert(rig.spoken().front());
    }
    EXPECT_EQ(remarks.size(), 7u);
    // 99 and 107 lie just outside the range and check both of its ends.
    for (int entry : {0, 99, 107})
        runDialogueCase(rig, Eniles, {"no remark", {}, entry, {}, {}, 0, {}, 0, false});
}

TEST_F(StaffCaveThievesTest, Duncan)
{
    // Each pick must appear in the offer at the same position: in the second row 14 comes from
    // {27, 14, 15}, 8 from {8, 15} and 13 from the topics. Topics are used up as they are asked:
    // picking 10 removes 10 and 28 and brings 29, picking 29 brings 30, and after 30 only 11, 12
    // and 13 remain. Flags carry the story between rows: 45 is set by the first meeting and turns
    // entry 2 into a passing remark, and 35 is set by the promise and starts the rows about the
    // dagger.
    const DialogueCase cases[] = {
        {"stopped on the road, en garde", {}, 2, {15}, {{27, 14, 15}}, 2, {{45, 1}, {741, 1}}, 0, true, {},
         {{Duncan, 0}}},
        {"convinced, warned, farewell", {}, 2, {14, 8, 13}, {{27, 14, 15}, {8, 15}, {11, 10, 28, 12, 13}}, 9,
         {{45, 1}, {661, 1}}, 1},
        {"the promise to look for the dagger", {}, 0, {12, 21}, {{11, 10, 28, 12, 13}, {11, 10, 21, 13}}, 5,
         {{661, 1}, {35, 1}}, 2},
        {"the Rozavud and the Oracle", {}, 0, {10, 29, 30, 13},
         {{11, 10, 28, 12, 13}, {11, 29, 12, 13}, {11, 30, 12, 13}, {11, 12, 13}}, 8,
         {{661, 1}, {662, 1}, {663, 1}, {664, 1}}, 4},
        {"still looking", {35}, 0, {}, {}, 2, {}, 0},
        {"dagger back, too clumsy for a lesson", {35, 36}, 0, {}, {}, 3, {}, 0},
        {"a friend in passing", {45}, 2, {}, {}, 1, {}, 0, false},
        {"after the spin shot", {}, 100, {}, {}, 1, {}, 0},
        {"after the paid shot", {}, 101, {}, {}, 2, {}, 0},
        {"from outside: the thief", {}, 16, {}, {}, 1, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Duncan, c);
}

TEST_F(StaffCaveThievesTest, DuncanTeachesTheSpinShotWhenNimbleEnoughAndNoMoreAtLevelTwo)
{
    // An index into the skills array, not a level; the 2 stored through it further down is the
    // level.
    const int TwoHanded = 2;   // the avatar's weapon levels: fists, one-handed, two-handed, staff, ranged
    rig.reset();
    // Flags 35 and 36 together mean the dagger is back, as in the table above. Dexterity 1 is then
    // enough for the first lesson, which raises the level to 1 and runs trigger 1 on Duncan.
    npcTable[0].dexterity = 1;
    GlobalFlags::set(35, 1);
    GlobalFlags::set(36, 1);
    rig.start(talkHandlerOf(Duncan), Duncan, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(npcTable[0].skills[TwoHanded], 1);
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Duncan, 1}}));

    rig.reset();
    // Dexterity is more than either lesson here needs, so the level of 2 alone is what stops the
    // teaching.
    npcTable[0].dexterity = 3;
    npcTable[0].skills[TwoHanded] = 2;
    GlobalFlags::set(35, 1);
    GlobalFlags::set(36, 1);
    rig.start(talkHandlerOf(Duncan), Duncan, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.lines.size(), 2u) << "all taught";
    EXPECT_TRUE(rig.triggers.empty());

    // Level 1 with dexterity 2: the paid shot, which an avatar without 2500 gold cannot buy.
    rig.reset();
    npcTable[0].dexterity = 2;
    npcTable[0].skills[TwoHanded] = 1;
    GlobalFlags::set(35, 1);
    GlobalFlags::set(36, 1);
    // Picks the purchase, state 23 of the offer {23, 24}. The test hands out no gold, so the
    // refusal is spoken and the level stays at 1.
    rig.pickStates = {23};
    rig.start(talkHandlerOf(Duncan), Duncan, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    ASSERT_EQ(rig.offers.size(), 1u);
    EXPECT_EQ(rig.offers[0].states, (std::vector<int>{23, 24}));
    EXPECT_EQ(rig.spoken().back(), "You do not have the money. Come back when you do.");
    EXPECT_EQ(npcTable[0].skills[TwoHanded], 1);
}

TEST_F(StaffCaveThievesTest, WalkerEndsEveryPathOfEveryEntry)
{
    // The second set raises the flag that silences Byron's greeting, so both of his branches are
    // walked.
    const std::vector<std::map<int, int>> flagSets = {{}, {{48, 1}}};
    walkEveryEntry(rig, Byron, {100}, flagSets);
    walkEveryEntry(rig, Ella, {0, 2}, flagSets);
    walkEveryEntry(rig, Eniles, {100, 101, 102, 103, 104, 105, 106}, flagSets);
    // The numbers 35 and 36 in the entry list are entries, while in the maps they are flags. The
    // four sets stand for a fresh game, the promise made, the dagger returned, and flag 741, which
    // the table above shows changed when the meeting turns into a fight.
    walkEveryEntry(rig, Duncan, {0, 2, 16, 35, 36, 100, 101}, {{}, {{35, 1}}, {{35, 1}, {36, 1}}, {{741, 1}}}, 1000, 5);
}

} // namespace
