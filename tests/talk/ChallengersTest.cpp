// The corrupted companions and the challengers through the talk rig: every lair path ends in the
// fight, the cell's bargain, Nismat's taunt and her freeing, and the three challengers' fights.
#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "talk/TalkTables.h"
#include "talk/dialogues/AgmarConversationProcess.h"
#include "talk/dialogues/ColandoConversationProcess.h"
#include "talk/dialogues/EveConversationProcess.h"
#include "talk/dialogues/LeiroConversationProcess.h"
#include "talk/dialogues/NismatConversationProcess.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs one conversation handler at a time in a rig that records spoken lines, fights, triggers,
// journal entries and changed flags, then compares those records with the path taken. The helper
// talk() resets the rig, sets the flags a scene presumes, queues the choices and runs the
// conversation to its end. Checks therefore read only the latest talk. Where a test must alter the
// NPC table between the reset and the start, it spells those steps out itself.
constexpr int Leiro = LeiroConversationProcess::Npc;
constexpr int Nismat = NismatConversationProcess::Npc;
constexpr int Eve = EveConversationProcess::Npc;
constexpr int Colando = ColandoConversationProcess::Npc;
constexpr int Agmar = AgmarConversationProcess::Npc;

class ChallengersTest : public ::testing::Test {
protected:
    TalkRig rig{{{Leiro, "Leiro"}, {Nismat, "Nismat"}, {Eve, "Eve"}, {Colando, "Colando"}, {Agmar, "Agmar"}}};

    // Picks are target states, not positions in the offered list. The reset has to come first,
    // since the flags and picks set after it belong to this talk alone. The helper returns void
    // because a gtest ASSERT needs that; a failure there leaves the helper, not the calling test.
    void talk(int npc, int entry, const std::vector<int>& flags = {}, const std::vector<int>& picks = {})
    {
        rig.reset();
        for (int flag : flags)
            GlobalFlags::set(flag, 1);
        rig.pickStates.assign(picks.begin(), picks.end());
        rig.start(talkHandlerOf(npc), npc, entry);
        ASSERT_TRUE(rig.runUntilEnded());
    }
    // Looks at the first recorded fight only and wants the pair {npc, 0}. The empty check must
    // stay in front, because front() on an empty container is undefined.
    bool fought(int npc) const { return !rig.fights.empty() && rig.fights.front() == std::pair<int, int>{npc, 0}; }
};

TEST_F(ChallengersTest, EveryLairPathOfLeiroAndOfAgmarEndsInTheFight)
{
    struct Case {
        int npc, entry;
        std::vector<int> picks;
        int flag;
    };
    // Different routes must converge on the same fight and flag: Leiro's single pick 4 and her
    // three picks 17, 16, 4 both leave 748 set.
    const std::vector<Case> cases = {
        {Leiro, 102, {18}, 748},        {Leiro, 102, {17, 16, 4}, 748}, {Leiro, 102, {16, 17, 18}, 748},
        {Leiro, 102, {4}, 748},         {Agmar, 1, {7, 8}, 746},        {Agmar, 1, {7, 4}, 746},
        {Agmar, 1, {6, 5}, 746},        {Agmar, 1, {6, 4}, 746},        {Agmar, 1, {4}, 746},
    };
    for (const Case& c : cases) {
        talk(c.npc, c.entry, {}, c.picks);
        EXPECT_TRUE(fought(c.npc)) << c.npc << " after " << c.picks.size() << " picks";
        EXPECT_EQ(GlobalFlags::get(c.flag), 1);
    }
    // With the flag already set, the same entry must skip the whole talk: no line is spoken and
    // the fight still comes.
    for (const auto& [npc, entry, flag] : {std::tuple{Leiro, 102, 748}, std::tuple{Agmar, 1, 746}}) {
        talk(npc, entry, {flag});
        EXPECT_TRUE(rig.lines.empty()) << npc;
        EXPECT_TRUE(fought(npc)) << "at once: " << npc;
    }
}

TEST_F(ChallengersTest, LeirosCellBargainEndsInHerAttackOrCostsManaWhenBroken)
{
    talk(Leiro, 100, {}, {8});
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Leiro, 2}})) << "the cell opens";
    EXPECT_TRUE(fought(Leiro));

    talk(Leiro, 101, {}, {7, 12, 13, 15});
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Leiro, 1}})) << "the portcullis opens";
    EXPECT_TRUE(fought(Leiro));
    EXPECT_EQ(GlobalFlags::get(LeiroConversationProcess::TurnedOnAvatar), 1);

    // Written out instead of calling talk() because the mana baseline has to be read after the
    // reset and before the start. The picks part from the previous run only at the end, 14 in
    // place of 15, which avoids the fight.
    rig.reset();
    npcTable[0].setIntelligence(1);
    // Read after setIntelligence, so that any change that call makes to the maximum is not
    // mistaken for the penalty.
    const int full = npcTable[0].maxMana;
    rig.pickStates = {7, 12, 13, 14};
    rig.start(talkHandlerOf(Leiro), Leiro, 100);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_TRUE(rig.fights.empty());
    EXPECT_EQ(npcTable[0].maxMana, full - 1) << "a broken bargain costs mana once";

    talk(Leiro, 100, {}, {7, 11});
    EXPECT_EQ(rig.journal.size(), 1u);
    talk(Leiro, 1);
    EXPECT_TRUE(rig.lines.empty());
}

