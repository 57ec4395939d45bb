// The companions and their ghosts through the talk rig: Durir's ghost from the ritual and after
// the Abyss, the farewells and everyday talks, the ghosts' forgiveness and its mana penalty, and
// Ciredla's arc from threat to fight or to begging and Alderic's redemption.
#include "npc/NPCRecord.h"
#include "talk/ConversationEntryState.h"
#include "talk/GlobalFlags.h"
#include "talk/TalkTables.h"
#include "talk/dialogues/AldericConversationProcess.h"
#include "talk/dialogues/AldericGhostConversationProcess.h"
#include "talk/dialogues/CiredlaConversationProcess.h"
#include "talk/dialogues/DurirGhostConversationProcess.h"
#include "talk/dialogues/OrielConversationProcess.h"
#include "talk/dialogues/OrielGhostConversationProcess.h"
#include "talk/dialogues/TamsinConversationProcess.h"
#include "talk/dialogues/TamsinGhostConversationProcess.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace companionstest {

// Plays the companions' conversations, living and ghostly, and checks what each leaves behind in
// lines, flags, journal, triggers, fights and the avatar's mana. The flags passed to a talk place
// it in the story, so the same entry is run under different flags to show how the greeting, the
// choices or the silence change. One scene is started by its own function instead of an entry, and
// there the order of flag changes matters too. A final walk looks for paths that do not end.
constexpr int Durir = DurirGhostConversationProcess::Npc;
constexpr int Tamsin = TamsinConversationProcess::Npc;
constexpr int TamsinGhost = TamsinGhostConversationProcess::Npc;
constexpr int Oriel = OrielConversationProcess::Npc;
constexpr int OrielGhost = OrielGhostConversationProcess::Npc;
constexpr int Alderic = AldericConversationProcess::Npc;
constexpr int AldericGhost = AldericGhostConversationProcess::Npc;
constexpr int Ciredla = CiredlaConversationProcess::Npc;

class CompanionsTest : public ::testing::Test {
protected:
    // A living companion and the ghost share a display name but have separate NPC numbers, so
    // checks must go by number.
    TalkRig rig{{{Durir, "Durir"},
                 {Tamsin, "Tamsin"},
                 {TamsinGhost, "Tamsin"},
                 {Oriel, "Oriel"},
                 {OrielGhost, "Oriel"},
                 {Alderic, "Alderic"},
                 {AldericGhost, "Alderic"},
                 {Ciredla, "Ciredla"}}};

    // Takes initializer lists, so tests whose cases store vectors repeat these steps themselves
    // instead of calling it.
    void talk(int npc, int entry, std::initializer_list<int> flags = {}, std::initializer_list<int> picks = {})
    {
        rig.reset();
        for (int flag : flags)
            GlobalFlags::set(flag, 1);
        rig.pickStates.assign(picks.begin(), picks.end());
        rig.start(talkHandlerOf(npc), npc, entry);
        ASSERT_TRUE(rig.runUntilEnded());
    }
    // The flag numbers in the order their log lines came.
    std::vector<int> flagOrder() const
    {
        std::vector<int> order;
        for (const std::string& line : rig.log)
            if (line.starts_with("flag: "))
                order.push_back(std::stoi(line.substr(6)));
        return order;
    }
};

TEST_F(CompanionsTest, TheTablesBindTheEightClasses)
{
    // Being bound is not enough: a row that still points to the general talkHandler would also be
    // non-null, hence the second check.
    for (int npc : {Durir, Tamsin, TamsinGhost, Oriel, OrielGhost, Alderic, AldericGhost, Ciredla}) {
        EXPECT_NE(talkHandlerOf(npc), nullptr) << npc;
        EXPECT_NE(talkHandlerOf(npc), talkHandler) << npc;
    }
    bool inRavuvor = false;
    // The ghost also needs a row of his own in table 6 under event 3, which the lookup by NPC
    // number alone would not prove.
    for (const UsecodeHandlerRow& row : talkTable(6))
        inRavuvor |= row.type == Durir && row.event == 3 && row.handler != talkHandler;
    EXPECT_TRUE(inRavuvor);
}

