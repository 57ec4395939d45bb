// The winged of the gargoyle city through the talk rig: Zhah's kept camera and fight, the guard and
// the common gargoyle by the dome flag, Voresh's test, Valkadesh's warning and Thaddol's cube.

#include "talk/GlobalFlags.h"
#include "talk/TalkTables.h"
#include "talk/dialogues/GenericGargoyleConversationProcess.h"
#include "talk/dialogues/GenericGargoyleGuardConversationProcess.h"
#include "talk/dialogues/GrondConversationProcess.h"
#include "talk/dialogues/NamelessConversationProcess.h"
#include "talk/dialogues/OstrevanConversationProcess.h"
#include "talk/dialogues/ThaddolConversationProcess.h"
#include "talk/dialogues/ValkadeshConversationProcess.h"
#include "talk/dialogues/VoreshConversationProcess.h"
#include "talk/dialogues/YastarConversationProcess.h"
#include "talk/dialogues/ZhahConversationProcess.h"
#include "npc/NPCRecord.h"
#include "talk/ScriptServices.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace gargoylecitytest {

constexpr int Zhah = ZhahConversationProcess::Npc;
constexpr int Guard = GenericGargoyleGuardConversationProcess::Npc;
constexpr int Common = GenericGargoyleConversationProcess::Npc;
constexpr int Voresh = VoreshConversationProcess::Npc;
constexpr int Valkadesh = ValkadeshConversationProcess::Npc;
constexpr int Thaddol = ThaddolConversationProcess::Npc;
constexpr int GargoyleTable = 11;
// The global flag that splits the city's talks into before and after the collapse. Some tests
// below pass it as a plain 189.
constexpr int DomeCollapsed = 189;

// Taking the handler from the table instead of building it from the class makes the talks in these
// tests check the table row as well.
UsecodeHandler handlerOf(int npc)
{
    return talkTableHandler(GargoyleTable, npc);
}

// googletest builds a new fixture for each test, so no test sees a rig that another has used.
// Within a test the rig is shared, and its records of lines, fights, journal and triggers cover
// the latest talk only: several checks expect them empty right after a talk that filled them.
class GargoyleCityTest : public ::testing::Test {
protected:
    TalkRig rig{{{Zhah, "Zhah"},
                 {Guard, "Gargoyle guard"},
                 {Common, "Gargoyle"},
                 {Voresh, "Voresh"},
                 {Valkadesh, "Valkadesh"},
                 {Thaddol, "Thaddol"}}};

    // The flags are those set when the talk begins. The picks are the states chosen, one for each
    // offer in turn: {8, 17} takes state 8 from the first offer and 17 from the second. A failed
    // ASSERT leaves only this helper, so the caller's checks still run.
    void talk(int npc, int entry, const std::vector<int>& flags, const std::vector<int>& picks = {})
    {
        ASSERT_TRUE(rig.talkFrom(handlerOf(npc), npc, entry, flags, picks));
    }
    std::vector<std::vector<int>> offered() const { return rig.offeredStates(); }
};

TEST_F(GargoyleCityTest, GargoyleRowsBuildTheWinged)
{
    for (int npc : {Zhah, Guard, Common, Voresh, Valkadesh, Thaddol}) {
        ASSERT_NE(handlerOf(npc), nullptr) << npc;
        // A non-null handler is not enough, since talkHandler in the row would pass that check
        // too.
        EXPECT_NE(handlerOf(npc), talkHandler) << npc;
    }
}

TEST_F(GargoyleCityTest, ZhahSpeaksFromAfarThenFights)
{
    // Entry 2 speaks, starts the fight and keeps the camera away: a recorded shot may stand at
    // exactly 400 but no nearer.
    talk(Zhah, 2, {});
    EXPECT_EQ(rig.lines.size(), 3u);
    EXPECT_EQ(rig.fights, (std::vector<std::pair<int, int>>{{Zhah, 0}}));
    for (const TalkRig::Shot& shot : rig.shots)
        EXPECT_GE(shot.distance, 400.0f);

    // Entry 1 must stay silent and peaceful, which also shows that the three lines and the fight
    // of the talk before are gone from the records.
    talk(Zhah, 1, {});
    EXPECT_TRUE(rig.lines.empty());
    EXPECT_TRUE(rig.fights.empty());
}

// One talk and what it must record. In rows without a line the mode is a filler 0 that is not
// compared.
struct DomeCase {
    int npc;
    int entry;
    bool collapsed;
    std::size_t lines;
    int lineMode;   // of the first line
    bool fights;    // the talk starts a fight (an unstaged one at once)
};

