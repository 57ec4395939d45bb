// Thornwick's court and story characters through the talk rig: Grey's court entries with their
// text values, Korvessal's opening and shrinking topics, Desbet's egg test, Eustus's questions and
// Jean-Paul's cell.

#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "talk/ScriptServices.h"
#include "talk/TalkTables.h"
#include "talk/regions/DesbetConversationProcess.h"
#include "talk/regions/EustusConversationProcess.h"
#include "talk/regions/GreyConversationProcess.h"
#include "talk/regions/JeanPaulConversationProcess.h"
#include "talk/regions/KorvessalConversationProcess.h"
#include "tests/talk/DialogueCases.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace thornwickcourttest {

constexpr int Grey = GreyConversationProcess::Npc;
constexpr int JeanPaul = JeanPaulConversationProcess::Npc;
constexpr int Korvessal = KorvessalConversationProcess::Npc;
constexpr int Desbet = DesbetConversationProcess::Npc;
constexpr int Eustus = EustusConversationProcess::Npc;
constexpr int Zuriv = GreyConversationProcess::Zuriv;
constexpr int Defendant = GreyConversationProcess::Defendant;
constexpr int ThornwickTable = 8;

// Looks the handler up in table 8 by number, so the tests also cover the binding of each row to
// its character.
UsecodeHandler handlerOf(int npc)
{
    return talkTableHandler(ThornwickTable, npc);
}

// Defendant is a record of its own beside Zuriv's, though both carry the same name; the court
// lines are told apart by number.
std::vector<TalkRig::Character> cast()
{
    return {{Grey, "Grey"},          {JeanPaul, "Jean-Paul"}, {Korvessal, "Korvessal"}, {Zuriv, "Zuriv"},
            {Defendant, "Zuriv"},    {Desbet, "Desbet"},      {Eustus, "Eustus"}};
}

class ThornwickCourtTest : public ::testing::Test {
protected:
    TalkRig rig{cast()};

    void talk(int npc, int entry, const std::vector<int>& flags, const std::vector<int>& picks = {})
    {
        // A failure here leaves only this helper, and the test goes on with what the rig recorded.
        ASSERT_TRUE(rig.talkFrom(handlerOf(npc), npc, entry, flags, picks));
    }
    // One value per spoken line in order, so comparing the result also checks how many lines there
    // were.
    std::vector<int> textValues() const
    {
        std::vector<int> values;
        for (const TalkRig::Line& line : rig.lines)
            values.push_back(line.textValue);
        return values;
    }
    std::vector<std::vector<int>> offered() const { return rig.offeredStates(); }
};

TEST_F(ThornwickCourtTest, EveryThornwickAndGargoyleCityRowBuildsItsClass)
{
    for (int table : {ThornwickTable, 11}) {
        const auto rows = talkTable(table);
        ASSERT_FALSE(rows.empty());
        for (const UsecodeHandlerRow& row : rows) {
            // The tables hold rows for other events as well; only those of event 3 are expected to
            // have a handler other than talkHandler.
            if (row.event == 3) {
                EXPECT_NE(row.handler, talkHandler) << "table " << table << " NPC " << row.type;
            }
        }
    }
}

// What one court entry must leave behind. A single speaker serves for all its lines, and values
// has one number per line: entry 112 is five lines by Korvessal, four at 8 and the last at 7.
struct CourtCase {
    int entry;
    int speaker;
    std::vector<int> values;
    std::vector<std::pair<int, int>> triggers;
    std::map<int, int> flags;
    std::size_t journal;
};