TEST_F(CompanionsTest, TheRitualsGhostStartsAt100WhateverTheEntryWordAndSetsTheHonorFlagsInOrder)
{
    rig.reset();
    // A stale 2 is planted so that the start has something wrong to pick up. The word is cleared
    // once the process exists, and the single log entry for state 100 shows that the value was
    // ignored.
    conversationEntryState = 2;   // the approach's value, left over
    ASSERT_NE(DurirGhostConversationProcess::startFromRitual(rig.body(Durir), nullptr), nullptr);
    conversationEntryState = 0;
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.lines.size(), 12u);
    EXPECT_EQ(flagOrder(), (std::vector<int>{350, 126, 286, 287, 375}));
    EXPECT_EQ(rig.journal.size(), 1u);
    EXPECT_EQ(rig.logged("talk: DurirGhostConversationProcess state 100"), 1);
    // Every line is a moving two-shot held no nearer than 400 units.
    for (const TalkRig::Line& line : rig.lines)
        EXPECT_EQ(line.camera.shotMode, 3) << line.text;
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(rig.shots.empty());
    for (const TalkRig::Shot& shot : rig.shots) {
        EXPECT_FLOAT_EQ(shot.distance, 400.0f);
        EXPECT_EQ(shot.flags, 0x21);
    }
}

TEST_F(CompanionsTest, DurirAfterTheAbyssWritesHisJournalOnceAndTheChaliceTalkFiresHisTrigger)
{
    talk(Durir, 1);
    EXPECT_TRUE(rig.lines.empty()) << "before the Abyss";
    talk(Durir, 1, {DurirGhostConversationProcess::BeenToAbyss});
    EXPECT_EQ(rig.lines.size(), 3u);
    EXPECT_EQ(rig.journal.size(), 1u);
    // With the guard flag set the three lines are spoken again but no second journal entry is
    // written.
    talk(Durir, 1, {DurirGhostConversationProcess::BeenToAbyss, DurirGhostConversationProcess::ResurrectionGuard});
    EXPECT_EQ(rig.lines.size(), 3u);
    EXPECT_TRUE(rig.journal.empty()) << "once";

    talk(Durir, 101);
    EXPECT_EQ(rig.lines.size(), 13u);
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Durir, 1}}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{689, 1}}));
}

TEST_F(CompanionsTest, LivingCompanionsGreetTalkAndSayFarewellOnceTheLastShrineIsCleansed)
{
    struct Case {
        int npc, entry;
        std::vector<int> flags;
        std::size_t lines;
    };
    // Flag 222 changes the approach differently for each: Tamsin still says one line, while Oriel
    // falls from one line to none.
    const std::vector<Case> cases = {
        {Tamsin, 1, {}, 0},       {Tamsin, 2, {}, 1},      {Tamsin, 2, {222}, 1},  {Oriel, 2, {}, 1},
        {Oriel, 2, {222}, 0},     {Alderic, 2, {222}, 0},  {Alderic, 1, {}, 2},    {Alderic, 1, {222}, 2},
        {Oriel, 1, {222}, 3},     {TamsinGhost, 1, {}, 3}, {TamsinGhost, 2, {}, 0}, {OrielGhost, 2, {}, 0},
    };
    for (const Case& c : cases) {
        rig.reset();
        for (int flag : c.flags)
            GlobalFlags::set(flag, 1);
        rig.start(talkHandlerOf(c.npc), c.npc, c.entry);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(rig.lines.size(), c.lines) << c.npc << " entry " << c.entry;
    }
    talk(Tamsin, 1, {222});
    ASSERT_EQ(rig.offers.size(), 1u);
    EXPECT_EQ(rig.offers[0].states, (std::vector<int>{9, 8, 10})) << "shown order";
    // The same entry offers a different list under 270, and the order is compared as well as the
    // contents.
    talk(Tamsin, 1, {270});
    EXPECT_EQ(rig.offers[0].states, (std::vector<int>{12, 11, 7}));

    rig.reset();
    npcTable[Oriel].flags |= NPCRecord::flagDead;
    rig.start(talkHandlerOf(Oriel), Oriel, 1);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_TRUE(rig.lines.empty()) << "a dead Oriel says nothing";
}