TEST_F(GargoyleCityTest, GuardAndCommonGargoyleAnswerByTheDome)
{
    // The guard's rows come out alike with and without the flag. The common gargoyle's swap over:
    // entry 1 has a line before the collapse and none after, entry 2 is silent before and cries
    // out and fights after.
    const std::vector<DomeCase> cases = {
        {Guard, 2, false, 1, 5, true},   {Guard, 2, true, 1, 5, true},    {Guard, 100, false, 1, 5, true},
        {Guard, 1, false, 0, 0, false},  {Guard, 1, true, 0, 0, false},   {Common, 1, false, 1, 1, false},
        {Common, 1, true, 0, 0, false},  {Common, 2, true, 1, 1, true},   {Common, 2, false, 0, 0, false},
        {Common, 3, true, 0, 0, false},
    };
    for (const DomeCase& c : cases) {
        // A collapsed row talks twice, first without the flag. Only the second talk is judged,
        // because it replaces the records of the first.
        talk(c.npc, c.entry, {});
        if (c.collapsed)
            talk(c.npc, c.entry, {DomeCollapsed});
        const std::string what = std::to_string(c.npc) + " entry " + std::to_string(c.entry) +
                                 (c.collapsed ? " collapsed" : "");
        ASSERT_EQ(rig.lines.size(), c.lines) << what;
        // A silent row has no lines[0] to read, and the ASSERT above has made sure that a speaking
        // one does.
        if (c.lines) {
            EXPECT_EQ(rig.lines[0].displayMode, c.lineMode) << what;
        }
        EXPECT_EQ(rig.fights.size(), c.fights ? 1u : 0u) << what;
    }

    talk(Common, 2, {DomeCollapsed});
    EXPECT_EQ(rig.logged("talk: GenericGargoyleConversationProcess state 4"), 1)
        << "the unstaged cry goes on to the fight, which the combat system starts at once";

    // Entry 7 asks a question: one offer of 13 and 12, and the picked 13 leads to no second offer.
    talk(Guard, 7, {}, {13});
    EXPECT_EQ(offered(), (std::vector<std::vector<int>>{{13, 12}}));
    EXPECT_TRUE(rig.fights.empty()) << "either answer ends the challenge";
}

// The changed map holds the flags that the talk itself altered, with their new values. A flag the
// talk started with and left alone is not in it, so the rows starting from 411 or 469 expect an
// empty map.
struct VoreshCase {
    const char* what;
    int entry;
    std::vector<int> flags;
    std::vector<int> picks;
    bool fights;
    std::map<int, int> changed;
};

TEST_F(GargoyleCityTest, VoreshFightsOnlyThroughHisDenunciation)
{
    // Flag 469 is set by the fight and outranks the collapse: with 189 alone he does not fight,
    // with 469 and 189 he does. From the opening, 10 leads straight to the fight while 9 goes on;
    // after that 11 ends in the fight too, and 12, 14, 8 set 411 in peace.
    const std::vector<VoreshCase> cases = {
        {"naming oneself", 1, {}, {10}, true, {{469, 1}}},
        {"refusing to help", 1, {}, {9, 11}, true, {{469, 1}}},
        {"serving", 1, {}, {9, 12, 14, 8}, false, {{411, 1}}},
        {"already served", 1, {411}, {}, false, {}},
        {"after the collapse he only denounces", 2, {189}, {}, false, {}},
        {"after the collapse a talk is silent", 1, {189}, {}, false, {}},
        {"once attacked always", 1, {469, 189}, {}, true, {}},
        {"once attacked on approach", 2, {469}, {}, true, {}},
    };
    for (const VoreshCase& c : cases) {
        // The rig is called directly here so that a failure names the row and ends the test
        // itself, which the talk helper cannot do.
        ASSERT_TRUE(rig.talkFrom(handlerOf(Voresh), Voresh, c.entry, c.flags, c.picks)) << c.what;
        EXPECT_EQ(rig.fights.size(), c.fights ? 1u : 0u) << c.what;
        EXPECT_EQ(rig.changedFlags(), c.changed) << c.what;
    }

    // Five picks need five offers, and offers[n] is what is shown after n picks. So offers[3]
    // follows 9, 12 and 14 and contains 16; once 16 has been picked, offers[4] is the same list
    // without it.
    talk(Voresh, 1, {394}, {9, 12, 14, 16, 8});
    ASSERT_EQ(rig.offers.size(), 5u);
    EXPECT_EQ(rig.offers[3].states, (std::vector<int>{18, 16, 13, 15, 8})) << "the house once Thaddol is known";
    EXPECT_EQ(rig.offers[4].states, (std::vector<int>{18, 13, 15, 8}));
    EXPECT_EQ(rig.journal.size(), 1u);
}

