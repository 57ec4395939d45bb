// Zuriv's scenes that look at what the avatar carries, and the quest chain that leads to her
// questions at Vorlasse, with real inventories.

#include "talk/GlobalFlags.h"
#include "talk/TalkTables.h"
#include "talk/dialogues/CalanConversationProcess.h"
#include "talk/dialogues/CorvinaConversationProcess.h"
#include "talk/dialogues/ElizabethConversationProcess.h"
#include "talk/dialogues/QuestionsProcess.h"
#include "talk/dialogues/RiruraConversationProcess.h"
#include "tests/support/TalkRig.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int Zuriv = CorvinaConversationProcess::Npc;
constexpr int Rirura = RiruraConversationProcess::Npc;
constexpr int Calan = CalanConversationProcess::Npc;
constexpr int Elizabeth = ElizabethConversationProcess::Npc;
constexpr int Avatar = 0;

constexpr int DragonHead = 5514;
constexpr int HumilityGlyph = 4885;
constexpr int HumilitySigil = 5496;
// A flag, unlike the item types around it: the mantra is something the avatar knows, so tests pass
// it in the flag list and do not put it in the inventory.
constexpr int KnowsHumilityMantra = 373;
constexpr int SailingBook = 5596;
constexpr int BlueLens = 5449;
constexpr int CellReward = 5783;

// Works with real inventories, which a reset leaves alone. Tests therefore empty the avatar's by
// hand wherever leftovers would count. The avatar is aboard throughout, so a scene that sails can
// fire its trigger.
class CorvinaItemsTest : public ::testing::Test {
protected:
    TalkRig rig{{{Zuriv, "Zuriv"}, {Rirura, "Rirura"}, {Calan, "Calan"}, {Elizabeth, "Elizabeth"}},
                TalkRig::WithItems,
                {SailingBook, CellReward, ElizabethConversationProcess::Baby}};
    RigAreas areas;

    void SetUp() override { rig.avatarAboard = true; }

    // A talk from a reset with the flags set; the avatar's inventory is whatever the test gave.
    void talk(int entry, std::vector<int> flags, std::vector<int> picks = {})
    {
        ASSERT_TRUE(rig.talkFrom(talkTableHandler(9, Zuriv), Zuriv, entry, flags, picks));
    }

    // A talk on top of the flags the talks before left.
    void next(int npc, int entry, std::vector<int> picks)
    {
        // There is no reset here, so flags, offers and triggers pile up from talk to talk. That is
        // what lets one character's outcome reach the next, and it makes the order of the calls
        // part of the test.
        rig.pickStates.assign(picks.begin(), picks.end());
        rig.start(talkTableHandler(9, npc), npc, entry);
        ASSERT_TRUE(rig.runUntilEnded());
    }

    std::vector<int> states() const
    {
        std::vector<int> out;
        const std::string prefix = "talk: CorvinaConversationProcess state ";
        for (const std::string& line : rig.log) {
            if (line.rfind(prefix, 0) == 0)
                out.push_back(std::atoi(line.c_str() + prefix.size()));
        }
        return out;
    }
};

TEST_F(CorvinaItemsTest, AnyRuneIsTheProofAndSailsToRozezidadoRid)
{
    areas.cover({27});
    for (int rune = 2940; rune <= 2947; ++rune) {
        // Each rune must be the sole proof; without this the first one would still be held and
        // satisfy every later round.
        rig.emptyInventory(Avatar);
        ASSERT_NE(rig.give(Avatar, rune), nullptr);
        talk(1, {89});
        EXPECT_EQ(states(), (std::vector<int>{1, 4, 90})) << rune;
        EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{303, 1}, {292, 1}})) << rune;
        EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Zuriv, 1}})) << rune;
    }
    rig.emptyInventory(Avatar);
    // 2948 is one past the last rune, so an upper bound that is too wide would show up here as
    // state 4 in place of 5.
    ASSERT_NE(rig.give(Avatar, 2948), nullptr);
    talk(1, {89});
    EXPECT_EQ(states(), (std::vector<int>{1, 5})) << "the type after the runes is no proof";

    rig.emptyInventory(Avatar);
    ASSERT_NE(rig.give(Avatar, DragonHead), nullptr);
    talk(1, {}, {});
    EXPECT_EQ(states()[1], 20) << "the head without the quest";
    // 106 stands for the quest here: the head is still held from the talk before, and the flag
    // alone moves the opening from 20 to 97.
    talk(1, {106});
    EXPECT_EQ(states()[1], 97);
}

