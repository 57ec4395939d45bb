// The captives of Rozezidad'o Rid through the talk rig: Montego's auction and her cell (area 44),
// Katie and the flags that link her to Dodozevi and Herzog, the flogging of Linus by Brutus; the
// walker over every entry.

#include "npc/NPCRecord.h"
#include "talk/dialogues/BrutusConversationProcess.h"
#include "talk/dialogues/KatieConversationProcess.h"
#include "talk/dialogues/LinusConversationProcess.h"
#include "talk/dialogues/MontegoConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ridcaptivestest {

constexpr int Montego = MontegoConversationProcess::Npc;
constexpr int Katie = KatieConversationProcess::Npc;
constexpr int Linus = LinusConversationProcess::Npc;
constexpr int Brutus = BrutusConversationProcess::Npc;
constexpr int Gold = ScriptServices::GoldType;

class RidCaptivesTest : public ::testing::Test {
protected:
    TalkRig rig{{{Montego, "Montego"}, {Katie, "Katie"}, {Linus, "Linus"}, {Brutus, "Brutus"}}};
};

TEST_F(RidCaptivesTest, MontegoAtTheAuction)
{
    // Each row gives the flags set, the entry, the states picked, the menus offered, the line
    // count, the flags changed and the journal entries. In the first row state 16 is picked from
    // {16, 13}, then 15 from {15, 14}.
    const DialogueCase cases[] = {
        {"the girl offered, the price too high", {}, 0, {16, 15}, {{16, 13}, {15, 14}}, 3, {}, 0},
        {"Katie bought: no more girls", {514}, 0, {}, {}, 1, {}, 0},
        {"she agreed to stop, but still sells", {419}, 100, {}, {}, 3, {}, 0},
        {"the avatar comes near: the auction called", {}, 2, {}, {}, 2, {}, 0, false},
        {"entry 10: she agrees to give up slaving", {}, 10, {}, {}, 1, {{419, 1}}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Montego, c);
}

TEST_F(RidCaptivesTest, MontegoInHerCell)
{
    // Covering area 44 is what moves Montego from the auction to her cell: entry 0 with no flags
    // offered {16, 13} in the test above and offers {9, 8, 7} here.
    RigAreas areas;
    areas.cover({44});
    // Walking away sets 332, and the second row starts from that flag. There state 8 leaves the
    // menu once it has been picked, so {9, 8, 7} becomes {9, 7}, and picking 9 releases her.
    const DialogueCase cases[] = {
        {"first plea, walked away from", {}, 0, {7}, {{9, 8, 7}}, 2, {{332, 1}}, 0},
        {"walked away before: what she did, then let out", {332}, 100, {8, 9}, {{9, 8, 7}, {9, 7}}, 6, {}, 1},
        {"let out before: her thanks", {419}, 0, {}, {}, 1, {}, 0},
        {"the avatar comes near: her plea", {}, 2, {}, {}, 1, {}, 0, false},
        {"let out before, the avatar comes near: nothing", {419}, 2, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Montego, c);

    // One reset before the loop, none inside it, so both releases act on the same avatar record
    // and the cost adds up: maxMana goes from 10 to 9 to 8. The pick is queued again for each
    // talk.
    rig.reset();
    npcTable[0].maxMana = 10;
    npcTable[0].mana = 10;
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        rig.pickStates = {9};
        rig.start(talkHandlerOf(Montego), Montego, 0);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(npcTable[0].maxMana, 10 - time) << "each release costs one karma";
    }
}

TEST(RidKatieSale, ThreeThousandGoldBuysHerFreedom)
{
    TalkRig rig{{{Montego, "Montego"}}, TalkRig::WithItems};
    // The price and one coin less. With 3000 the purse ends at 0 and the sale is recorded; with
    // 2999 the same picks leave the gold, the flags and the journal untouched.
    for (const auto& [gold, sold] : {std::pair{3000, true}, std::pair{2999, false}}) {
        SCOPED_TRACE(gold);
        rig.reset();
        rig.emptyInventory(0);
        rig.give(0, Gold, gold);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Montego), Montego, 0, {}, {16, 14}));
        EXPECT_EQ(rig.quantity(0, Gold), sold ? 0 : gold);
        EXPECT_EQ(rig.quantity(Montego, Gold), 0) << "nobody receives the price";
        // A sale sets both flags at once. Flag 514 stops Montego's offers and turns Katie's talk
        // into one line of thanks, as the case tables for both show; 451 is the flag that Herzog's
        // cases use for her recommendation.
        const std::map<int, int> changed = sold ? std::map<int, int>{{451, 1}, {514, 1}} : std::map<int, int>{};
        EXPECT_EQ(rig.changedFlags(), changed);
        EXPECT_EQ(rig.journal.size(), sold ? 1u : 0u);
    }
}

