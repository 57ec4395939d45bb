/*
 * Drives Zuriv's conversation through a TalkRig and checks the states it steps through, the lines
 * and choices it gives, and the flags, journal entries, triggers and HUD calls it leaves behind.
 * The usual round is to place her with standIn(), run one talk to its end with talk(), and then
 * read the results back from the rig. Each talk() begins with a reset, so flags never carry over
 * from one talk to the next, while the areas and avatarAboard hold until a test changes them. The
 * path is recovered from the log, which ties these tests to the wording of the step message.
 */
#include "talk/GlobalFlags.h"
#include "talk/TalkTables.h"
#include "talk/dialogues/CorvinaConversationProcess.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace corvinaconversationtest {

constexpr int Zuriv = CorvinaConversationProcess::Npc;
// The trailing space matters: the state number starts right after this prefix, which is where
// states() begins to parse.
constexpr const char* StepLog = "talk: CorvinaConversationProcess state ";

// The miscellany table.
UsecodeHandler handlerOf(int npc)
{
    return talkTableHandler(9, npc);
}

class CorvinaConversationTest : public ::testing::Test {
protected:
    TalkRig rig{{{Zuriv, "Zuriv"}}};
    RigAreas areas;

    // Zuriv (at 1000, 1000) stands in each of the area entries and in no other.
    void standIn(const std::vector<int>& numbers) { areas.cover(numbers); }

    // Runs one whole talk from a clean rig. The flags go in after the reset, which would otherwise
    // wipe them, and before the start, so changedFlags() reports what the talk did and not what
    // the test set up. The ASSERT leaves just this helper when it fails; the calling test carries
    // on with its own checks.
    void talk(int entry, std::vector<int> flags, std::vector<int> picks = {})
    {
        rig.reset();
        for (int flag : flags)
            GlobalFlags::set(flag, 1);
        // Picks are state numbers and not positions in the menu, so a test keeps its meaning when
        // other choices appear or vanish around the one it takes.
        rig.pickStates.assign(picks.begin(), picks.end());
        rig.start(handlerOf(Zuriv), Zuriv, entry);
        ASSERT_TRUE(rig.runUntilEnded());
    }

    // The states the talk stepped through, in order.
    std::vector<int> states() const
    {
        std::vector<int> out;
        const std::string prefix = StepLog;
        for (const std::string& line : rig.log) {
            // rfind with position 0 can match at the start of the line alone, so it works as a
            // "starts with" test. A line ending in "state 88" adds 88; the message about a missing
            // case has other words after the class name and is passed over.
            if (line.rfind(prefix, 0) == 0)
                out.push_back(std::atoi(line.c_str() + prefix.size()));
        }
        return out;
    }

    // The state the opening choice went on with; 0 when it ended there.
    int afterOpening() const
    {
        // The first logged state is the entry itself, so {1, 88} gives 88 and a talk that logged
        // just {1} gives 0.
        const std::vector<int> s = states();
        return s.size() > 1 ? s[1] : 0;
    }
};

TEST_F(CorvinaConversationTest, MiscellanyRowBuildsZurivsClass)
{
    EXPECT_NE(handlerOf(Zuriv), nullptr);
    // A row holding the general talkHandler would also be non-null, so the first check alone would
    // not show that Zuriv has a class of her own.
    EXPECT_NE(handlerOf(Zuriv), talkHandler);
}

