// Ravuvor's shops, trainers and townsfolk through the talk rig: Rupert's Duskstone count (stacks by
// quantity), price and sword; Raphael's training; Sergio's shop area and confession; Synnovea's
// room; Lorence's refusal; Emile; the townsfolk's remarks by the shrine, the rain and the clock.

#include "core/Random.h"
#include "effects/weather/WeatherWorld.h"
#include "tests/support/RainyWorld.h"
#include "npc/NPCRecord.h"
#include "talk/ScriptServices.h"
#include "talk/regions/EmileConversationProcess.h"
#include "talk/regions/LorenceConversationProcess.h"
#include "talk/regions/RaphaelConversationProcess.h"
#include "talk/regions/RavuvorGenericConversationProcess.h"
#include "talk/regions/RupertConversationProcess.h"
#include "talk/regions/SergioConversationProcess.h"
#include "talk/regions/SynnoveaConversationProcess.h"
#include "tests/talk/DialogueCases.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"
#include "world/ItemProperty.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int Gold = ScriptServices::GoldType;
constexpr int Rupert = RupertConversationProcess::Npc;
constexpr int Chunk = RupertConversationProcess::Chunk;
constexpr int Raphael = RaphaelConversationProcess::Npc;
constexpr int Sergio = SergioConversationProcess::Npc;
constexpr int Synnovea = SynnoveaConversationProcess::Npc;
constexpr int Emile = EmileConversationProcess::Npc;
constexpr int Lorence = LorenceConversationProcess::Npc;
constexpr int Townsman = RavuvorGenericMaleConversationProcess::Npc;
constexpr int Townswoman = RavuvorGenericFemaleConversationProcess::Npc;
constexpr int Staff = 3;   // the avatar's weapon levels: fists, one-handed, two-handed, staff, ranged
constexpr std::uint32_t UnitsPerHour = 540000;
// An hour is 60 of these: 60 * 9000 = 540000. The latest time used below, 23:59, comes to 12951000
// units, far inside 32 bits.
constexpr std::uint32_t UnitsPerMinute = 9000;

// The items of the type the character holds, anywhere inside it: (count, tag) each, a stack
// counting its quantity.
std::vector<std::pair<int, int>> itemsOf(const Item* container, int type, int depth = 0)
{
    // The search goes depth first: an item, then what lies inside it, then its next sibling. A
    // null container gives an empty list, and the depth limit ends the recursion on nesting that
    // goes too deep or runs in a circle.
    std::vector<std::pair<int, int>> found;
    if (!container || depth > 16)
        return found;
    for (Item* content = container->getFirstContent(); content; content = content->getNextSibling()) {
        // A single item may carry quantity 0, so the count is raised to at least 1. A stack of
        // five gives (5, tag) and a lone chunk (1, tag).
        if (content->type() == type)
            found.emplace_back(std::max(content->getProperty(ItemProperty::quantity), 1), int(content->tag()));
        for (const auto& inner : itemsOf(content, type, depth + 1))
            found.push_back(inner);
    }
    return found;
}

// Adds up quantities, not items: a stack of two beside a single chunk counts three. Tags play no
// part, and a character without such items gives 0.
int countOf(const TalkRig& rig, int npc, int type)
{
    int total = 0;
    for (const auto& [count, tag] : itemsOf(rig.body(npc), type))
        total += count;
    return total;
}

// This rig is built with items, because these tests check what is really in the avatar's inventory
// after a purchase, a refund or a gift, as well as what was said.
class RavuvorShopsTest : public ::testing::Test {
protected:
    TalkRig rig{{{Rupert, "Rupert"}, {Raphael, "Raphael"}, {Synnovea, "Synnovea"}, {Emile, "Emile"}},
                TalkRig::WithItems};