TEST_F(GargoyleCityTest, ValkadeshWarnsOnceAndSpeaksOnlyAtHomeBeforeTheCollapse)
{
    // Flag 182 is the memory of the warning: the first approach sets it, and with it set the same
    // entry says nothing.
    talk(Valkadesh, 2, {});
    EXPECT_EQ(rig.lines.size(), 2u);
    EXPECT_EQ(rig.lines[0].displayMode, 1);
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{182, 1}}));
    talk(Valkadesh, 2, {182});
    EXPECT_TRUE(rig.lines.empty());

    talk(Valkadesh, 1, {});
    EXPECT_TRUE(rig.lines.empty()) << "outside area 22 he ends silently";

    // The collapse lifts that silence: nothing in the test moves him, yet entry 1 now gives two
    // lines and a trigger.
    talk(Valkadesh, 1, {189});
    EXPECT_EQ(rig.lines.size(), 2u);
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Valkadesh, 3}}));
}

TEST_F(GargoyleCityTest, ThaddolSetsTheStatueWorkAndAfterTheCollapseSendsTheAvatarOn)
{
    // Pick by pick: 8 comes from the opening offer, 17 from the second and 10 from the third, and
    // the talk ends there with 430 set.
    talk(Thaddol, 1, {}, {8, 17, 10});
    EXPECT_EQ(offered(), (std::vector<std::vector<int>>{{9, 11, 8, 6}, {17, 16, 15, 6}, {10, 6}}))
        << "no Deresh before Ostrevan's accusation";
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{430, 1}}));
    EXPECT_EQ(rig.journal.size(), 2u);

    // Flag 202 adds state 7 to the opening offer, and picking it brings back the others with 8
    // before 11. The lists are compared in order, so a reshuffled menu fails.
    talk(Thaddol, 1, {202}, {7, 6});
    EXPECT_EQ(offered(), (std::vector<std::vector<int>>{{9, 11, 8, 7, 6}, {9, 8, 11, 6}}));
    talk(Thaddol, 1, {202, 731}, {7, 6});
    EXPECT_EQ(rig.journal.size(), 0u) << "guarded";

    // Taking 16 instead of 17 sets 431 in place of 430. The next two talks start from those flags:
    // 431 opens with 17 still on offer, 430 leaves nothing to choose.
    talk(Thaddol, 1, {}, {8, 16});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{431, 1}}));
    talk(Thaddol, 1, {431}, {6});
    EXPECT_EQ(offered(), (std::vector<std::vector<int>>{{17, 16, 6}}));
    talk(Thaddol, 1, {430});
    EXPECT_EQ(rig.lines.size(), 2u);
    EXPECT_TRUE(rig.offers.empty());

    // Both rounds start from the same flags and must write the same three entries, so nothing left
    // by the first may hold back the second.
    for (int twice = 0; twice < 2; ++twice) {
        talk(Thaddol, 1, {189}, {19});
        EXPECT_EQ(rig.journal.size(), 3u) << "unguarded: the egg, the crystal, the teleporter";
        EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Thaddol, 1}}));
    }
    talk(Thaddol, 1, {189}, {13});
    EXPECT_EQ(rig.journal.size(), 3u) << "the teleporter, then the crystal";
}

TEST_F(GargoyleCityTest, WalkerEndsEveryPath)
{
    struct Walk {
        int npc;
        std::vector<std::map<int, int>> flagSets;
    };
    // An inner {} is a flag set without flags, so {{}} still walks that character once for each
    // entry. The 18 sets and four entries make 72 walks.
    const std::vector<Walk> walks = {
        {Zhah, {{}}},
        {Guard, {{}, {{189, 1}}}},
        {Common, {{}, {{189, 1}}}},
        {Voresh, {{}, {{394, 1}}, {{411, 1}}, {{189, 1}}, {{469, 1}}}},
        {Valkadesh, {{}, {{182, 1}}, {{189, 1}}}},
        {Thaddol, {{}, {{202, 1}}, {{430, 1}}, {{431, 1}}, {{189, 1}}}},
    };
    for (const Walk& w : walks) {
        for (const auto& flags : w.flagSets) {
            for (int entry : {1, 2, 7, 100}) {
                // The walk chooses the answers itself, so no picks are passed, and it takes its
                // flags as a map from flag to value instead of a list.
                const PathWalk walk = walkPaths(rig, handlerOf(w.npc), w.npc, entry, flags, 150, 5);
                EXPECT_TRUE(walk.unended.empty()) << "NPC " << w.npc << " entry " << entry;
            }
        }
    }
}

} // namespace gargoylecitytest