TEST_F(CorvinaConversationTest, OpeningChoiceFollowsHerPlaceAndTheFlags)
{
    // Each row is one place with one set of flags. Neighbouring rows often differ by a single
    // flag, which pins down the order of the tests: in area 28, adding 227 to {146, 106} moves the
    // talk from 26 back to 27, and adding 102 moves it on to 25.
    const struct {
        std::vector<int> areas;
        std::vector<int> flags;
        int next;   // 0: the opening ends the talk
        int lines;  // lines spoken by the opening itself (checked where it ends or opens the menu)
    } cases[] = {
        {{27}, {255}, 88, 10},
        {{27}, {222}, 88, 1},
        {{27}, {117, 123}, 136, 0},
        {{27}, {117, 123, 314}, 135, 0},
        {{27}, {12}, 88, 0},
        {{27}, {}, 20, 4},
        {{27}, {89}, 5, 4},
        {{27}, {315, 49}, 51, 0},
        {{27}, {315, 49, 289}, 52, 0},
        {{27}, {315, 49, 289, 236}, 50, 0},
        {{23}, {}, 29, 0},
        {{23}, {197}, 0, 1},
        {{23}, {197, 13}, 28, 0},
        {{23}, {49}, 88, 0},
        {{23}, {280}, 31, 0},
        {{23}, {280, 338}, 30, 0},
        {{23}, {280, 339, 308}, 88, 0},
        {{30}, {}, 79, 0},
        {{30}, {522}, 134, 0},
        {{30}, {522, 344}, 78, 0},
        {{37}, {}, 0, 4},
        {{37}, {15}, 113, 0},
        {{38}, {}, 124, 0},
        {{38}, {236}, 52, 0},
        {{38}, {236, 289}, 53, 0},
        {{38}, {280}, 88, 0},
        {{29}, {}, 115, 0},
        {{29}, {320}, 114, 0},
        {{29}, {255}, 137, 0},
        {{29}, {319, 338}, 88, 0},
        {{29}, {319}, 54, 0},
        {{24}, {}, 33, 0},
        {{24}, {312}, 32, 0},
        {{28}, {}, 27, 0},
        {{28}, {146}, 0, 1},
        {{28}, {146, 106}, 26, 0},
        {{28}, {146, 106, 227}, 27, 0},
        {{28}, {146, 106, 227, 102}, 25, 0},
        {{28}, {146, 106, 227, 102, 123}, 24, 0},
        {{28}, {146, 106, 227, 102, 123, 117}, 23, 0},
        {{31}, {117}, 88, 1},
        {{31}, {117, 123}, 23, 0},
        {{32}, {310, 275}, 88, 1},
        {{32}, {}, 88, 8},
        {{33}, {269}, 88, 3},
        {{33}, {269, 222}, 0, 1},
        {{33}, {269, 222, 221}, 98, 0},
        {{52}, {}, 0, 1},
        {{}, {}, 88, 0},
        {{27, 23}, {}, 20, 4},   // Verevir is tested first
    };
    for (const auto& c : cases) {
        standIn(c.areas);
        talk(1, c.flags);
        // Names the first area and the number of flags, not the flags themselves. The row {27, 23}
        // therefore reads "area 27, 0 flags", just like the plain {27} row without flags.
        const std::string where = "area " + (c.areas.empty() ? std::string("none") : std::to_string(c.areas[0])) +
                                  ", " + std::to_string(c.flags.size()) + " flags";
        EXPECT_EQ(afterOpening(), c.next) << where;
        // The lines are the opening's own where it ends or opens the menu.
        if (c.next == 0 || c.next == CorvinaConversationProcess::MenuState) {
            // The menu speaks one line of its own, which has to be added to the opening's. Area 27
            // with flag 255 expects 10 + 1 = 11 lines, while area 28 with flag 146 ends in the
            // opening and expects exactly 1. For other next states the count is skipped, because
            // their lines would be mixed in.
            const std::size_t menuLine = c.next == 0 ? 0 : 1;
            EXPECT_EQ(rig.lines.size(), static_cast<std::size_t>(c.lines) + menuLine) << where;
        }
    }
}

TEST_F(CorvinaConversationTest, OpeningSetsItsFlagsAndJournalsOnce)
{
    standIn({27});
    talk(1, {255});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{306, 1}})) << "the guard opens Gorvath";
    EXPECT_EQ(rig.journal.size(), 1u);
    // Flag 306 from the talk before is absent here because talk() resets first; each expectation
    // covers one talk by itself.
    talk(1, {117, 123});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{309, 1}}));
    talk(1, {315, 49});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{16, 1}, {636, 1}})) << "and state 51's journal";

    standIn({23});
    talk(1, {197});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{317, 1}}));
    standIn({29});
    talk(1, {});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{320, 1}}));
    talk(1, {319});
    // Looks at one flag instead of the whole map, since the scene that follows the opening may
    // change others. If 280 were not set, the lookup would yield 0 and the check would fail.
    EXPECT_EQ(rig.changedFlags()[280], 1) << "then the scene after the Usurper runs";
    standIn({37});
    talk(1, {});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{15, 1}}));
    EXPECT_EQ(rig.journal.size(), 1u);
}

