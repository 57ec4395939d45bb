// The road travellers, the fishermen Umberto and Marek, Pelly and Maria through the talk rig: the
// travellers' remarks by the clock and the rain, the fishermen before and after the shrine of
// honor, Marek's fights and the mana they cost, Pelly's attack without gold and Maria's journal
// entry and triggers.

#include "core/Random.h"
#include "effects/weather/WeatherWorld.h"
#include "npc/NPCRecord.h"
#include "talk/ScriptServices.h"
#include "talk/dialogues/MarekConversationProcess.h"
#include "talk/dialogues/MariaConversationProcess.h"
#include "talk/dialogues/PellyConversationProcess.h"
#include "talk/dialogues/UmbertoConversationProcess.h"
#include "talk/dialogues/WorldTravelerConversationProcess.h"
#include "tests/support/RainyWorld.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace roadsandfishermentest {

constexpr int Man = WorldTravelerGenericMaleConversationProcess::Npc;
constexpr int Woman = WorldTravelerGenericFemaleConversationProcess::Npc;
constexpr int Umberto = UmbertoConversationProcess::Npc;
constexpr int Marek = MarekConversationProcess::Npc;
constexpr int Pelly = PellyConversationProcess::Npc;
constexpr int Maria = MariaConversationProcess::Npc;
// The two units fit together as 60 * 9000 = 540000, so 05:30 comes to 5 * 540000 + 30 * 9000 =
// 2970000.
constexpr std::uint32_t UnitsPerHour = 540000;
constexpr std::uint32_t UnitsPerMinute = 9000;

// The storm map: every point has rain.
class RoadsAndFishermenTest : public ::testing::Test {
protected:
    TalkRig rig{{{Man, "Traveller"}, {Woman, "Traveller"}, {Umberto, "Umberto"}, {Marek, "Marek"},
                 {Pelly, "Pelly"}, {Maria, "Maria"}},
                TalkRig::WithItems};

    // Every remark heard over many seeded talks at the clock.
    std::set<std::string> heard(int npc, std::uint32_t clock)
    {
        std::set<std::string> texts;
        // The fixed seed makes each call repeat the same draws from run to run. It stands outside
        // the loop on purpose of variety: seeding before each talk would give the same remark 80
        // times.
        seedRandom(3);
        for (int i = 0; i < 80; ++i) {
            rig.reset();
            rig.clockUnits = clock;
            rig.start(talkHandlerOf(npc), npc, 0);
            // EXPECT is needed here, since the ASSERT macros return without a value and do not
            // compile in a function that returns a set.
            EXPECT_TRUE(rig.runUntilEnded());
            EXPECT_FALSE(rig.lines.empty());
            for (const TalkRig::Line& line : rig.lines)
                texts.insert(line.text);
        }
        return texts;
    }
};

TEST_F(RoadsAndFishermenTest, TravellersRemarkByTheClockAndTheRain)
{
    const std::set<std::string> manNight = {"Look at those moons.", "So many stars tonight."};
    const std::set<std::string> womanNight = {"Beware of travelling at night."};
    struct Clock {
        const char* what;
        std::uint32_t units;
        bool night;
    };
    // The four times close in on both changes: 17:00 is already night and 16:59 is not, 05:30 is
    // still night and 06:01 is not. What holds at exactly 06:00 is left open.
    const Clock clocks[] = {
        {"05:30", 5 * UnitsPerHour + 30 * UnitsPerMinute, true},
        {"17:00", 17 * UnitsPerHour, true},
        {"06:01", 6 * UnitsPerHour + UnitsPerMinute, false},
        {"16:59", 16 * UnitsPerHour + 59 * UnitsPerMinute, false},
    };
    for (const Clock& c : clocks) {
        SCOPED_TRACE(c.what);
        const std::set<std::string> man = heard(Man, c.units);
        const std::set<std::string> woman = heard(Woman, c.units);
        // The comparison works both ways. At night the set must hold exactly these remarks, so
        // each has to turn up within the 80 talks and no other may; by day it must differ from the
        // night set.
        EXPECT_EQ(man == manNight, c.night);
        EXPECT_EQ(woman == womanNight, c.night);
        if (!c.night) {
            // The remarks are drawn at random, so the bound asks for nine or more of the thirteen
            // and not for all of them.
            EXPECT_GT(man.size(), 8u) << "the day's thirteen remarks";
            EXPECT_EQ(man.count("Good day."), 1u);
            EXPECT_EQ(woman.count("A fine day."), 1u);
        }
    }

    RainyWorld rain;
    // The install call hands back the weather that was in place before. It must be put back before
    // the test ends, because rain is a local object and the installed pointer would outlive it. No
    // fatal check stands in between that could skip this.
    WeatherWorld* const dry = WeatherWorld::install(&rain);
    const std::set<std::string> man = heard(Man, 12 * UnitsPerHour);
    // Two o'clock lies in the night, yet she must talk of the rain, so rain goes before the time
    // of day.
    const std::set<std::string> woman = heard(Woman, 2 * UnitsPerHour);
    WeatherWorld::install(dry);
    EXPECT_EQ(man, (std::set<std::string>{"Rain makes travel hard.", "This weather is a pain.",
                                          "When will the rain stop?", "I left my rain cloak at home."}));
    EXPECT_EQ(woman.size(), 3u);
    EXPECT_EQ(woman.count("A passer-by almost splashed me."), 1u);

    for (int npc : {Man, Woman}) {
        // At these entries the talk must still run to its end, but without a word.
        for (int entry : {2, 100}) {
            ASSERT_TRUE(rig.talkFrom(talkHandlerOf(npc), npc, entry, {}));
            EXPECT_TRUE(rig.lines.empty()) << npc << " entry " << entry;
        }
    }
}