TEST_F(ThornwickCourtTest, CourtEntriesSpeakUnstagedWithTheirTextValues)
{
    const std::vector<CourtCase> cases = {
        {100, Grey, {7}, {}, {}, 0},
        {101, JeanPaul, {5}, {}, {}, 0},
        {102, Grey, {4}, {}, {}, 0},
        {103, JeanPaul, {7}, {}, {}, 0},
        {104, Grey, {8, 20}, {}, {}, 0},
        {105, JeanPaul, {4}, {}, {}, 0},
        {106, Grey, {12, 10}, {}, {}, 0},
        {107, JeanPaul, {3}, {}, {}, 0},
        {108, Grey, {5}, {{Grey, 1}}, {}, 0},
        {109, Grey, {8}, {}, {}, 0},
        {110, Korvessal, {7}, {}, {}, 0},
        {111, Grey, {6}, {}, {}, 0},
        {112, Korvessal, {8, 8, 8, 8, 7}, {}, {}, 0},
        {113, Grey, {6}, {}, {}, 0},
        {114, 0, {5}, {}, {}, 0},
        {115, Grey, {8}, {}, {}, 0},
        {116, Defendant, {6}, {}, {}, 0},
        {117, Grey, {9}, {}, {}, 0},
        {118, Defendant, {6}, {}, {}, 0},
        {119, 0, {7}, {}, {}, 0},
        {120, Grey, {8, 9, 9, 12}, {}, {{195, 1}}, 0},
        {121, Defendant, {6}, {}, {}, 0},
        {122, Grey, {8}, {{Grey, 3}, {Korvessal, 2}}, {}, 1},
    };
    // Every entry runs from a fresh rig with no flags, so none depends on the entries before it.
    for (const CourtCase& c : cases) {
        talk(Grey, c.entry, {});
        EXPECT_EQ(textValues(), c.values) << "entry " << c.entry;
        for (const TalkRig::Line& line : rig.lines) {
            EXPECT_EQ(line.speaker, c.speaker) << "entry " << c.entry;
            EXPECT_EQ(line.displayMode, 1) << "entry " << c.entry << " is unstaged";
        }
        EXPECT_EQ(rig.triggers, c.triggers) << "entry " << c.entry;
        EXPECT_EQ(rig.changedFlags(), c.flags) << "entry " << c.entry;
        EXPECT_EQ(rig.journal.size(), c.journal) << "entry " << c.entry;
        // The court speaks without asking: no entry in the list offers the player a choice.
        EXPECT_TRUE(rig.offers.empty());
    }
}

TEST_F(ThornwickCourtTest, ThePleaIsStagedAndClearsZuriv)
{
    talk(Grey, 123, {});
    // Four lines and then seven make 11, so indexes 0 and 4 are the first line of each speaker.
    ASSERT_EQ(rig.lines.size(), 11u) << "Korvessal's four lines, then Grey's seven";
    EXPECT_EQ(rig.lines[0].speaker, Korvessal);
    EXPECT_EQ(rig.lines[4].speaker, Grey);
    for (const TalkRig::Line& line : rig.lines) {
        EXPECT_EQ(line.displayMode, 5) << "staged";
        EXPECT_EQ(line.textValue, 10) << "the camera block's own value";
    }
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{289, 1}}));

    talk(Grey, 1, {});
    EXPECT_EQ(rig.lines.size(), 1u) << "the warning of contempt";
    talk(Grey, 1, {249});
    EXPECT_EQ(rig.lines.size(), 3u) << "the town's debt";
}

TEST_F(ThornwickCourtTest, UnservedEntryEndsWithoutALine)
{
    // Number 125 has no case, so the talk must end by itself with one note in the log and nothing
    // changed.
    talk(Grey, 125, {});
    EXPECT_TRUE(rig.lines.empty());
    EXPECT_EQ(rig.logged("talk: GreyConversationProcess has no case"), 1);
    EXPECT_TRUE(rig.changedFlags().empty());
    EXPECT_TRUE(rig.triggers.empty());
}

// The court names Zuriv (NPC 9): without her record in the loaded table entry 120 goes on without
// her, and the verdict is read.
TEST_F(ThornwickCourtTest, EntryOneTwentyGoesOnWithoutZurivsRecord)
{
    expectGoesOnWithout(rig, handlerOf(Grey), Grey, 120, Zuriv, "GreyConversationProcess");
    // Flag 195 is what opens Korvessal's accusation later, so it has to be set even when Zuriv
    // cannot be found.
    EXPECT_EQ(rig.changedFlags().count(195), 1u);
}

struct Opening {
    std::vector<int> flags;
    std::size_t lines;                      // with the farewell picked
    std::vector<std::vector<int>> offers;
};