TEST_F(CorvinaConversationTest, VorlasseOffersTheQuestionsOfTheArtifactsNotFound)
{
    // Either 327 or one of the flags in the second talk is enough to open the questions. 324 takes
    // out 47 and 322 takes out 45, which leaves 46 and 44; 48 stays in both lists as the way out.
    standIn({32});
    talk(1, {327}, {48});
    ASSERT_EQ(rig.offers.size(), 1u);
    EXPECT_EQ(rig.offers[0].states, (std::vector<int>{47, 46, 45, 44, 48}));
    talk(1, {278, 322, 324}, {48});
    ASSERT_EQ(rig.offers.size(), 1u);
    EXPECT_EQ(rig.offers[0].states, (std::vector<int>{46, 44, 48}));
}

TEST_F(CorvinaConversationTest, MenuNeverOffersThePortSheIsIn)
{
    // The flags that open ports in the menu. Verevir needs none of them: it is offered below with
    // no flags set.
    const std::vector<int> everyPort = {303, 304, 305, 306, 308, 309, 310, 321};
    standIn({});
    talk(88, {});
    ASSERT_EQ(rig.offers.size(), 1u);
    EXPECT_EQ(rig.offers[0].texts, (std::vector<std::string>{"Never mind.", "Verevir"}));

    standIn({23});
    talk(88, everyPort);
    ASSERT_EQ(rig.offers.size(), 1u);
    // All ports are open, yet 90 is missing because its port is area 23, where she stands. The
    // other eight ports and the refusal 49 make nine entries, so index 8 is the last one.
    EXPECT_EQ(rig.offers[0].states, (std::vector<int>{49, 112, 96, 95, 94, 93, 92, 91, 89}));
    EXPECT_EQ(rig.offers[0].texts[0], "Never mind.");
    EXPECT_EQ(rig.offers[0].texts[8], "Verevir");

    standIn({27});
    talk(88, {308});
    EXPECT_EQ(rig.offers[0].texts, (std::vector<std::string>{"Never mind.", "Ravuvor"}));
}

TEST_F(CorvinaConversationTest, VoyageAboardSetsTheDestinationHandsTheBarBackAndFiresTrigger1)
{
    // Pairs each menu state with the value it writes to the destination flag. The values do not
    // follow the state numbers throughout: 89 to 96 give 0 to 7, but 8 belongs to 112.
    const struct {
        int state;
        int value;
    } voyages[] = {{89, 0}, {90, 1}, {91, 2}, {92, 3}, {93, 4}, {94, 5}, {95, 6}, {96, 7}, {112, 8}};
    standIn({});
    for (const auto& v : voyages) {
        // Being aboard decides whether a chosen port leads to a voyage; the talk after the loop
        // takes the same menu with this turned off.
        rig.avatarAboard = true;
        talk(88, {303, 304, 305, 306, 308, 309, 310, 321}, {v.state});
        EXPECT_EQ(GlobalFlags::get(CorvinaConversationProcess::DestinationFlag), v.value) << v.state;
        EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Zuriv, 1}})) << v.state;
        EXPECT_EQ(rig.hudModes, (std::vector<int>{2, 7})) << "hidden by staging, given back once";
        EXPECT_EQ(rig.hudSlots, (std::vector<int>{0, 1}));
        // Verevir's value is 0, which is what the flag already holds after the reset, so no change
        // is logged for it. For the others the log must show exactly one write.
        if (v.value != 0) {
            EXPECT_EQ(rig.logged("flag: 292 0 -> " + std::to_string(v.value)), 1) << v.state;
        }
    }

    rig.avatarAboard = false;
    // Aboard, 95 would set the destination to 6 and fire the trigger, as the table above shows.
    // Here both must stay untouched.
    talk(88, {308}, {95});
    EXPECT_EQ(GlobalFlags::get(CorvinaConversationProcess::DestinationFlag), 0) << "on the quay nothing sails";
    EXPECT_TRUE(rig.triggers.empty());
    EXPECT_EQ(rig.hudModes, (std::vector<int>{2, 7})) << "the end of the talk restores the bar";
}