TEST_F(RoadsAndFishermenTest, Umberto)
{
    // The approach at entry 2 puts a greeting before the talk of entry 0: with honor restored,
    // flag 117, the story has 6 lines and the approach 7. The two rows with 117 offer no list, so
    // they need no picks.
    const DialogueCase cases[] = {
        {"the quarrel and how he gets back at Marek", {}, 0, {10, 9, 12, 14, 5},
         {{10, 8, 6}, {9, 11, 6}, {12, 15}, {14, 13, 6}, {7, 5, 6}}, 11, {}, 0},
        {"the approach greets and runs on into the talk", {}, 2, {6}, {{10, 8, 6}}, 3, {}, 0},
        {"honor restored", {117}, 0, {}, {}, 6, {}, 0},
        {"honor restored, approached: greeting and the same story", {117}, 2, {}, {}, 7, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Umberto, c);

    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Umberto), Umberto, 2, {}, {6}));
    ASSERT_EQ(rig.lines.size(), 3u);
    EXPECT_EQ(rig.lines[0].displayMode, 1) << "the greeting is unstaged";
    EXPECT_EQ(rig.lines[1].text, "May I help thee?");
}

TEST_F(RoadsAndFishermenTest, Marek)
{
    // Flag 743 records a fight and makes both entry 0 and entry 2 start the next one without a
    // list, but 117 overrides it, as the row with both flags shows. Flag 767 records backing out.
    // The repeated 21 stands for two offers that lead to the same state: duplicates and order both
    // count in the lists.
    const DialogueCase cases[] = {
        {"busy; backing out of the fight", {}, 0, {8, 13, 6}, {{12, 8, 6}, {13, 9}, {12, 8, 6}}, 6, {{767, 1}}, 0},
        {"the fight", {}, 0, {8, 9}, {{12, 8, 6}, {13, 9}}, 5, {{743, 1}}, 0, true, {}, {{Marek, 0}}},
        {"fought before: every talk fights", {743}, 0, {}, {}, 1, {}, 0, true, {}, {{Marek, 0}}},
        {"fought before: the approach fights", {743}, 2, {}, {}, 1, {}, 0, true, {}, {{Marek, 0}}},
        {"the approach", {}, 2, {}, {}, 1, {}, 0, false},
        {"the Avatar, the racket and honor dead", {}, 0, {12, 5, 14, 10, 7},
         {{12, 8, 6}, {15, 5}, {14, 11, 7}, {22, 10, 7}, {16, 11, 7}}, 13, {{384, 1}, {385, 1}}, 0},
        {"honor restored after his boast", {117, 385}, 0, {19}, {{20, 19, 18}}, 5, {}, 0},
        {"honor restored", {117}, 0, {18}, {{21, 21, 18}}, 2, {}, 0},
        {"honor restored, fought before: no fight", {117, 743}, 0, {18}, {{21, 21, 18}}, 2, {}, 0},
        {"honor restored: a greeting as he comes near", {117}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Marek, c);

    // Each fight lowers the maximum mana by 1; backing out raises it once in a game.
    const auto talk = [this](const std::vector<int>& picks, bool keepFlags) {
        const std::uint16_t maxMana = npcTable[0].maxMana;
        const bool backedOut = GlobalFlags::get(767) != 0;
        const bool fought = GlobalFlags::get(743) != 0;
        rig.reset();
        npcTable[0].maxMana = maxMana;
        npcTable[0].mana = maxMana;
        if (keepFlags) {
            GlobalFlags::set(767, backedOut);
            GlobalFlags::set(743, fought);
        }
        rig.pickStates.assign(picks.begin(), picks.end());
        rig.start(talkHandlerOf(Marek), Marek, 0);
        EXPECT_TRUE(rig.runUntilEnded());
        return int(npcTable[0].maxMana);
    };
    rig.reset();
    // This must follow the reset and come before the first call, which reads the value and carries
    // it on. The chain runs 10, then 11 for backing out, 11 again because 767 is kept, 10 after
    // the fight and 9 after the next.
    npcTable[0].maxMana = 10;
    EXPECT_EQ(talk({8, 13, 6}, false), 11);
    EXPECT_EQ(talk({8, 13, 6}, true), 11) << "once only";
    EXPECT_EQ(talk({8, 9}, true), 10);
    // No picks are needed: 743 is kept from the fight before, so the talk goes straight into the
    // next one.
    EXPECT_EQ(talk({}, true), 9) << "the next talk fights again";
}

TEST_F(RoadsAndFishermenTest, PellyTakesNoGoldAndAlwaysAttacks)
{
    // The three rows leave the last list, {8, 6, 5}, by 6, by 8 and by 5, and each exit ends in
    // the attack. Flag 426 marks that they have met: the first talk sets it, and later ones offer
    // 11 first.
    const DialogueCase cases[] = {
        {"twenty gold offered", {}, 0, {10, 6}, {{10, 9}, {8, 6, 5}}, 4, {{426, 1}}, 0, true, {}, {{Pelly, 0}}},
        {"a brat", {}, 0, {9, 7, 8}, {{10, 9}, {7, 4, 5}, {8, 6, 5}}, 7, {{426, 1}}, 0, true, {}, {{Pelly, 0}}},
        {"met before: the extra question", {426}, 2, {11, 10, 5}, {{11, 10, 9}, {10, 9}, {8, 6, 5}}, 5, {}, 0, true,
         {}, {{Pelly, 0}}},
    };
    for (const DialogueCase& c : cases) {
        // The purse is emptied and filled again for each case, so the check for 100 below measures
        // this case alone. The avatar has far more than the twenty on offer, which rules out a
        // lack of gold as the reason that none is taken.
        rig.emptyInventory(0);
        rig.give(0, ScriptServices::GoldType, 100);
        runDialogueCase(rig, Pelly, c);
        EXPECT_EQ(rig.quantity(0, ScriptServices::GoldType), 100) << c.name;
        EXPECT_EQ(rig.logged("talk: item"), 0) << c.name;
    }
}

TEST_F(RoadsAndFishermenTest, MariaWritesHerEntryOnceAndEndsInATrigger)
{
    // The last pick decides the trigger: 13 gives 1, 11 gives 3, and 10 gives none. Flag 533
    // guards the journal entry, so the row that starts with it expects no changed flag and a count
    // of 0. Leaving early by 7 comes before the entry is written.
    const DialogueCase cases[] = {
        {"refused after every plea: trigger 1", {}, 0, {4, 5, 8, 12, 14, 13},
         {{6, 5, 4}, {6, 5}, {6, 8}, {12, 11, 10}, {14, 11, 13}, {11, 13}}, 12, {{533, 1}}, 1, true, {{Maria, 1}}},
        {"agreed: trigger 3", {}, 0, {6, 9, 11}, {{6, 5, 4}, {9, 8, 7}, {12, 11, 10}}, 7, {{533, 1}}, 1, true,
         {{Maria, 3}}},
        {"asked whether she is sure: no trigger", {}, 0, {6, 9, 10}, {{6, 5, 4}, {9, 8, 7}, {12, 11, 10}}, 7,
         {{533, 1}}, 1},
        {"leaving: no entry", {}, 0, {6, 7}, {{6, 5, 4}, {9, 8, 7}}, 2, {}, 0},
        {"the entry written before: none again", {533}, 0, {6, 8, 12, 14, 11},
         {{6, 5, 4}, {9, 8, 7}, {12, 11, 10}, {14, 11, 13}, {11, 13}}, 9, {}, 0, true, {{Maria, 3}}},
        {"the approach: who is there", {}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Maria, c);
}

TEST_F(RoadsAndFishermenTest, WalkerEndsEveryPathOfEveryEntry)
{
    // The sets combine flags that belong to different speakers: 117, 743, 384 and 385 steer the
    // fishermen, 426 Pelly and 533 Maria. Each speaker is walked with all of them, so flags of the
    // others must not keep a talk from ending.
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{117, 1}}, {{743, 1}}, {{384, 1}, {385, 1}}, {{117, 1}, {385, 1}}, {{426, 1}}, {{533, 1}}};
    for (int npc : {Man, Woman})
        walkEveryEntry(rig, npc, {0, 2}, flagSets);
    walkEveryEntry(rig, Umberto, {0, 2}, flagSets, 2000, 5);
    walkEveryEntry(rig, Marek, {0, 2}, flagSets, 2000, 5);
    walkEveryEntry(rig, Pelly, {0, 2}, flagSets, 2000, 5);
    walkEveryEntry(rig, Maria, {0, 2}, flagSets, 2000, 6);
}

} // namespace roadsandfishermentest