TEST_F(ThornwickCourtTest, KorvessalOpensByFlagsAndHisTopicsShrink)
{
    // The flags are weighed in an order: 289 comes before 358, and 358 before 301, while 2 alone
    // gives silence. With 301 the topics open, and each finished one drops out: 357 removes 14 and
    // 356 removes 15, leaving 13 and the farewell 10.
    const std::vector<Opening> cases = {
        {{}, 1, {{22, 29, 20}}},
        {{2, 289, 358, 301}, 3, {}},
        {{2, 358, 301}, 1, {}},
        {{2}, 0, {}},
        {{2, 301}, 2, {{14, 15, 13, 10}}},
        {{2, 301, 357}, 2, {{15, 13, 10}}},
        {{2, 301, 357, 356}, 2, {{13, 10}}},
    };
    for (const Opening& c : cases) {
        // The farewell is 20 in the first talk's menu and 10 in the topics menu; where nothing is
        // offered the pick goes unused.
        ASSERT_TRUE(rig.talkFrom(handlerOf(Korvessal), Korvessal, 1, c.flags, {c.flags.empty() ? 20 : 10}));
        EXPECT_EQ(rig.lines.size(), c.lines) << "flags " << c.flags.size();
        EXPECT_EQ(offered(), c.offers) << "flags " << c.flags.size();
    }
}

TEST_F(ThornwickCourtTest, KorvessalSendsTheAvatarToBlackgaolOnceAllThreeTopicsAreDone)
{
    // The mantra, then the sigil, then the lens in one talk: the next return to 16 is the send-off.
    talk(Korvessal, 1, {2, 301}, {14, 15, 13});
    EXPECT_EQ(offered(), (std::vector<std::vector<int>>{{14, 15, 13, 10}, {15, 13, 10}, {13, 10}}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{334, 1}, {355, 1}, {356, 1}, {357, 1}, {358, 1}}));
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Korvessal, 3}}));
    EXPECT_EQ(rig.journal.size(), 4u) << "mantra, sigil, lens, Blackgaol";
    EXPECT_NE(std::find(rig.animations.begin(), rig.animations.end(), std::make_pair(Korvessal, 555)),
              rig.animations.end())
        << "the giver's gesture 125 with the lens";

    // With 358 set the topics stay closed, and a new talk is down to a single line.
    talk(Korvessal, 1, {2, 301, 355, 356, 357, 358});
    EXPECT_EQ(rig.spoken(), (std::vector<std::string>{"Thou shouldst go quickly."}));
}

TEST_F(ThornwickCourtTest, KorvessalApproachAccusesAfterTheTrialAndTakesTheEgg)
{
    // Picking 7 leads from the accusation into the usual topics menu, and 10 leaves it. Flag 301
    // is set on the way, so a later talk opens with the topics.
    talk(Korvessal, 2, {2, 195}, {7, 10});
    EXPECT_EQ(offered(), (std::vector<std::vector<int>>{{7, 6}, {14, 15, 13, 10}}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{301, 1}, {722, 1}}));

    talk(Korvessal, 2, {});
    EXPECT_EQ(rig.lines.size(), 1u);
    EXPECT_EQ(rig.lines[0].displayMode, 1) << "an unstaged greeting";
    talk(Korvessal, 2, {2});
    EXPECT_TRUE(rig.lines.empty());
    // Flag 358 outweighs 195: once he has sent the avatar off, the accusation no longer comes.
    talk(Korvessal, 2, {2, 195, 358});
    EXPECT_TRUE(rig.lines.empty());
}

TEST_F(ThornwickCourtTest, DesbetWithoutTheEggFights)
{
    // The fixture's rig has no inventories, so the egg cannot be found and the pick of 7 leads to
    // the fight instead of a third choice.
    talk(Desbet, 1, {}, {4, 7});
    EXPECT_EQ(offered(), (std::vector<std::vector<int>>{{4, 5}, {7, 6}}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{737, 1}, {763, 1}}));
    EXPECT_EQ(rig.fights, (std::vector<std::pair<int, int>>{{Desbet, 0}}));

    talk(Desbet, 2, {714}, {});
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Desbet, 1}})) << "the lift";
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{716, 1}}));
    // Flag 249 takes precedence over 714 here: one line and no lift.
    talk(Desbet, 1, {249, 714});
    EXPECT_EQ(rig.lines.size(), 1u);
    EXPECT_TRUE(rig.triggers.empty());
}