    // The game's pick-up path for the avatar's new items: into its body.
    void SetUp() override
    {
        // The hook captures nothing and looks up the item store and the avatar's body when it is
        // called, so it stays right when a reset replaces either of them during a test.
        NPCRecord::takeIntoInventory = [](Item* item) {
            return currentItemStore->addToContainer(npcTable[0].getItem(), item, nullptr, false);
        };
    }
    // The hook is a static member and would outlive this fixture, so it is cleared for the tests
    // that follow.
    void TearDown() override { NPCRecord::takeIntoInventory = nullptr; }

    // A fresh talk with the avatar's inventory emptied first.
    void startWith(int npc, int entry, const std::vector<int>& flags, const std::vector<int>& picks)
    {
        // The order matters: the reset and the emptying come before the flags, and the flags
        // before the start, so that changedFlags reports only what the talk itself did. The talk
        // is started but not run, which lets a test still set gold, skills or the clock before it
        // calls runUntilEnded.
        rig.reset();
        rig.emptyInventory(0);
        for (int flag : flags)
            GlobalFlags::set(flag, 1);
        rig.pickStates.assign(picks.begin(), picks.end());
        rig.start(talkHandlerOf(npc), npc, entry);
    }
};

TEST_F(RavuvorShopsTest, RupertOffersTheAgreementFromSevenThousandGold)
{
    // The two amounts lie on either side of the price. At 7000 state 17 is offered in place of 20,
    // and picking it takes the gold and the chunks; at 6999 everything stays with the avatar.
    for (const int gold : {7000, 6999}) {
        SCOPED_TRACE(gold);
        const bool enough = gold >= RupertConversationProcess::SwordPrice;
        rig.reset();
        rig.emptyInventory(0);
        rig.give(0, Gold, gold);
        // Three single chunks meet the other half of the bargain in both runs, leaving the gold to
        // decide alone.
        for (int i = 0; i < 3; ++i)
            rig.give(0, Chunk);
        rig.pickStates = {enough ? 17 : 20, 4};
        rig.start(talkHandlerOf(Rupert), Rupert, 13);
        ASSERT_TRUE(rig.runUntilEnded());
        ASSERT_FALSE(rig.offers.empty());
        EXPECT_EQ(rig.offers[0].states, (std::vector<int>{enough ? 17 : 20, 16}));
        EXPECT_EQ(rig.quantity(0, Gold), enough ? 0 : gold);
        EXPECT_EQ(countOf(rig, 0, Chunk), enough ? 0 : 3);
        EXPECT_EQ(GlobalFlags::get(300), enough ? 1 : 0) << "paying sets the sword in hand";
        EXPECT_EQ(GlobalFlags::get(enough ? 696 : 697), 1) << "the journal entry of the outcome";
        // A logged item change names the type, the signed quantity, the tag and the character,
        // here 7000 gold taken from the avatar. Counting it proves that payment happens exactly
        // once, or not at all.
        EXPECT_EQ(rig.logged("talk: item 908 -7000 tag 0 NPC 0"), enough ? 1 : 0);
    }
}