TEST_F(CompanionsTest, RefusingOrInsultingAGhostCostsAPointOfMaximumManaEachTime)
{
    struct Case {
        int npc;
        std::vector<int> picks;
        int manaLost;
    };
    // The last pick decides the price for Oriel's ghost: 4 then 8 costs a point, 4 then 7 costs
    // nothing.
    const std::vector<Case> cases = {
        {OrielGhost, {6, 8}, 1}, {OrielGhost, {4, 8}, 1}, {OrielGhost, {4, 7}, 0}, {OrielGhost, {5}, 0},
        {AldericGhost, {5}, 1},  {AldericGhost, {6}, 0},  {AldericGhost, {4}, 0},
    };
    for (const Case& c : cases) {
        for (int time = 0; time < 2; ++time) {
            rig.reset();
            npcTable[0].setIntelligence(1);
            // Taken afresh in each pass, after the intelligence is set, so the loss is measured
            // from this talk's own start.
            const int full = npcTable[0].maxMana;
            rig.pickStates.assign(c.picks.begin(), c.picks.end());
            rig.start(talkHandlerOf(c.npc), c.npc, 1);
            ASSERT_TRUE(rig.runUntilEnded());
            EXPECT_EQ(npcTable[0].maxMana, full - c.manaLost) << c.npc;
            // Current mana must drop together with the maximum, which presumes that it was full
            // when the talk began.
            EXPECT_EQ(npcTable[0].mana, full - c.manaLost) << c.npc;
        }
    }
}

TEST_F(CompanionsTest, CiredlasArcRunsFromThreatToBeggingOrToTheFight)
{
    // This route ends in begging and leaves 372 and 476 set; the next talks feed those two flags
    // back in to show the aftermath.
    talk(Ciredla, 2, {}, {4, 7, 8});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{372, 1}, {476, 1}}));
    EXPECT_TRUE(rig.fights.empty());

    talk(Ciredla, 2, {476, 372});
    EXPECT_TRUE(rig.lines.empty()) << "the approach is silent after the begging";
    talk(Ciredla, 1, {476, 372});
    EXPECT_EQ(rig.lines.size(), 1u) << "one cowering line";

    // With 372 but not 476 the begging has not happened yet, so a choice is still offered and
    // Alderic opens the talk.
    talk(Ciredla, 1, {372});
    ASSERT_EQ(rig.offers.size(), 1u);
    EXPECT_EQ(rig.lines[0].speaker, Alderic) << "the redeemed Alderic speaks";

    for (int entry : {1, 2}) {
        // Flag 742 is what pick 5 sets further down, so this is a later meeting after the threat
        // was answered with a fight.
        talk(Ciredla, entry, {742});
        EXPECT_EQ(rig.fights.size(), 1u) << "the fight at once, unstaged, entry " << entry;
        EXPECT_TRUE(rig.lines.empty());
    }
    talk(Ciredla, 1, {}, {5});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{742, 1}}));
    EXPECT_EQ(rig.fights.front(), (std::pair<int, int>{Ciredla, 0}));
}

TEST_F(CompanionsTest, ThePathWalkerEndsEveryPath)
{
    struct Case {
        int npc;
        std::vector<int> entries;
        std::map<int, int> flags;
    };
    // Durir is walked with 269 set and from all four entries, including 100, which the ritual
    // uses.
    const std::vector<Case> cases = {
        {Tamsin, {1, 2}, {{270, 1}}}, {Tamsin, {1}, {{222, 1}}},        {Oriel, {1, 2}, {}},
        {OrielGhost, {1}, {}},        {AldericGhost, {1}, {}},          {Ciredla, {1, 2}, {}},
        {Ciredla, {1}, {{372, 1}}},   {Durir, {1, 2, 100, 101}, {{269, 1}}},
    };
    for (const Case& c : cases) {
        for (int entry : c.entries) {
            const PathWalk walk = walkPaths(rig, talkHandlerOf(c.npc), c.npc, entry, c.flags, 80, 5);
            EXPECT_TRUE(walk.unended.empty()) << c.npc << " entry " << entry;
        }
    }
}

} // namespace companionstest