// One run of the test: flags set beforehand, answers in order, and the flags, journal entries and
// offers expected afterwards.
struct EustusCase {
    const char* what;
    std::vector<int> flags;
    std::vector<int> picks;
    std::map<int, int> changed;
    std::size_t journal;
    std::size_t offers;
};

TEST_F(ThornwickCourtTest, EustusTestsTheAvatar)
{
    // The number of offers equals the number of picks in each case, so no answer is left over and
    // no question comes after the end. A full run is 8, 12, 13, 16, 20 and sets 720. A wrong
    // answer such as 14 in place of 13 stops at the third offer and sets 335, 337 and 719. With
    // 335 set, 24 accepts the retry and the questions follow directly, one offer fewer. Denying
    // with 7 counts like a first refusal, so a single 26 after it dismisses.
    const std::vector<EustusCase> cases = {
        {"silent before the quest", {}, {}, {}, 0, 0},
        {"silent with the quill", {334, 720}, {}, {}, 0, 0},
        {"all right", {334}, {8, 12, 13, 16, 20}, {{720, 1}}, 1, 5},
        {"the first answer wrong", {334}, {8, 12, 14}, {{335, 1}, {337, 1}, {719, 1}}, 1, 3},
        {"the last answer wrong", {334}, {8, 12, 13, 16, 21}, {{335, 1}, {337, 1}, {719, 1}}, 1, 5},
        {"retry starts at question one", {334, 335}, {24, 13, 16, 20}, {{720, 1}}, 1, 4},
        {"retry refused", {334, 335}, {23}, {}, 0, 1},
        {"two refusals dismiss", {334}, {8, 26, 26}, {{336, 1}}, 0, 3},
        {"a refusal after denying dismisses", {334}, {7, 8, 26}, {{336, 1}}, 0, 3},
    };
    for (const EustusCase& c : cases) {
        ASSERT_TRUE(rig.talkFrom(handlerOf(Eustus), Eustus, 1, c.flags, c.picks)) << c.what;
        EXPECT_EQ(rig.changedFlags(), c.changed) << c.what;
        EXPECT_EQ(rig.journal.size(), c.journal) << c.what;
        EXPECT_EQ(rig.offers.size(), c.offers) << c.what;
        // Holds for the two silent cases, which have no picks and either no flag or two.
        if (c.picks.empty() && c.flags.size() != 1) {
            EXPECT_TRUE(rig.lines.empty()) << c.what;
        }
    }
    // A wrong answer straight after accepting the retry; the second offer must hold the first
    // question's answers, 14 and 13.
    talk(Eustus, 1, {334, 335}, {24, 14});
    ASSERT_GE(rig.offers.size(), 2u);
    EXPECT_EQ(rig.offers[1].states, (std::vector<int>{14, 13})) << "the retry's first question";
}

TEST_F(ThornwickCourtTest, FreeingJeanPaulRaisesMaximumManaOnce)
{
    talk(JeanPaul, 1, {}, {6});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{330, 1}}));
    // Read before the freeing talk, so the gain is measured as a difference and does not depend on
    // the starting mana.
    const auto manaBefore = npcTable[0].maxMana;
    rig.reset();
    GlobalFlags::set(330, 1);
    rig.pickStates = {8};
    rig.start(handlerOf(JeanPaul), JeanPaul, 100);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{449, 1}}));
    EXPECT_EQ(npcTable[0].maxMana, manaBefore + 1);
    const auto manaFreed = npcTable[0].maxMana;

    // No reset this time: flag 449 and the raised mana have to carry over, or the talk could not
    // show that a second visit adds nothing. For the same reason only the last text is compared.
    rig.pickStates.clear();
    rig.start(handlerOf(JeanPaul), JeanPaul, 1);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(npcTable[0].maxMana, manaFreed) << "a freed prisoner only thanks";
    EXPECT_EQ(rig.spoken().back(), "Thank thee for freeing me.");

    talk(JeanPaul, 2, {449});
    EXPECT_TRUE(rig.lines.empty());
    // Flag 330 without 449 means that he has been spoken to but is still locked up, so he pleads;
    // with 449 he says nothing at this entry.
    talk(JeanPaul, 2, {330});
    EXPECT_EQ(rig.spoken(), (std::vector<std::string>{"Please do not walk by again!"}));
}