TEST_F(ChallengersTest, NismatTauntsOnceFightsAndIsFreed)
{
    talk(Nismat, 2);
    // An ASSERT, since the next check indexes the first line and must not run on an empty list.
    ASSERT_EQ(rig.lines.size(), 1u);
    EXPECT_EQ(rig.lines[0].displayMode, 1) << "unstaged";
    talk(Nismat, 2, {NismatConversationProcess::Taunted});
    EXPECT_TRUE(rig.lines.empty()) << "the taunt once";

    talk(Nismat, 1, {}, {8, 17, 12});
    EXPECT_TRUE(fought(Nismat));
    EXPECT_EQ(rig.journal.size(), 1u) << "who she is";
    talk(Nismat, 2, {NismatConversationProcess::Fought});
    EXPECT_TRUE(fought(Nismat)) << "the approach fights after a first fight";

    // Freeing her excludes the fight: the talk sets 177 and 371 and fires trigger 1 instead. Flags
    // set before the start do not count as changed.
    talk(Nismat, 1, {NismatConversationProcess::KnowsNismat}, {4, 16});
    EXPECT_TRUE(rig.fights.empty());
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{177, 1}, {371, 1}}));
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Nismat, 1}}));

    talk(Nismat, 1, {NismatConversationProcess::Freed});
    EXPECT_TRUE(rig.lines.empty()) << "freed, but no glyph carried";
    talk(Nismat, 20);
    EXPECT_EQ(rig.lines.size(), 6u);
    // The confession adds two lines to the same entry, 6 becoming 8.
    talk(Nismat, 20, {NismatConversationProcess::ConfessedLove});
    EXPECT_EQ(rig.lines.size(), 8u) << "the love lines only after the confession";
    EXPECT_EQ(GlobalFlags::get(NismatConversationProcess::GoneToRerov), 1);
}

TEST_F(ChallengersTest, EveAndColandoChallengeAndFight)
{
    talk(Eve, 1);
    EXPECT_TRUE(rig.lines.empty());
    talk(Eve, 2);
    EXPECT_EQ(rig.lines.size(), 3u);
    EXPECT_TRUE(fought(Eve));

    talk(Colando, 2, {}, {5});
    ASSERT_GE(rig.lines.size(), 2u);
    EXPECT_EQ(rig.lines[0].displayMode, 1) << "the approach line, unstaged";
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{516, 1}}));
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Colando, 1}}));
    EXPECT_TRUE(fought(Colando));
    // Both entries must treat the flags alike: 516, set by the challenge above, brings the fight
    // without words, while 485 brings neither words nor fight.
    for (int entry : {1, 2}) {
        talk(Colando, entry, {516});
        EXPECT_TRUE(rig.lines.empty());
        EXPECT_TRUE(fought(Colando)) << entry;
        talk(Colando, entry, {485});
        EXPECT_TRUE(rig.lines.empty());
        EXPECT_TRUE(rig.fights.empty());
        rig.reset();
        // Marked dead after the reset and before the start, a gap that talk() does not offer.
        npcTable[Colando].flags |= NPCRecord::flagDead;
        rig.start(talkHandlerOf(Colando), Colando, entry);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_TRUE(rig.lines.empty()) << "a dead Colando says nothing";
    }
}

TEST_F(ChallengersTest, ThePathWalkerEndsEveryPath)
{
    struct Case {
        int npc, entry;
        std::map<int, int> flags;
    };
    const std::vector<Case> cases = {
        {Leiro, 102, {}},  {Leiro, 100, {}},  {Leiro, 101, {}},  {Nismat, 1, {}}, {Nismat, 1, {{142, 1}}},
        {Nismat, 2, {}},   {Colando, 1, {}},  {Colando, 2, {}},  {Agmar, 1, {}},  {Agmar, 2, {}},
    };
    for (const Case& c : cases) {
        // A path that fails to end is collected in unended, so an empty collection is the pass
        // condition.
        const PathWalk walk = walkPaths(rig, talkHandlerOf(c.npc), c.npc, c.entry, c.flags, 120, 5);
        EXPECT_TRUE(walk.unended.empty()) << c.npc << " entry " << c.entry;
    }
}

} // namespace