TEST_F(RidCaptivesTest, KatieCases)
{
    // Flag 149 skips the opening menu {7, 6} and starts at {10, 9, 8}. State 9 tells her story,
    // which sets 597 and writes the journal; the fourth row picks it twice and still expects one
    // entry. Flag 148 changes just in the row that goes on through 13 and 14.
    const DialogueCase cases[] = {
        {"bid on her, hear her out and promise help", {}, 0, {6, 9, 13, 14},
         {{7, 6}, {10, 9, 8}, {13, 8, 11}, {14, 8, 11}}, 12, {{149, 1}, {597, 1}, {148, 1}}, 1},
        {"the trade called barbaric", {}, 0, {7}, {{7, 6}}, 5, {}, 0},
        {"a bidder doubts her and walks away", {149}, 0, {8, 12, 11}, {{10, 9, 8}, {12, 9, 11}, {9, 8, 11}}, 8, {},
         0},
        {"her story twice: the entry once", {149}, 0, {10, 9, 8, 9, 11},
         {{10, 9, 8}, {9, 8, 11}, {13, 8, 11}, {12, 9, 11}, {13, 8, 11}}, 10, {{597, 1}}, 1},
        {"bought free: one line of thanks", {514}, 0, {}, {}, 1, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Katie, c);
}

// Katie's first line follows the flags set in the other dialogues: Herzog's hire (452) before
// Dodozevi's letter (472).
TEST_F(RidCaptivesTest, KatieReadsTheLinkFlags)
{
    struct Case {
        std::vector<int> flags;
        const char* heard;
    };
    // The row with both flags is the one that fixes the order: 452 alone and 472 alone would pass
    // whichever of them was tested first.
    const Case cases[] = {
        {{452}, "I work for Herzog now, and things look good."},
        {{452, 472}, "I work for Herzog now, and things look good."},
        {{472}, "Thank you again, and goodbye."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heard);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Katie), Katie, 0, c.flags));
        // The assert guards the index below. The line that depends on the flags is the second one
        // spoken.
        ASSERT_EQ(rig.lines.size(), 2u);
        EXPECT_EQ(rig.lines[1].text, c.heard);
        EXPECT_TRUE(rig.changedFlags().empty());
    }

    rig.reset();
    rig.start(talkHandlerOf(Katie), Katie, 0);
    // The flag is set between the start and the run, so the talk begins with Montego alive and has
    // to notice the death while it runs. With the flags cleared and Montego living, entry 0 would
    // offer {7, 6} instead.
    npcTable[Montego].flags |= NPCRecord::flagDead;
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.lines.size(), 1u) << "with Montego dead only her thanks";
}