TEST_F(CorvinaConversationTest, VoyageGivesBackOnlyWhatStagingSaved)
{
    // The bar can be present or absent at two separate moments, during staging and at the voyage,
    // and the expected HUD calls depend on both. Mode 2 hides the bar and 7 gives it back.
    const struct {
        bool barWhileStaging;
        bool barAtVoyage;
        std::vector<int> modes;
        const char* why;
    } cases[] = {
        {false, true, {}, "staging saved nothing: nothing is given back when a bar appears later"},
        {true, false, {2}, "no bar at the voyage: left to the end of the talk, which finds none"},
        {true, true, {2, 7}, "saved and given back once"},
    };
    standIn({});
    rig.avatarAboard = true;
    for (const auto& c : cases) {
        rig.hudPresent = c.barWhileStaging;
        rig.reset();
        rig.pickStates = {89};
        rig.start(handlerOf(Zuriv), Zuriv, 88);
        // Steps the talk by hand until the menu is offered, because talk() would run straight to
        // the end and leave no point at which to change hudPresent. The rig.talk() test stops the
        // loop if the talk ends without an offer.
        while (rig.offers.empty() && rig.talk())
            rig.pass();
        rig.hudPresent = c.barAtVoyage;
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(rig.hudModes, c.modes) << c.why;
        // The voyage must go ahead in all three rows; whether there is a bar affects nothing but
        // the HUD calls.
        EXPECT_EQ(rig.triggers.size(), 1u) << c.why;
    }
    rig.hudPresent = true;
}

TEST_F(CorvinaConversationTest, EntryStatesOfTheFrameworkItself)
{
    standIn({28});
    // Flag 764 is both the result and the guard: the first talk sets it, and with it already set
    // the next one stays silent. The third talk shows that the place matters as well, since the
    // same flags do nothing outside area 28.
    talk(2, {146, 106});
    EXPECT_EQ(rig.lines.size(), 1u);
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{764, 1}}));
    talk(2, {146, 106, 764});
    EXPECT_TRUE(rig.lines.empty()) << "the call for help comes once";
    standIn({});
    talk(2, {146, 106});
    EXPECT_TRUE(rig.lines.empty());

    talk(102, {});
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Zuriv, 1}}));
    EXPECT_TRUE(rig.lines.empty());

    for (int entry : {3, 48, 49, 105, 149}) {
        talk(entry, {});
        EXPECT_TRUE(rig.lines.empty()) << entry;
        // Comparing the whole list shows that the talk ended in the entry state and did not slip
        // into another one.
        EXPECT_EQ(states(), (std::vector<int>{entry})) << entry;
    }
}

TEST_F(CorvinaConversationTest, FirstMeetingRunsOnceAndAsksForTheProof)
{
    standIn({});
    // State 10 appears in the path without being picked, because 6 leads straight into it. Picks
    // are needed just where a choice is offered.
    talk(100, {}, {6, 12, 16});
    EXPECT_EQ(states(), (std::vector<int>{100, 6, 10, 12, 16}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{750, 1}, {91, 1}, {90, 1}, {89, 1}}));
    EXPECT_EQ(rig.journal.size(), 2u);
    EXPECT_EQ(rig.offers[0].states, (std::vector<int>{6, 9, 8}));
    EXPECT_EQ(rig.offers[1].states, (std::vector<int>{13, 12, 11}));

    talk(100, {750});
    EXPECT_TRUE(rig.lines.empty()) << "the first meeting happens once";

    // The other answers set 291 in place of 89. That matters later: with 89 the opening in area 27
    // goes to 5, and without it to 20.
    talk(100, {}, {8, 11});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{750, 1}, {91, 1}, {90, 1}, {291, 1}}));
}

TEST_F(CorvinaConversationTest, ScenesSailOnTheirOwnVoyages)
{
    const struct {
        int entry;
        std::vector<int> picks;
        int value;
        std::map<int, int> flags;   // besides 292
    } cases[] = {
        {4, {}, 1, {{303, 1}}},          // the rune accepted
        {50, {}, 4, {{12, 1}}},          // drawn to Gorvath, journalled once
        {59, {}, 1, {{199, 1}}},         // back for the charts
        {54, {56, 59}, 1, {{199, 1}}},
        {54, {57, 60, 62, 59}, 1, {{199, 1}, {345, 1}}},
    };
    standIn({});
    rig.avatarAboard = true;
    for (const auto& c : cases) {
        talk(c.entry, {}, c.picks);
        std::map<int, int> expected = c.flags;
        // changedFlags() lists differences, so a voyage with value 0 would not show up in it and
        // must not be expected.
        if (c.value != 0)
            expected[CorvinaConversationProcess::DestinationFlag] = c.value;
        EXPECT_EQ(rig.changedFlags(), expected) << c.entry;
        EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Zuriv, 1}})) << c.entry;
    }

    // Nothing is in the avatar's inventory here, so the scene speaks its five lines and stops
    // short of sailing.
    talk(53, {});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{648, 1}})) << "no blue lens, no voyage";
    EXPECT_TRUE(rig.triggers.empty());
    EXPECT_EQ(rig.lines.size(), 5u);
}

