// Ravuvor's quest of honor through the talk rig: Virgil, Vidos, Lucero with Durir's ghost,
// Lindonia, Myrea, the Bastion's ghosts, Landis and the living Durir, as tables of cases, and the
// path walker over every entry state.

#include "npc/NPCRecord.h"
#include "talk/ScriptServices.h"
#include "talk/TalkTables.h"
#include "talk/regions/BastionHostilesConversationProcess.h"
#include "talk/regions/DurirConversationProcess.h"
#include "talk/regions/LindoniaConversationProcess.h"
#include "talk/regions/LuceroConversationProcess.h"
#include "talk/regions/LucianConversationProcess.h"
#include "talk/regions/MyreaConversationProcess.h"
#include "talk/regions/VidosConversationProcess.h"
#include "talk/regions/VirgilConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ravuvorquesttest {

constexpr int Virgil = VirgilConversationProcess::Npc;
constexpr int Vidos = VidosConversationProcess::Npc;
constexpr int Lucero = LuceroConversationProcess::Npc;
constexpr int Ghost = LuceroConversationProcess::Ghost;
constexpr int Lindonia = LindoniaConversationProcess::Npc;
constexpr int Myrea = MyreaConversationProcess::Npc;
constexpr int Lucian = LucianConversationProcess::Npc;
constexpr int Salvador = SalvadorConversationProcess::Npc;
constexpr int Amande = AmandeConversationProcess::Npc;
constexpr int Landis = LandisConversationProcess::Npc;
constexpr int Durir = DurirConversationProcess::Npc;
// Stands for a map the avatar is not on; the area test has to answer false for a character placed
// there, even while the area covers it.
constexpr int OtherMap = 3;

// GoogleTest builds a new fixture for each test, but the cases inside one test share the same rig.
// A run set up by hand therefore begins with rig.reset(), and only then sets its flags, picks and
// character values.
class RavuvorQuestTest : public ::testing::Test {
protected:
    TalkRig rig{{{Virgil, "Virgil"},
                 {Vidos, "Vidos"},
                 {Lucero, "Lucero"},
                 {Ghost, "Durir's ghost"},
                 {Lindonia, "Lindonia"},
                 {Myrea, "Myrea"},
                 {Lucian, "Lucian"},
                 {Salvador, "Salvador"},
                 {Amande, "Amande"},
                 {Landis, "Landis"},
                 {Durir, "Durir"},
                 {DurirConversationProcess::Zizu, "Zizu"},
                 {DurirConversationProcess::Duzaruz, "Duzaruz"}}};
    RigAreas areas;
};

TEST_F(RavuvorQuestTest, TableSixBindsEveryRavuvorDialogue)
{
    // Walks the rows of table six and looks at event 3 alone, skipping rows with no handler. A row
    // still bound to the general talkHandler means that character has no dialogue of its own here;
    // the row's type in the message tells which one.
    for (const UsecodeHandlerRow& row : talkTable(6)) {
        if (row.handler && row.event == 3) {
            EXPECT_NE(row.handler, talkHandler) << "NPC " << row.type;
        }
    }
}