TEST_F(RavuvorShopsTest, RupertCountsChunksByQuantityStopsAtThreeAndGivesThemBack)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> chunks;   // quantity (0: a single chunk) and tag
        bool three;
        int after;
        std::vector<std::string> log;
    };
    // Rupert takes chunks while he counts and returns them when no deal is made, so the log shows
    // both halves. For the stack of five he takes three, leaving two, and gives three back: 2 + 3
    // = 5. For the single chunk tagged 9 the removal carries the tag but the return does not.
    const Case cases[] = {
        {"two chunks: fewer, both back", {{0, 0}, {0, 0}}, false, 2,
         {"talk: item 5765 -1 tag 0 NPC 0", "talk: item 5765 -1 tag 0 NPC 0", "talk: item 5765 1 tag 0 NPC 0",
          "talk: item 5765 1 tag 0 NPC 0"}},
        {"four chunks: three counted, the fourth untouched", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, true, 4, {}},
        {"a tagged chunk comes back with tag 0", {{0, 9}}, false, 1,
         {"talk: item 5765 -1 tag 9 NPC 0", "talk: item 5765 1 tag 0 NPC 0"}},
        {"a stack of five counts three and keeps five", {{5, 0}}, true, 5,
         {"talk: item 5765 -3 tag 0 NPC 0", "talk: item 5765 3 tag 0 NPC 0"}},
        {"a stack of two and a chunk count three", {{2, 0}, {0, 0}}, true, 3, {}},
        {"a stack of two alone: fewer, the stack back", {{2, 0}}, false, 2,
         {"talk: item 5765 -2 tag 0 NPC 0", "talk: item 5765 2 tag 0 NPC 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.reset();
        rig.emptyInventory(0);
        for (const auto& [quantity, tag] : c.chunks)
            rig.give(0, Chunk, quantity, tag);
        rig.pickStates = {16, 4};
        rig.start(talkHandlerOf(Rupert), Rupert, 13);
        ASSERT_TRUE(rig.runUntilEnded());
        ASSERT_FALSE(rig.offers.empty());
        // The avatar has no gold here, so three chunks bring 20 and 16, never 17. Fewer than three
        // bring 14 and 4.
        EXPECT_EQ(rig.offers[0].states, (c.three ? std::vector<int>{20, 16} : std::vector<int>{14, 4}));
        EXPECT_EQ(countOf(rig, 0, Chunk), c.after);
        std::vector<std::string> items;
        for (const std::string& line : rig.log) {
            // Searching from position 0 only makes this a test for the prefix, so other lines the
            // rig logged do not disturb the comparison of order and content.
            if (line.rfind("talk: item", 0) == 0)
                items.push_back(line);
        }
        // A case with an empty list leaves the exact log unchecked and relies on the menu, the
        // total and the tags.
        if (!c.log.empty()) {
            EXPECT_EQ(items, c.log);
        }
        for (const auto& [count, tag] : itemsOf(rig.body(0), Chunk))
            EXPECT_EQ(tag, 0) << "given back with tag 0";
    }

    // Paying takes three chunks from a stack by quantity.
    rig.reset();
    rig.emptyInventory(0);
    rig.give(0, Gold, 7000);
    // Five less the three paid leaves two, so the payment may not remove the stack as a whole.
    rig.give(0, Chunk, 5);
    rig.pickStates = {17};
    rig.start(talkHandlerOf(Rupert), Rupert, 13);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(countOf(rig, 0, Chunk), 2);
}

TEST_F(RavuvorShopsTest, RupertsSwordOrCheatByTheShrineAndWhatHeDid)
{
    struct Case {
        const char* what;
        std::vector<int> flags;
        std::uint32_t clock;
        bool sword;
        int gold;
        std::map<int, int> changed;
        std::vector<std::vector<int>> offers;
    };
    // The rows follow the order of the tests. At clock 0 the sword is not finished, while one
    // minute later the same flags bring the cheat and 453. Flag 117 outranks 453: a cheated avatar
    // is turned away without it, but with it gets the sword and 2000 gold. Flag 460 marks the
    // handover, after which the shop menu returns and no second sword is given.
    const Case cases[] = {
        {"midnight: not finished", {}, 0, false, 0, {}, {}},
        {"the town without honor: the cheat", {}, UnitsPerMinute, false, 0, {{453, 1}}, {{23, 22, 4}}},
        {"cheated already: not welcome", {453}, 8 * UnitsPerHour, false, 0, {}, {}},
        {"honor restored: the sword", {117}, 8 * UnitsPerHour, true, 0, {{460, 1}}, {}},
        {"honor restored after the cheat: the sword and 2000 back", {117, 453}, 8 * UnitsPerHour, true, 2000,
         {{460, 1}}, {}},
        {"handed over already: the shop", {117, 460}, 8 * UnitsPerHour, false, 0, {}, {{14, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> flags = c.flags;
        // Flags 130 and 300 are common to all these cases; 300 is the one that paying for the
        // sword sets. They are there before the talk starts, so the expected changes leave them
        // out.
        flags.push_back(130);
        flags.push_back(300);
        startWith(Rupert, 0, flags, {4});
        // Set after startWith, whose reset comes first, and before the run, in which the hour is
        // read.
        rig.clockUnits = c.clock;
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(countOf(rig, 0, RupertConversationProcess::Sword), c.sword ? 1 : 0);
        EXPECT_EQ(rig.quantity(0, Gold), c.gold);
        EXPECT_EQ(rig.changedFlags(), c.changed);
        EXPECT_EQ(rig.offeredStates(), c.offers);
        EXPECT_EQ(rig.logged("talk: item 908 2000 tag 0 NPC 0"), c.gold ? 1 : 0);
    }

    // The refund joins the avatar's gold up to 9999.
    startWith(Rupert, 0, {130, 300, 117, 453}, {});
    // 9000 + 2000 would make 11000, so the limit of 9999 cuts the refund short by 1001.
    rig.give(0, Gold, 9000);
    rig.clockUnits = 8 * UnitsPerHour;
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.quantity(0, Gold), 9999);
}

TEST_F(RavuvorShopsTest, RaphaelTrainsOnlyAtStaffOneWithDexterityTwo)
{
    struct Case {
        const char* what;
        int staff;
        int dexterity;
        int gold;
        int staffAfter;
        int goldAfter;
        bool trigger;
    };
    // Each refusal falls short in one thing only: staff 0 with dexterity and gold to spare,
    // dexterity 1 with the rest in order, then gold one below the price. None of them may take
    // gold or fire the trigger.
    const Case cases[] = {
        {"staff 0: more experience first", 0, 3, 2500, 0, 2500, false},
        {"dexterity 1: more experience first", 1, 1, 2500, 1, 2500, false},
        {"trained for 2500", 1, 2, 2500, 2, 0, true},
        {"2499: not enough money", 1, 2, 2499, 1, 2499, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startWith(Raphael, 11, {}, {8, 9});
        // The skill and dexterity go straight into the avatar's record after the reset inside
        // startWith and before the talk runs.
        npcTable[0].skills[Staff] = c.staff;
        npcTable[0].dexterity = c.dexterity;
        rig.give(0, Gold, c.gold);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(npcTable[0].skills[Staff], c.staffAfter);
        EXPECT_EQ(rig.quantity(0, Gold), c.goldAfter);
        EXPECT_EQ(rig.triggers, (c.trigger ? std::vector<std::pair<int, int>>{{Raphael, 1}}
                                           : std::vector<std::pair<int, int>>{}));
    }

    startWith(Raphael, 0, {}, {});
    // Staff 2 is the level his training leads to, so this is also what the avatar hears on coming
    // back after a lesson.
    npcTable[0].skills[Staff] = 2;
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.spoken(), std::vector<std::string>{"I have taught thee all I know."});
    startWith(Raphael, 0, {443}, {9});
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{10, 14, 11, 9}})) << "his name last added";
}