TEST_F(CorvinaItemsTest, WhirlpoolsNameExactlyWhatIsMissing)
{
    // The index is a set of bits for what is missing: 1 the mantra, 2 the glyph, 4 the sigil.
    // Index 5 is 4 + 1, so its text names the mantra and the sigil.
    const char* const expected[8] = {
        nullptr,   // all three: no line about them
        "Thou still needest the mantra of humility.",
        "Thou still needest the glyph of humility.",
        "Thou still needest the mantra and the glyph of humility.",
        "Thou still needest the sigil of humility.",
        "Thou still needest the mantra and the sigil of humility.",
        "Thou still needest the glyph and the sigil of humility.",
        "Thou still needest the mantra, the glyph and the sigil of humility.",
    };
    for (int missing = 0; missing < 8; ++missing) {
        rig.emptyInventory(Avatar);
        if (!(missing & 2)) {
            ASSERT_NE(rig.give(Avatar, HumilityGlyph), nullptr);
        }
        if (!(missing & 4)) {
            ASSERT_NE(rig.give(Avatar, HumilitySigil), nullptr);
        }
        talk(117, (missing & 1) ? std::vector<int>{} : std::vector<int>{KnowsHumilityMantra});
        std::vector<std::string> lines = rig.spoken();
        if (expected[missing]) {
            // The remark about what is missing comes first, followed by the two closing lines that
            // are spoken alone when nothing is missing.
            ASSERT_EQ(lines.size(), 3u) << missing;
            EXPECT_EQ(lines[0], expected[missing]);
        } else {
            EXPECT_EQ(lines, (std::vector<std::string>{"A lot of work to do.", "I had better get started."}));
        }
    }
}

TEST_F(CorvinaItemsTest, SailingBookBlueLensAndCellReward)
{
    talk(30, {}, {49});
    const std::vector<Item*> books = rig.held(Avatar, SailingBook);
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0]->getProperty(77), 169) << "the sailing book's text";

    rig.emptyInventory(Avatar);
    talk(53, {});
    EXPECT_TRUE(rig.triggers.empty()) << "no blue lens, no voyage";
    ASSERT_NE(rig.give(Avatar, BlueLens), nullptr);
    // Same entry and flags as the talk before, with the lens as the one difference, so the voyage
    // can be put down to it.
    talk(53, {});
    EXPECT_EQ(rig.changedFlags()[292], 4) << "with the lens the ship goes to Gorvath";
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Zuriv, 1}}));

    // Every talk opening in the cell gives another reward; the trigger data is to move her out.
    rig.emptyInventory(Avatar);
    for (int talks = 1; talks <= 2; ++talks) {
        talk(113, {}, {123});
        // The count grows from 1 to 2 because the first reward is still in the inventory when the
        // second talk starts.
        EXPECT_EQ(rig.held(Avatar, CellReward).size(), static_cast<std::size_t>(talks));
    }
}

TEST_F(CorvinaItemsTest, TunnelPasswordIsTheOneTheSailorsGateAsksFor)
{
    areas.cover({23});
    talk(1, {197, 13, 387}, {40, 39});
    // Taken from the gate's own answer instead of being written out here, so the test fails if the
    // hint and the gate ever drift apart.
    const std::string password = QuestionsProcess::answerOf(QuestionsProcess::SailorsGate);
    // An empty password would be found in any line, and the search below would pass without
    // proving anything.
    ASSERT_FALSE(password.empty());
    ASSERT_FALSE(rig.lines.empty());
    bool told = false;
    for (const std::string& line : rig.spoken())
        told = told || line.find(password) != std::string::npos;
    EXPECT_TRUE(told) << password;
}

TEST_F(CorvinaItemsTest, QuestChainCarriesItsFlagsToZurivAtVorlasse)
{
    // The one reset of the whole chain; from here on each talk builds on the flags the earlier
    // ones left.
    rig.reset();
    GlobalFlags::set(482, 1);
    next(Rirura, 0, {5, 10, 15, 23, 28});
    EXPECT_EQ(GlobalFlags::get(327), 1) << "Rirura's repentance";

    next(Calan, 0, {5, 8, 9, 11, 13});
    next(Calan, 0, {5, 8, 9, 12, 10, 15});
    EXPECT_EQ(GlobalFlags::get(278), 1) << "Calan's admission";

    next(Elizabeth, 0, {8, 15, 18});
    rig.emptyInventory(Avatar);
    ASSERT_NE(rig.give(Avatar, ElizabethConversationProcess::Baby), nullptr);
    // Drops what earlier talks in the chain fired, so that the exact comparison below covers this
    // one alone.
    rig.triggers.clear();
    next(Elizabeth, 0, {21});
    EXPECT_EQ(GlobalFlags::get(275), 1);
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Elizabeth, 1}}));
    // The baby must change hands and not be copied: gone from the avatar, and exactly one with
    // Elizabeth.
    EXPECT_TRUE(rig.held(Avatar, ElizabethConversationProcess::Baby).empty());
    EXPECT_EQ(rig.held(Elizabeth, ElizabethConversationProcess::Baby).size(), 1u);

    areas.cover({32});
    // The rows build on each other, as flags stay set between them. 324 removes 47, then 322
    // removes 45, then 323 removes 46, so after the last row just 44 and the way out, 48, remain.
    // Reordering the rows would break the lists.
    const struct {
        int found;   // 0: none yet
        std::vector<int> offered;
    } cases[] = {
        {0, {47, 46, 45, 44, 48}},
        {324, {46, 45, 44, 48}},
        {322, {46, 44, 48}},
        {323, {44, 48}},
    };
    for (const auto& c : cases) {
        if (c.found)
            GlobalFlags::set(c.found, 1);
        // Offers are not cleared by next(), and without this the second round would find two of
        // them and read the old one at index 0.
        rig.offers.clear();
        next(Zuriv, 0, {48});
        ASSERT_EQ(rig.offers.size(), 1u) << c.found;
        EXPECT_EQ(rig.offers[0].states, c.offered) << c.found;
    }
}

} // namespace