namespace gargoylecitytest {

constexpr int Ostrevan = OstrevanConversationProcess::Npc;
constexpr int Nameless = NamelessConversationProcess::Npc;
constexpr int Grond = GrondConversationProcess::Npc;
constexpr int Yastar = YastarConversationProcess::Npc;

// These four have a rig of their own but find their handlers through the same table. The separate
// fixture is also what allows a second test named WalkerEndsEveryPath.
class GargoyleStrangersTest : public ::testing::Test {
protected:
    TalkRig rig{{{Ostrevan, "Ostrevan"}, {Nameless, "Nameless"}, {Grond, "Grond"}, {Yastar, "Yastar"}}};

    void talk(int npc, int entry, const std::vector<int>& flags, const std::vector<int>& picks = {})
    {
        ASSERT_TRUE(rig.talkFrom(handlerOf(npc), npc, entry, flags, picks));
    }
};

TEST_F(GargoyleStrangersTest, OstrevanFearStatesShareTheirLinesOnly)
{
    std::vector<std::vector<std::string>> said;
    std::vector<std::vector<int>> follow;
    // Each route reaches a different fear state, 11, 12 or 13, and then leaves through 5.
    for (const std::vector<int>& picks :
         std::vector<std::vector<int>>{{11, 5}, {6, 12, 5}, {6, 8, 13, 5}}) {
        talk(Ostrevan, 1, {394}, picks);
        const std::vector<std::string> lines = rig.spoken();
        // The longer routes say more on the way, so only the last three lines are compared. A
        // route must speak at least three, or the range would begin before the first line.
        said.emplace_back(lines.end() - 3, lines.end());
        // The last offer is the one 5 was picked from, so it shows where each fear state leads: 6
        // and 5 after state 11, but 8, 14 and 5 after state 12.
        follow.push_back(rig.offers.back().states);
    }
    EXPECT_EQ(said[0], said[1]);
    EXPECT_EQ(said[1], said[2]);
    EXPECT_EQ(follow, (std::vector<std::vector<int>>{{6, 5}, {8, 14, 5}, {9, 7, 5}}));

    talk(Ostrevan, 1, {}, {6, 14});
    EXPECT_EQ(rig.fights, (std::vector<std::pair<int, int>>{{Ostrevan, 0}}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{468, 1}}));
    talk(Ostrevan, 1, {468});
    EXPECT_EQ(rig.fights.size(), 1u) << "once attacked, always";
}

TEST_F(GargoyleStrangersTest, NamelessShowsHisWallOnce)
{
    // The first showing adds a line and a journal entry and sets 382; with 382 set one line
    // remains, and with 188 none.
    talk(Nameless, 4, {});
    EXPECT_EQ(rig.lines.size(), 2u);
    EXPECT_EQ(rig.journal.size(), 1u);
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{382, 1}}));
    talk(Nameless, 4, {382});
    EXPECT_EQ(rig.lines.size(), 1u);
    EXPECT_TRUE(rig.journal.empty());
    talk(Nameless, 4, {188});
    EXPECT_TRUE(rig.lines.empty());

    talk(Nameless, 1, {}, {7, 9, 12, 13});
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Nameless, 1}}));
    talk(Nameless, 2, {187, 189});
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Nameless, 2}}));
}

TEST_F(GargoyleStrangersTest, GrondSellsOnlyWhatTheAvatarCarriesForHisList)
{
    talk(Grond, 1, {434}, {12});
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{12, 11, 4}}));
    EXPECT_EQ(rig.buyPages, (std::vector<int>{224}));

    // Listing the sell list as goods the avatar carries is what brings state 19 into the menu. It
    // must be in place before the talk, as the offer is made during it.
    rig.merchantGoods = {GrondConversationProcess::SellList};
    talk(Grond, 1, {434}, {19});
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{12, 11, 19, 4}}));
    EXPECT_EQ(rig.sellPages, (std::vector<int>{347}));
    EXPECT_EQ(rig.spoken().back(), "Come back any time.") << "the talk goes on whether the page opened or not";
    rig.merchantGoods.clear();

    // Without 434 he goes through his introduction, and this route sets the flag that the two
    // trading talks above started from.
    talk(Grond, 1, {}, {6, 8, 9, 11, 4});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{434, 1}}));
}