TEST_F(RavuvorShopsTest, SynnoveaRentsTheRoomForOneHundredAndFifty)
{
    for (const int gold : {150, 149}) {
        SCOPED_TRACE(gold);
        // Picks 14, the room, then 16 to pay. With 149 gold the second menu has no 16 but is the
        // list of topics again, now without 9.
        startWith(Synnovea, 0, {117}, {14, 16, 11});
        rig.give(0, Gold, gold);
        ASSERT_TRUE(rig.runUntilEnded());
        const bool enough = gold >= SynnoveaConversationProcess::RoomPrice;
        EXPECT_EQ(rig.quantity(0, Gold), enough ? 0 : gold);
        const auto keys = itemsOf(rig.body(0), SynnoveaConversationProcess::RoomKey);
        // The whole list is compared, so there must be exactly one key and it must carry tag 253;
        // a key with another tag, or a second one, fails.
        EXPECT_EQ(keys, (enough ? std::vector<std::pair<int, int>>{{1, 253}} : std::vector<std::pair<int, int>>{}));
        EXPECT_EQ(rig.logged("talk: item 908 -150 tag 0 NPC 0"), enough ? 1 : 0);
        EXPECT_EQ(rig.logged("talk: item 5598 1 tag 253 NPC 0"), enough ? 1 : 0);
        ASSERT_GE(rig.offers.size(), 2u);
        EXPECT_EQ(rig.offers[0].states, (std::vector<int>{5, 14, 9, 11}));
        EXPECT_EQ(rig.offers[1].states, (enough ? std::vector<int>{16, 15} : std::vector<int>{5, 14, 11}));
    }

    const DialogueCase cases[] = {
        {"closed", {}, 0, {13, 11}, {{13, 12, 4, 11}, {12, 4, 11}}, 2, {}, 0},
        {"the triple price", {121}, 0, {}, {}, 3, {}, 0},
        {"second thoughts", {120, 121}, 0, {}, {}, 3, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Synnovea, c);
}

TEST_F(RavuvorShopsTest, EmileByTheQuest)
{
    // Flag 131 turns the welcome into mumbling from the second talk on. Flag 120 is looked at
    // before 121: the cup alone gives two lines, both together six.
    const DialogueCase cases[] = {
        {"first: welcome", {}, 0, {}, {}, 1, {{131, 1}}, 0},
        {"later: mumbles", {131}, 0, {}, {}, 1, {}, 0},
        {"the cup", {121}, 0, {}, {}, 2, {}, 0},
        {"the gold on his mind", {120, 121}, 0, {}, {}, 6, {}, 0},
        {"confessed", {117, 120}, 0, {}, {}, 5, {}, 0},
        {"the drinks paid with Sergio's gold, unstaged", {}, 100, {}, {}, 6, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Emile, c);
}

class RavuvorTownTest : public ::testing::Test {
protected:
    // No items are asked of this rig, so trade is checked through the pages the talk opens and the
    // goods the rig says the avatar could sell, not through an inventory.
    TalkRig rig{{{Sergio, "Sergio"}, {Lorence, "Lorence"}, {Townsman, "Townsman"}, {Townswoman, "Townswoman"}}};
    RigAreas areas;
};

TEST_F(RavuvorTownTest, SergioServesInHisShopAndConfessesOnceHonorIsBack)
{
    areas.cover({35});
    // At the range either 120 or 117 brings the confession, in five lines or six, with trigger 1
    // and flag 446. When 446 is set already he confesses again and the trigger fires again, but no
    // change is reported.
    const DialogueCase inShop[] = {
        {"the menu", {}, 0, {9}, {{4, 5, 9}}, 1, {}, 0},
        {"goods: his buying page, then the menu", {}, 4, {10}, {{4, 5, 10}}, 2, {}, 0},
        {"the range: the girl", {}, 5, {11, 10}, {{11, 10}, {4, 10}}, 3, {}, 0},
        {"the range with the town convinced: the confession", {120}, 5, {}, {}, 5, {{446, 1}}, 0, true,
         {{Sergio, 1}}},
        {"the range with honor restored, confessed before: again", {117, 446}, 5, {}, {}, 6, {}, 0, true,
         {{Sergio, 1}}},
        {"the range with honor restored", {117}, 5, {}, {}, 6, {{446, 1}}, 0, true, {{Sergio, 1}}},
    };
    for (const DialogueCase& c : inShop)
        runDialogueCase(rig, Sergio, c);
    // With something to sell, choice 6 joins the menu between 4 and 5. The goods are cleared
    // afterwards so that the next run sees the plain menu.
    rig.merchantGoods = {204};
    runDialogueCase(rig, Sergio, {"the menu with goods to sell", {}, 0, {9}, {{4, 6, 5, 9}}, 1, {}, 0});
    rig.merchantGoods.clear();
    rig.pickStates = {10};
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Sergio), Sergio, 4, {}, {10}));
    EXPECT_EQ(rig.buyPages, std::vector<int>{203});

    areas.cover({});
    // With the area uncovered the place outranks the quest: at entry 5 with 117 he gives one line,
    // no trigger and no 446, where inside the shop the same flag gives six lines and both.
    const DialogueCase elsewhere[] = {
        {"goods out of hours", {117}, 4, {}, {}, 1, {}, 0},
        {"the range out of hours", {117}, 5, {}, {}, 1, {}, 0},
    };
    for (const DialogueCase& c : elsewhere)
        runDialogueCase(rig, Sergio, c);

    // An entry with no case ends the talk and says so once.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Sergio), Sergio, 3, {}));
    EXPECT_TRUE(rig.lines.empty());
    EXPECT_EQ(rig.logged("talk: SergioConversationProcess has no case for its state"), 1);
}