TEST_F(CorvinaConversationTest, ForgivenessAtVezereveWithAndWithoutTrust)
{
    standIn({30});
    // 73 and 88 are reached without a pick. The path through 73 is the one that runs trigger
    // effect 13, and it must do so once.
    talk(1, {}, {63, 71, 77, 80, 49});
    EXPECT_EQ(states(), (std::vector<int>{1, 79, 63, 71, 73, 77, 80, 88, 49}));
    EXPECT_EQ(rig.changedFlags(),
              (std::map<int, int>{{304, 1}, {305, 1}, {315, 1}, {522, 1}, {644, 1}, {647, 1}}));
    EXPECT_EQ(rig.triggerEffects, (std::vector<int>{13}));

    // Ending on 81 where the talk above took 80 sets 646 instead of 647 and also raises 344. With
    // 522 and 344 both set, the next opening goes to 78, where 80 is offered again.
    talk(1, {}, {63, 66, 81});
    EXPECT_EQ(rig.changedFlags(),
              (std::map<int, int>{{304, 1}, {305, 1}, {315, 1}, {344, 1}, {522, 1}, {644, 1}, {646, 1}}));

    talk(1, {522, 344}, {80, 49});
    EXPECT_EQ(states(), (std::vector<int>{1, 78, 80, 88, 49}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{344, 0}, {647, 1}})) << "trust clears 344";
    talk(1, {522}, {119});
    EXPECT_EQ(afterOpening(), 134);
}

TEST_F(CorvinaConversationTest, BelongingsComeBackBeforeTheirLines)
{
    standIn({});
    talk(73, {}, {81});
    ASSERT_EQ(rig.triggerEffects, (std::vector<int>{13}));
    // Each entry is the number of lines already shown when the effect ran, so 0 means it came
    // ahead of the first one.
    EXPECT_EQ(rig.triggerEffectAtLine, (std::vector<int>{0})) << "during the step, before its lines show";
    EXPECT_EQ(rig.lines.size(), 2u + 3u);
}

TEST_F(CorvinaConversationTest, RerovAndBlackgaolScenes)
{
    standIn({});
    rig.avatarAboard = true;
    const struct {
        std::vector<int> picks;
        int value;   // -1: no voyage
    } rerov[] = {{{125}, -1}, {{126, 130}, -1}, {{126, 127}, 0}, {{126, 128}, 1}, {{126, 129}, 2}};
    for (const auto& r : rerov) {
        talk(124, {}, r.picks);
        EXPECT_EQ(rig.triggers.size(), r.value < 0 ? 0u : 1u) << r.picks.back();
        if (r.value >= 0) {
            // For pick 127 the value 0 equals the state after a reset, so there it is the trigger
            // count that proves the voyage took place.
            EXPECT_EQ(GlobalFlags::get(CorvinaConversationProcess::DestinationFlag), r.value);
        }
    }
    for (int pick : {121, 122, 123}) {
        talk(113, {}, {pick});
        EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{653, 1}})) << pick;
        EXPECT_EQ(rig.lines.size(), 7u + 4u) << pick;
    }
    talk(52, {}, {111, 103, 99, 49});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{346, 1}}));
}

TEST_F(CorvinaConversationTest, WhirlpoolsNameWhatIsMissingAndTheChartOpensRavuvorAndDarevuz)
{
    standIn({23});
    talk(1, {197, 13, 200}, {117});
    EXPECT_EQ(states(), (std::vector<int>{1, 28, 117}));
    ASSERT_EQ(rig.lines.size(), 4u);
    EXPECT_EQ(rig.lines[1].text, "Thou still needest the mantra, the glyph and the sigil of humility.");
    talk(117, {373});
    EXPECT_EQ(rig.lines[0].text, "Thou still needest the glyph and the sigil of humility.");

    // 387 replaces 200 from the first talk, and the path now runs from 28 into 41 unasked before
    // the picks begin.
    talk(1, {197, 13, 387}, {40, 39});
    EXPECT_EQ(states(), (std::vector<int>{1, 28, 41, 40, 39})) << "the password once the avatar seeks it";
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{200, 1}, {643, 1}}));

    talk(1, {280, 338}, {49});
    EXPECT_EQ(states(), (std::vector<int>{1, 30, 88, 49}));
    // These two flags are among those that open ports in the menu, so the chart takes effect
    // through the ordinary port list.
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{308, 1}, {321, 1}}));
    EXPECT_EQ(rig.lines.size(), 3u + 3u + 1u);
}