TEST_F(GargoyleStrangersTest, YastarSendsTheAvatarBackWithoutTheComponents)
{
    talk(Yastar, 1, {}, {6, 5, 7});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{447, 1}}));
    EXPECT_EQ(rig.journal.size(), 1u);
    // Flag 447 alone means the errand is open, and he only reminds the avatar of it. Adding 448 or
    // 123 shortens the answer to one line or two.
    talk(Yastar, 1, {447});
    EXPECT_EQ(rig.lines.size(), 3u) << "not yet gathered";
    EXPECT_TRUE(rig.changedFlags().empty());
    talk(Yastar, 1, {447, 448});
    EXPECT_EQ(rig.lines.size(), 1u);
    talk(Yastar, 1, {123, 447});
    EXPECT_EQ(rig.lines.size(), 2u);
}

// With real items: Yastar takes one of each reagent once every reagent and the three tagged bones
// are carried, and leaves the bones; without one of them he waits.
TEST(GargoyleItems, YastarTakesTheReagentsAndLeavesTheBones)
{
    using Yastar = YastarConversationProcess;
    struct Case {
        const char* what;
        std::vector<int> reagents;
        std::vector<int> boneTags;
        bool taken;
    };
    // Each failing row lacks exactly one thing: reagent 2197 in the second, the bone tagged 9 in
    // the third.
    const std::vector<Case> cases = {
        {"all", {2197, 2195, 2198}, {8, 9, 10}, true},
        {"the first reagent missing", {2195, 2198}, {8, 9, 10}, false},
        {"a bone short", {2197, 2195, 2198}, {8, 10}, false},
    };
    TalkRig rig{{{Yastar::Npc, "Yastar"}}, TalkRig::WithItems};
    NPCRecord* avatar = &npcTable[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rig and its items outlast a round. Without this, the bones and reagents left from
        // the first case would complete the two that are meant to fall short.
        rig.emptyInventory(0);
        for (int type : c.reagents)
            rig.give(0, type, 2);
        for (int tag : c.boneTags)
            rig.give(0, Yastar::Bone, 0, tag);
        ASSERT_TRUE(rig.talkFrom(handlerOf(Yastar::Npc), Yastar::Npc, 1, {447}));
        EXPECT_EQ(rig.changedFlags().count(448), c.taken ? 1u : 0u);
        // Two of each were given, so a taken reagent leaves 2 - 1 = 1 and a refused exchange
        // leaves both. Only the reagents given in the row are counted.
        for (int type : c.reagents)
            EXPECT_EQ(rig.quantity(0, type), c.taken ? 1 : 2) << type;
        for (int tag : c.boneTags)
            EXPECT_TRUE(ScriptServices::hasItem(avatar, Yastar::Bone, tag)) << "bone " << tag;
        EXPECT_EQ(rig.triggers.size(), c.taken ? 1u : 0u);
    }
}

// Thaddol's gift of the power cube comes out of his own: he holds none afterwards.
TEST(GargoyleItems, ThaddolsCubeComesFromHim)
{
    using Thaddol = ThaddolConversationProcess;
    TalkRig rig{{{Thaddol::Npc, "Thaddol"}}, TalkRig::WithItems};
    // He is emptied first so that the cube given next is his only one; a second would still be
    // found at the end.
    rig.emptyInventory(Thaddol::Npc);
    rig.give(Thaddol::Npc, Thaddol::PowerCube);
    // Leaving through 6 right after 17 is enough to set 430, so the gift does not depend on state
    // 10.
    ASSERT_TRUE(rig.talkFrom(handlerOf(Thaddol::Npc), Thaddol::Npc, 1, {}, {8, 17, 6}));
    EXPECT_EQ(rig.changedFlags().count(430), 1u);
    EXPECT_FALSE(ScriptServices::hasItem(&npcTable[Thaddol::Npc], Thaddol::PowerCube, 0));
}

TEST_F(GargoyleStrangersTest, WalkerEndsEveryPath)
{
    struct Walk {
        int npc;
        std::vector<std::map<int, int>> flagSets;
    };
    const std::vector<Walk> walks = {
        {Ostrevan, {{}, {{394, 1}}, {{202, 1}}, {{189, 1}}, {{468, 1}}}},
        {Nameless, {{}, {{382, 1}}, {{187, 1}, {189, 1}}, {{188, 1}}}},
        {Grond, {{}, {{434, 1}}}},
        {Yastar, {{}, {{447, 1}}, {{123, 1}}}},
    };
    for (const Walk& w : walks) {
        for (const auto& flags : w.flagSets) {
            for (int entry : {1, 2, 4, 20}) {
                const PathWalk walk = walkPaths(rig, handlerOf(w.npc), w.npc, entry, flags, 150, 5);
                EXPECT_TRUE(walk.unended.empty()) << "NPC " << w.npc << " entry " << entry;
            }
        }
    }
}

} // namespace gargoylecitytest