TEST_F(RavuvorTownTest, LorenceRefusesToSellUntilTheTownIsConvinced)
{
    // Flag 435 remembers that he has refused, so the second time he snaps and changes nothing.
    // Flag 120 outranks it and opens the list. The talk about the lurker sets 435 as well, so
    // asking for wares after it meets the snapping answer.
    const DialogueCase cases[] = {
        {"wares: he quit", {}, 9, {6}, {{19, 18, 6}}, 2, {{435, 1}}, 0},
        {"wares again: he snaps", {435}, 9, {6}, {{19, 18, 6}}, 2, {}, 0},
        {"the town convinced: his list", {435, 120}, 9, {6}, {{9, 6}}, 3, {}, 0},
        {"the lurker, and his name", {}, 0, {8, 13, 6}, {{8, 7, 6}, {7, 13, 6}, {19, 18, 9, 6}}, 4,
         {{691, 1}, {133, 1}, {435, 1}}, 1},
        {"the shrine restored", {117}, 0, {17, 6}, {{17, 9, 6}, {9, 6}}, 5, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Lorence, c);
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Lorence), Lorence, 9, {435, 120}, {6}));
    EXPECT_EQ(rig.buyPages, std::vector<int>{206});
}

TEST_F(RavuvorTownTest, TownsfolkRemarkByTheShrineTheRainAndTheEvening)
{
    // Every remark heard over many seeded talks.
    const auto heard = [this](int npc, bool restored) {
        std::set<std::string> texts;
        // A fixed seed makes the 120 talks the same in each run. The number is large enough for
        // the exact set sizes below: a remark with a chance of one in four would be missed with
        // odds of about 1 in 10^15.
        seedRandom(5);
        for (int i = 0; i < 120; ++i) {
            // The clock is carried across the reset, so the hour chosen by the caller holds for
            // all the talks.
            const std::uint32_t clock = rig.clockUnits;
            rig.reset();
            rig.clockUnits = clock;
            if (restored)
                GlobalFlags::set(117, 1);
            rig.start(talkHandlerOf(npc), npc, 1);
            // EXPECT rather than ASSERT, because a fatal assertion returns without a value and
            // cannot stand in a lambda that returns the texts.
            EXPECT_TRUE(rig.runUntilEnded());
            EXPECT_EQ(rig.lines.size(), 1u);
            for (const TalkRig::Line& line : rig.lines)
                texts.insert(line.text);
        }
        return texts;
    };
    EXPECT_EQ(heard(Townsman, false).size(), 4u);
    EXPECT_EQ(heard(Townsman, true).count("Is Ravuvor not grand?"), 1u);
    RainyWorld rain;
    WeatherWorld* const dry = WeatherWorld::install(&rain);
    EXPECT_EQ(heard(Townsman, false), (std::set<std::string>{"The rain has soaked my new tunic.", "More rain..."}));
    EXPECT_EQ(heard(Townsman, true).size(), 2u);
    // The world in force before is put back, both for the dry talks that follow and because rain
    // is a local object that must not stay installed after the test ends.
    WeatherWorld::install(dry);

    struct Clock {
        std::uint32_t units;
        bool evening;
    };
    // Evening begins at 17:00 exactly: 16:59 is 9171000 units and still day, 9180000 is evening.
    // It lasts to the end of the day, and midnight, clock 0, counts as day again.
    for (const Clock c : {Clock{16 * UnitsPerHour + 59 * UnitsPerMinute, false}, Clock{17 * UnitsPerHour, true},
                          Clock{0, false}, Clock{23 * UnitsPerHour + 59 * UnitsPerMinute, true}}) {
        SCOPED_TRACE(c.units);
        rig.clockUnits = c.units;
        EXPECT_EQ(heard(Townswoman, true).count(c.evening ? "The stars are lovely tonight." : "Welcome to Ravuvor."),
                  1u);
        EXPECT_EQ(heard(Townswoman, false).size(), c.evening ? 2u : 3u);
    }

    // The evening's remark is randomBelow (3): the stars on 0, a good evening on 1 and 2.
    rig.clockUnits = 20 * UnitsPerHour;
    int stars = 0;
    for (std::uint32_t i = 1; i <= 300; ++i) {
        // Unsigned multiplication wraps, and since the factor is odd, different values of i always
        // give different seeds.
        const std::uint32_t seed = i * 0x9E3779B1u;   // spread over the generator's states
        seedRandom(seed);
        randomBelow(10);   // the talk's own draw as it is made: its random camera
        const int draw = randomBelow(3);
        // The same seed is set again so that the talk repeats the draws just made. The forecast
        // holds only while the talk makes a single draw before the remark; adding another to its
        // opening means adding it above too.
        seedRandom(seed);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Townswoman), Townswoman, 1, {117}));
        ASSERT_EQ(rig.lines.size(), 1u);
        const bool starry = rig.lines[0].text == "The stars are lovely tonight.";
        EXPECT_EQ(starry, draw == 0) << "seed " << seed;
        stars += starry;
    }
    // Over 300 talks the expected count is 100 with a standard deviation of about 8, so 30 either
    // way leaves ample room while still telling one in three from one in two.
    EXPECT_NEAR(stars, 100, 30) << "one in three";

    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Townsman), Townsman, 2, {}));
    EXPECT_TRUE(rig.lines.empty()) << "only the player's talk";
}