TEST_F(CorvinaConversationTest, TheTalkAboutTheFutureIsHadOnce)
{
    standIn({});
    for (int answer : {85, 86, 87}) {
        talk(23, {}, {83, answer, 49});
        EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{637, 1}, {351, 1}})) << answer;
    }
    talk(84, {351}, {49});
    EXPECT_EQ(rig.lines[0].text, "Let us go.");
}

TEST_F(CorvinaConversationTest, RulerAbyssAndFarewell)
{
    standIn({27});
    rig.avatarAboard = true;
    talk(1, {117, 123, 314}, {138, 139, 141});
    // 141 leads into 96 on its own, the same state a menu choice would reach, which is why 292
    // ends at 7 as in the voyage table.
    EXPECT_EQ(states(), (std::vector<int>{1, 135, 138, 139, 141, 96}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{309, 1}, {475, 1}, {655, 1}, {292, 7}}));
    EXPECT_EQ(rig.offers[1].states, (std::vector<int>{140, 139, 88})) << "below decks once offered, not again";
    talk(138, {475}, {140});
    EXPECT_EQ(rig.lines.size(), 2u);

    standIn({});
    talk(98, {}, {104, 108, 49});
    // The count is compared with a second run instead of a fixed number, so the check is about the
    // four extra lines that 351 brings.
    const std::size_t withoutTheFuture = rig.lines.size();
    talk(98, {351}, {104, 108, 49});
    EXPECT_EQ(rig.lines.size(), withoutTheFuture + 4) << "her question about the two of them is answered";

    for (int last : {142, 143, 144}) {
        talk(137, {}, {last});
        EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{311, 1}})) << last;
        EXPECT_EQ(rig.lines.size(), 10u) << last;
    }
}

TEST_F(CorvinaConversationTest, StateWithoutCodeEndsAndIsLoggedOnce)
{
    standIn({});
    // State 3 has no code, and the talk must still end by itself. Both the step and the report may
    // appear once; a second copy would mean the state was run again.
    talk(3, {});
    EXPECT_TRUE(rig.lines.empty());
    EXPECT_EQ(rig.logged("talk: CorvinaConversationProcess state 3"), 1);
    EXPECT_EQ(rig.logged("talk: CorvinaConversationProcess has no case for its state"), 1);
}

TEST_F(CorvinaConversationTest, WalkerEndsEveryPath)
{
    // Several starts share an area and entry but differ in flags, because the opening then
    // branches elsewhere: area 30 leads to 79 without 522 and to 134 with it.
    const struct {
        std::vector<int> areas;
        int entry;
        std::map<int, int> flags;
    } starts[] = {
        {{31}, 1, {}}, {{33}, 1, {}}, {{32}, 1, {{327, 1}}}, {{}, 1, {{303, 1}, {308, 1}, {310, 1}}},
        {{}, 100, {}}, {{27}, 1, {{89, 1}}}, {{29}, 1, {{319, 1}}}, {{29}, 1, {}}, {{}, 116, {}},
        {{}, 133, {}}, {{}, 148, {}}, {{}, 101, {}}, {{}, 60, {{346, 1}}}, {{30}, 1, {}},
        {{30}, 1, {{522, 1}}}, {{}, 64, {}}, {{}, 75, {}}, {{}, 76, {}}, {{}, 113, {}}, {{38}, 1, {}},
        {{38}, 1, {{236, 1}}}, {{27}, 1, {{315, 1}, {49, 1}}}, {{23}, 1, {{197, 1}}},
        {{23}, 1, {{197, 1}, {13, 1}}}, {{23}, 1, {{197, 1}, {13, 1}, {387, 1}}}, {{28}, 1, {}},
        {{28}, 1, {{146, 1}, {106, 1}}}, {{}, 23, {}}, {{}, 24, {}}, {{}, 25, {{145, 1}}}, {{}, 25, {}},
        {{}, 98, {}}, {{}, 98, {{351, 1}}}, {{}, 136, {}}, {{}, 135, {}}, {{}, 137, {}},
    };
    // Aboard, so that choices of a port follow the sailing branch during the walk.
    rig.avatarAboard = true;
    for (const auto& start : starts) {
        standIn(start.areas);
        const PathWalk walk = walkPaths(rig, handlerOf(Zuriv), Zuriv, start.entry, start.flags, 120, 4);
        EXPECT_TRUE(walk.unended.empty()) << start.entry;
    }
}

} // namespace corvinaconversationtest