TEST_F(RavuvorQuestTest, Virgil)
{
    // A row gives the flags set beforehand, the entry state, the states picked, the choices
    // offered at each stop, the number of lines, the flags changed and the journal entries added,
    // then staging, triggers and attacks where they matter. In the first row, entry 0 offers 5 and
    // 4; picking 5 gives four lines, sets 703 and 135 and adds two entries. Picking 4 leaves 135
    // clear and adds one.
    const DialogueCase cases[] = {
        {"the portal, and the promise recorded with its journal entry", {}, 0, {5}, {{5, 4}}, 4,
         {{703, 1}, {135, 1}}, 2},
        {"refused: no promise", {}, 0, {4}, {{5, 4}}, 3, {{703, 1}}, 1},
        {"promised, the portal still open: haste", {135}, 0, {}, {}, 1, {}, 0},
        {"the portal sealed: he mourns Lucero", {135, 290}, 0, {}, {}, 1, {}, 0},
        {"near, before the chalice and the shrine: an unstaged warning", {}, 2, {}, {}, 1, {}, 0, false},
        {"the warning as its own entry", {}, 101, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Virgil, c);

    // The chalice is tested before the shrine: with both set he still pleads, staged.
    struct Near {
        std::vector<int> flags;
        const char* line;
    };
    // Flag 117 alone brings the greeting, so the pair with 121 and 117 is what shows the order of
    // the tests: if the shrine were looked at first, that pair would greet instead of plead.
    for (const Near& n : {Near{{121, 117}, "Please, traveller, I need help!"},
                          Near{{121}, "Please, traveller, I need help!"}, Near{{117}, "Good day to thee, friend."}}) {
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Virgil), Virgil, 2, n.flags));
        EXPECT_EQ(rig.spoken(), std::vector<std::string>{n.line});
        // The scaled music serves as the sign that the talk was staged, in contrast to the
        // unstaged warning the same entry gives when neither flag is set.
        EXPECT_FALSE(rig.musicScales.empty()) << "staged";
    }
}