TEST_F(RidCaptivesTest, LinusAndBrutus)
{
    // Expected fights are pairs headed by the NPC number. In the rows below they are the last
    // field, so the two fields before them are written out as true and {} to reach it.
    const std::vector<std::pair<int, int>> fight = {{Brutus, 0}};
    // The first talk during the flogging sets 421, and that flag selects the rebuff next time.
    // Entry 101 tells Linus's story without setting it.
    const DialogueCase linus[] = {
        {"freed: his thanks", {171}, 0, {}, {}, 1, {}, 0},
        {"during the flogging: Brutus answers", {}, 0, {}, {}, 1, {{421, 1}}, 0},
        {"again: Brutus's rebuff", {421}, 0, {}, {}, 1, {}, 0},
        {"started by the world: his story", {}, 101, {}, {}, 5, {}, 0},
    };
    for (const DialogueCase& c : linus)
        runDialogueCase(rig, Linus, c);
    // Picks 8 and 19 both lead to the fight, while 5 ends the talk after one line without one.
    // Flag 164 replaces the opening menu {4, 5} with {11, 10} and silences the scene at entry 100.
    const DialogueCase brutus[] = {
        {"release demanded: the fight", {}, 0, {4, 7, 8}, {{4, 5}, {19, 7, 6}, {8, 9}}, 7, {}, 0, true, {}, fight},
        {"his tone disliked: the club", {}, 0, {4, 19}, {{4, 5}, {19, 7, 6}}, 3, {}, 0, true, {}, fight},
        {"staying out of it", {}, 0, {5}, {{4, 5}}, 1, {}, 0},
        {"the whirlpools gone: Linus will sue", {164}, 0, {11, 14}, {{11, 10}, {14, 13}}, 4, {}, 0},
        {"the whirlpools gone: a lawless pirate", {164}, 0, {10, 13}, {{11, 10}, {14, 13}}, 4, {}, 0},
        {"the flogging scene", {}, 100, {}, {}, 4, {}, 0, false},
        {"the flogging scene after the whirlpools: nothing", {164}, 100, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : brutus)
        runDialogueCase(rig, Brutus, c);
    // Linus is the one talked to, yet the line must carry Brutus as its speaker: the talk has two
    // participants.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Linus), Linus, 0, {}));
    EXPECT_EQ(rig.lines[0].speaker, Brutus);
}

// A missing second participant is left out: Linus's own talk still runs.
TEST_F(RidCaptivesTest, LinusWithoutBrutusRecordTalksWithoutHim)
{
    // An absent record differs from a dead NPC: the missing number is logged once, state 1 still
    // runs and 421 is still set, so the rest of the talk does not depend on Brutus being found.
    rig.markAbsent(Brutus);
    rig.start(talkHandlerOf(Linus), Linus, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.logged("talk: LinusConversationProcess names NPC 346, which the table does not hold"), 1);
    EXPECT_EQ(rig.logged("talk: LinusConversationProcess state 1"), 1);
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{421, 1}}));
}

// Without his own record the talk fails before its first step.
TEST_F(RidCaptivesTest, LinusWithoutHisOwnRecordFailsAtItsStart)
{
    rig.markAbsent(Linus);
    rig.start(talkHandlerOf(Linus), Linus, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_TRUE(rig.lines.empty());
    EXPECT_TRUE(rig.changedFlags().empty());
    // No state may be logged at all here, unlike the case without Brutus, where state 1 runs.
    EXPECT_EQ(rig.logged("talk: LinusConversationProcess state"), 0);
    EXPECT_EQ(rig.logged("talk: LinusConversationProcess names NPC 345, which the table does not hold"), 1);
}

TEST_F(RidCaptivesTest, WalkerEndsEveryPathOfEveryEntry)
{
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{149, 1}}, {{164, 1}}, {{332, 1}}, {{419, 1}}, {{514, 1}}, {{171, 1}}, {{421, 1}}};
    // Montego is walked twice because area 44 decides which of her branches can be reached. The
    // areas object is made anew in each pass, so the first pass runs with nothing covered.
    for (bool jailed : {false, true}) {
        RigAreas areas;
        if (jailed)
            areas.cover({44});
        walkEveryEntry(rig, Montego, {0, 2, 10}, flagSets, 2000, 5);
    }
    walkEveryEntry(rig, Katie, {0}, flagSets, 2000, 6);
    walkEveryEntry(rig, Linus, {0, 101}, flagSets);
    walkEveryEntry(rig, Brutus, {0, 100}, flagSets);
}

} // namespace ridcaptivestest