TEST_F(RavuvorTownTest, WalkerEndsEveryPathOfEveryEntry)
{
    // The shop area stays covered for the whole walk, so Sergio's entries 4 and 5 go into their
    // longer branches instead of stopping at the single line given out of hours.
    areas.cover({35});
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{117, 1}}, {{120, 1}}, {{121, 1}}, {{435, 1}}, {{117, 1}, {446, 1}}, {{120, 1}, {435, 1}}};
    walkEveryEntry(rig, Sergio, {0, 4, 5, 6, 100}, flagSets);
    walkEveryEntry(rig, Lorence, {0, 9, 11}, flagSets, 2000, 5);
    walkEveryEntry(rig, Townsman, {0, 2}, flagSets);
    walkEveryEntry(rig, Townswoman, {0, 2}, flagSets);
}

TEST_F(RavuvorShopsTest, WalkerEndsEveryPathOfEveryEntry)
{
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{117, 1}}, {{120, 1}}, {{121, 1}}, {{130, 1}, {300, 1}}, {{130, 1}, {300, 1}, {117, 1}, {453, 1}},
        {{0, 1}}, {{443, 1}}};
    // At clock 0 the sets with 130 and 300 would end at the unfinished sword. Eight in the morning
    // lets the walk go on to the cheat and to the handover with its refund.
    rig.clockUnits = 8 * UnitsPerHour;
    walkEveryEntry(rig, Rupert, {0, 9, 13, 26}, flagSets, 2000, 5);
    walkEveryEntry(rig, Raphael, {0, 2, 11, 18, 100}, flagSets, 2000, 5);
    walkEveryEntry(rig, Synnovea, {0, 100}, flagSets, 2000, 5);
    walkEveryEntry(rig, Emile, {0, 100}, flagSets);
}

} // namespace