TEST_F(RavuvorQuestTest, Vidos)
{
    // Entry 100 is a chain of tests, each reached only when the one before it holds: 125, then
    // 126, then 127. The line counts follow it: one line with nothing set, two with 125, one with
    // 125 and 126, three with all of them. Flag 127 alone gives one line, as if nothing were set.
    // When 120 is set already the talk writes it again, but no change is reported.
    const DialogueCase cases[] = {
        {"the theft and the haunting, then the attacked", {}, 0, {14, 4}, {{14, 6, 5, 4}, {6, 5, 4}}, 4,
         {{700, 1}}, 1},
        {"the cup scorned, agreed with, and the sigil", {121}, 0, {7, 11, 4}, {{8, 7, 4}, {11, 4}, {8, 7, 4}}, 5,
         {{701, 1}, {702, 1}}, 2},
        {"the people convinced: he does his job better", {121, 120}, 0, {}, {}, 2, {}, 0},
        {"the shrine restored comes first", {117, 121}, 0, {}, {}, 2, {}, 0},
        {"entry 100 before the Bastion: a warning", {}, 100, {}, {}, 1, {}, 0},
        {"entry 100 out of the Bastion", {125}, 100, {}, {}, 2, {}, 0},
        {"entry 100 with the ghost raised", {125, 126}, 100, {}, {}, 1, {}, 0},
        {"entry 100 with the chalice empowered: the town convinced", {125, 126, 127}, 100, {}, {}, 3, {{120, 1}}, 0},
        {"entry 100 again: the lines repeat and 120 stays set", {125, 126, 127, 120}, 100, {}, {}, 3, {}, 0},
        {"entry 100 tests 125 first", {127}, 100, {}, {}, 1, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Vidos, c);
}

TEST_F(RavuvorQuestTest, Lucero)
{
    // Entry 0 tries the dying scene before the promise: 135 and 456 give one line, and adding 290
    // turns that into seven lines and trigger 1. With 135 alone he takes the path to trigger 2.
    // Flag 436 adds choice 21 once topic 8 has been picked; without it a stranger is offered only
    // 9, 8 and 7.
    const DialogueCase cases[] = {
        {"a stranger", {}, 0, {7}, {{9, 8, 7}}, 1, {}, 0},
        {"the chalice retrieved and shown: a fake", {121}, 0, {27, 7}, {{29, 27, 7}, {29, 28, 7}}, 2, {}, 0},
        {"the dying scene wins over the promise", {135, 290, 456}, 0, {}, {}, 7, {}, 0, true, {{Lucero, 1}}},
        {"promised: go quickly", {135, 456}, 0, {}, {}, 1, {}, 0},
        {"the warrior's paladin: coward, no honor, trigger 2", {135}, 0, {11, 14, 25},
         {{12, 11, 7}, {15, 14, 13}, {25, 24}}, 4, {}, 0, true, {{Lucero, 2}}},
        {"Ravuvor's glory with the ashes question", {436}, 0, {8, 21, 7}, {{9, 8, 7}, {21, 9, 10, 7}, {9, 10, 7}},
         5, {}, 0},
        {"the order's fall and its journal entry", {436}, 0, {8, 10, 7},
         {{9, 8, 7}, {21, 9, 10, 7}, {9, 22, 23, 7}}, 8, {{692, 1}}, 1},
        {"Durir's ghost moves him: trigger 3 and the agreement", {}, 102, {}, {}, 5, {{456, 1}}, 1, true,
         {{Lucero, 3}}},
        {"guard my back, unstaged", {}, 100, {}, {}, 1, {}, 0, false},
        {"his lifeblood", {}, 101, {}, {}, 1, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Lucero, c);

    // The case table counts lines without saying who speaks them, so entry 102 runs once more to
    // check that the ghost, not Lucero, has the first two. The size is asserted first because the
    // indexing below would otherwise read past the end.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Lucero), Lucero, 102, {}));
    ASSERT_GE(rig.lines.size(), 2u);
    EXPECT_EQ(rig.lines[0].speaker, Ghost);
    EXPECT_EQ(rig.lines[1].speaker, Ghost);
}

TEST_F(RavuvorQuestTest, LuceroGoesOnWithoutTheGhostsRecord)
{
    // Entry 102 is the one the ghost opens, so it depends most directly on the record taken away
    // here; entry 0 checks the ordinary talk under the same loss.
    for (int entry : {0, 102})
        expectGoesOnWithout(rig, talkHandlerOf(Lucero), Lucero, entry, Ghost, "LuceroConversationProcess");
}

TEST_F(RavuvorQuestTest, Lindonia)
{
    // Two different answers lead to the journal entry: picking 9 at once, or 10 and then 12.
    // Either sets 534, and with 534 set beforehand the same picks 10, 12, 8 change nothing and add
    // no entry, so the journal gets it once. In the last row 290 is tested before 121, since with
    // both set she offers 21 and 20 instead of ending after two lines.
    const DialogueCase cases[] = {
        {"downcast: her husband and the journal", {}, 0, {9, 13, 17}, {{10, 9, 8}, {14, 13, 8}, {18, 17, 8}}, 7,
         {{534, 1}}, 1},
        {"a friend: the same choices, no journal", {}, 0, {10, 11, 8}, {{10, 9, 8}, {12, 11, 9, 8}, {14, 13, 8}}, 5,
         {}, 0},
        {"the Avatar: the journal entry", {}, 0, {10, 12, 8}, {{10, 9, 8}, {12, 11, 9, 8}, {14, 13, 8}}, 5,
         {{534, 1}}, 1},
        {"the entry once between 9 and 12", {534}, 0, {10, 12, 8}, {{10, 9, 8}, {12, 11, 9, 8}, {14, 13, 8}}, 5, {},
         0},
        {"the false chalice", {121}, 0, {}, {}, 2, {}, 0},
        {"the portal sealed: the truth admitted", {290, 121}, 0, {20}, {{21, 20}}, 2, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Lindonia, c);

    // Denying it costs the avatar a point of maximum mana and mana.
    rig.reset();
    // Both values start at 10 so that the loss shows in each: the talk must bring them to 9 and 9.
    // They are set after the reset and before the start, and the talk is run by hand because the
    // case table has no column for mana.
    npcTable[0].maxMana = 10;
    npcTable[0].mana = 10;
    GlobalFlags::set(290, 1);
    rig.pickStates = {21};
    rig.start(talkHandlerOf(Lindonia), Lindonia, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(npcTable[0].maxMana, 9);
    EXPECT_EQ(npcTable[0].mana, 9);
}

TEST_F(RavuvorQuestTest, AreaTestsSendDurirAndLindoniaByWhereTheyStand)
{
    struct Case {
        const char* what;
        int npc;
        int entry;
        std::vector<int> cover;
        std::string first;
    };
    // Flag 222 is set for each of these cases, so the covered area is the only thing that differs
    // between the two rows of a character. Area 36 decides for Lindonia and 34 for Durir.
    const Case cases[] = {
        {"Lindonia at the grave", Lindonia, 22, {36}, "Farewell, my love."},
        {"Lindonia elsewhere", Lindonia, 22, {}, "Lucero!"},
        {"Durir in the gathering place", Durir, 0, {34}, "Restoring the last shrine gave me my life back."},
        {"Durir outside it: the reunion", Durir, 0, {}, "Look at me, as good as new!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        areas.cover(c.cover);
        rig.reset();
        GlobalFlags::set(222, 1);
        // Picks the first choice offered, whatever its state number, so one loop can serve both
        // characters and both branches. Only the opening line is compared.
        rig.pickPositions = {0};
        rig.start(talkHandlerOf(c.npc), c.npc, c.entry);
        ASSERT_TRUE(rig.runUntilEnded());
        ASSERT_FALSE(rig.lines.empty());
        EXPECT_EQ(rig.lines[0].text, c.first);
    }

    // Off the current map the area test answers false, whatever the area covers.
    areas.cover({34, 36});
    for (int npc : {Durir, Lindonia}) {
        rig.reset();
        // The first check proves that the area does cover the character while it stands on the
        // current map; without it, the false answer after the move could come from an area that
        // never matched.
        EXPECT_TRUE(ScriptServices::isNpcInArea(&npcTable[npc], npc == Durir ? 34 : 36));
        npcTable[npc].mapNumber = OtherMap;
        EXPECT_FALSE(ScriptServices::isNpcInArea(&npcTable[npc], npc == Durir ? 34 : 36));
    }

    // The reunion: Zizu and Duzaruz speak in it; without the last shrine Durir is not back yet.
    areas.cover({34});
    rig.reset();
    rig.pickStates = {5};
    // Area 34 is covered but 222 is clear, the reverse of the case above that has the flag and no
    // area. Both lead to the reunion, so the later talk needs the flag and the area together.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Durir), Durir, 0, {}, {5}));
    ASSERT_EQ(rig.lines.size(), 9u);
    EXPECT_EQ(rig.lines[1].speaker, DurirConversationProcess::Zizu);
    EXPECT_EQ(rig.lines[3].speaker, DurirConversationProcess::Duzaruz);
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{7, 6, 5}}));
    EXPECT_TRUE(rig.changedFlags().empty());
}

TEST_F(RavuvorQuestTest, MyreaAndLucian)
{
    // Choice 8 appears only in the row with 436 set, and it leads to flag 693 and a journal entry.
    // The first meeting sets 437, which the second row supplies beforehand, so there it is not
    // among the changes.
    const DialogueCase myrea[] = {
        {"first meeting", {}, 0, {7, 10}, {{7, 9, 10}, {9, 10}}, 4, {{437, 1}}, 0},
        {"met, sent for Durir: the way and the spell", {437, 436}, 0, {8}, {{8, 7, 9, 10}}, 5, {{693, 1}}, 1},
        {"the shrine restored", {117}, 0, {}, {}, 2, {}, 0},
        {"near: unstaged", {}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : myrea)
        runDialogueCase(rig, Myrea, c);
    // Repeats the second row's picks, since the spell lands in the avatar's record, where the case
    // table does not look.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Myrea), Myrea, 0, {437, 436}, {8}));
    EXPECT_TRUE(npcTable[0].knowsSpell(MyreaConversationProcess::CallSpell));

    // Accepting and refusing reach the same result: triggers 1 and 2, flag 436 and one journal
    // entry, in nine lines or eleven. With 436 set already the triggers still fire, but nothing
    // changes and no entry is added, so whatever answers the triggers must bear a repeat.
    const DialogueCase lucian[] = {
        {"the advice: both triggers and the quest flag", {}, 0, {4}, {{5, 4}}, 9, {{436, 1}}, 1, true,
         {{Lucian, 1}, {Lucian, 2}}},
        {"refused: the same advice, two lines more", {}, 0, {5}, {{5, 4}}, 11, {{436, 1}}, 1, true,
         {{Lucian, 1}, {Lucian, 2}}},
        {"the advice again adds no entry and keeps the flag", {436}, 0, {4}, {{5, 4}}, 9, {}, 0, true,
         {{Lucian, 1}, {Lucian, 2}}},
        {"the shrine restored: at peace", {117}, 0, {}, {}, 1, {}, 0},
        {"a sigh as the avatar comes near", {}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : lucian)
        runDialogueCase(rig, Lucian, c);
}

TEST_F(RavuvorQuestTest, TheHostileOnesAttackOnlyAsTheAvatarComesNear)
{
    // Flag 287 is set on purpose: it is what lets Landis attack at entry 2, so his silence here
    // comes from the entry and not from a closed gate.
    const DialogueCase silent = {"talked to: nothing", {287}, 0, {}, {}, 0, {}, 0, false};
    for (int npc : {Salvador, Amande, Landis})
        runDialogueCase(rig, npc, silent);

    runDialogueCase(rig, Salvador,
                    {"Salvador comes at the avatar", {}, 2, {}, {}, 2, {}, 0, false, {}, {{Salvador, 0}}});
    runDialogueCase(rig, Amande, {"Amande too", {}, 2, {}, {}, 2, {}, 0, false, {}, {{Amande, 0}}});
    runDialogueCase(rig, Landis, {"Landis before the ghost's talk: nothing", {}, 2, {}, {}, 0, {}, 0, false});
    // Only 287 differs from the case before it. The attack pairs name the attacker and then the
    // target, with 0 for the avatar.
    runDialogueCase(rig, Landis, {"Landis after it: trespass", {287}, 2, {}, {}, 1, {}, 0, true, {}, {{Landis, 0}}});
}

TEST_F(RavuvorQuestTest, WalkerEndsEveryPathOfEveryEntry)
{
    areas.cover({34, 36});
    // The combined sets reach branches that no single flag opens, such as Virgil's mourning with
    // 135 and 290, or the end of Vidos's entry 100 with 125, 126 and 127. A new branch that needs
    // a combination of its own needs its set added here, or the walk will not enter it.
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{117, 1}}, {{121, 1}}, {{121, 1}, {120, 1}}, {{135, 1}}, {{135, 1}, {290, 1}}, {{135, 1}, {456, 1}},
        {{436, 1}}, {{437, 1}, {436, 1}}, {{125, 1}, {126, 1}, {127, 1}}, {{222, 1}, {287, 1}}};
    walkEveryEntry(rig, Virgil, {0, 2, 101}, flagSets);
    walkEveryEntry(rig, Vidos, {0, 100}, flagSets);
    // Lucero's topics lead back to each other: deep trees, so more runs.
    walkEveryEntry(rig, Lucero, {0, 100, 101, 102}, flagSets, 2000, 5);
    walkEveryEntry(rig, Lindonia, {0, 22}, flagSets);
    walkEveryEntry(rig, Myrea, {0, 2}, flagSets);
    walkEveryEntry(rig, Lucian, {0, 2}, flagSets);
    for (int npc : {Salvador, Amande, Landis})
        walkEveryEntry(rig, npc, {0, 2}, flagSets);
    walkEveryEntry(rig, Durir, {0, 2}, flagSets);
}

} // namespace ravuvorquesttest