// With real items: a Queen's egg of any tag convinces Desbet, who only looks at it; Korvessal takes it.
TEST(ThornwickCourtItems, AnyEggConvincesDesbetAndKorvessalTakesIt)
{
    TalkRig rig{cast(), TalkRig::WithItems};
    NPCRecord* avatar = &npcTable[0];
    // The check for tag 0 below must also find the egg tagged 3, so asking with 0 accepts any tag.
    for (const int tag : {0, 3}) {
        SCOPED_TRACE(tag);
        // Inventories last through a reset, so the egg of the round before has to be removed or it
        // would convince Desbet in place of this one.
        rig.emptyInventory(0);
        rig.give(0, DesbetConversationProcess::QueensEgg, 0, tag);
        ASSERT_TRUE(rig.talkFrom(handlerOf(Desbet), Desbet, 1, {}, {4, 7, 8}));
        // With the egg at hand the pick of 7 brings this third choice, where the rig without items
        // went on to the fight.
        EXPECT_EQ(rig.offeredStates().back(), (std::vector<int>{10, 9, 8}));
        EXPECT_TRUE(rig.fights.empty());
        EXPECT_EQ(rig.changedFlags().count(737), 0u);
        EXPECT_TRUE(ScriptServices::hasItem(avatar, DesbetConversationProcess::QueensEgg, 0)) << "he only looks";
    }

    // The egg of the last round, tagged 3, is still in the inventory, as Desbet did not keep it;
    // this talk must take it away.
    ASSERT_TRUE(rig.talkFrom(handlerOf(Korvessal), Korvessal, 8, {2}));
    EXPECT_FALSE(ScriptServices::hasItem(avatar, KorvessalConversationProcess::QueensEgg, 0));
    EXPECT_EQ(rig.changedFlags().count(301), 1u) << "the egg given";
}

TEST_F(ThornwickCourtTest, WalkerEndsEveryPath)
{
    struct Walk {
        int npc;
        std::vector<int> entries;
        std::vector<std::map<int, int>> flagSets;
    };
    std::vector<int> court;
    // Takes in the whole range up to 125, which has no case, so that entries without a line are
    // walked as well.
    for (int entry = 100; entry <= 125; ++entry)
        court.push_back(entry);
    court.push_back(1);
    // Each flag set is combined with each entry: Korvessal's three entries and six sets make 18
    // walks, and Grey's 27 entries and two sets make 54.
    const std::vector<Walk> walks = {
        {Grey, court, {{}, {{249, 1}}}},
        {Korvessal, {1, 2, 101},
         {{}, {{2, 1}, {301, 1}}, {{2, 1}, {195, 1}}, {{2, 1}, {289, 1}}, {{2, 1}, {358, 1}},
          {{2, 1}, {301, 1}, {355, 1}, {356, 1}}}},
        {Desbet, {1, 2}, {{}, {{714, 1}}, {{249, 1}}}},
        {Eustus, {1, 100}, {{}, {{334, 1}}, {{334, 1}, {335, 1}}, {{334, 1}, {720, 1}}}},
        {JeanPaul, {1, 2, 100}, {{}, {{330, 1}}, {{449, 1}}}},
    };
    for (const Walk& w : walks) {
        for (const auto& flags : w.flagSets) {
            for (int entry : w.entries) {
                const PathWalk walk = walkPaths(rig, handlerOf(w.npc), w.npc, entry, flags, 120, 5);
                // Only the ending of the paths is tested here; what is said on them is left to the
                // tests above.
                EXPECT_TRUE(walk.unended.empty()) << "NPC " << w.npc << " entry " << entry;
            }
        }
    }
}

} // namespace thornwickcourttest
