// Statistic levels and what follows from them: hit points, mana, healing, casting and spells.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "npc/NPCRecord.h"
#include "npc/NpcHudSignal.h"

namespace {

// Checks how changes to strength and intelligence carry over to hit points and mana, which of them
// signal the heads-up bar, and what casting and the spell circle depend on. The level tests are
// tables of cases: a record gets known values, one change runs, and the result is compared, with
// this struct as the snapshot. The signal and story flag tests install global function hooks that
// reach static vectors, and set the hooks back to null at the end so that later tests do not meet
// them.
struct Stats {
    int strength, intelligence, hitPoints, maxHitPoints, mana, maxMana;
};

// The values are matched by position, so their order must follow the fields of Stats, as must the
// expected values in the case table.
Stats statsOf(const NPCRecord& r)
{
    return {r.strength, r.intelligence, r.hitPoints, r.maxHitPoints, r.mana, r.maxMana};
}

// Levels stop at 3, but raiseIntelligence adds 10 mana for each level asked for: raising by 4 from
// level 2 gives level 3 and 40 more, so 20 of 30 becomes 60 of 70. Changes to strength or maximum
// hit points also heal fully, whereas changes to maximum mana move the current mana by the same
// amount.
TEST(NpcStats, LevelsSetAndRaiseHitPointsAndMana)
{
    struct Case {
        const char* what;
        std::function<void(NPCRecord&)> change;
        Stats after;
    };
    // Writes the fields directly, since the setters would change the other values too. Hit points
    // and mana start below their maximum so that a full heal or a cap is visible.
    const auto start = [](NPCRecord& r) {
        r.strength = 1;
        r.intelligence = 2;
        r.maxHitPoints = r.baseMaxHitPoints = 30;
        r.hitPoints = 12;
        r.maxMana = r.baseMaxMana = 30;
        r.mana = 20;
    };
    const std::vector<Case> cases = {
        {"strength 0 gives 30 and full health", [](NPCRecord& r) { r.setStrength(0); }, {0, 2, 30, 30, 20, 30}},
        {"strength 5 gives 150 and level 3", [](NPCRecord& r) { r.setStrength(5); }, {3, 2, 150, 150, 20, 30}},
        {"intelligence 0 gives 10 mana", [](NPCRecord& r) { r.setIntelligence(0); }, {1, 0, 12, 30, 10, 10}},
        {"raising strength by 2 adds 60, full health", [](NPCRecord& r) { r.raiseStrength(2); }, {3, 2, 90, 90, 20, 30}},
        {"raising intelligence by 1: 20 of 30 becomes 30 of 40", [](NPCRecord& r) { r.raiseIntelligence(1); },
         {1, 3, 12, 30, 30, 40}},
        {"raising intelligence past 3 stops at 3", [](NPCRecord& r) { r.raiseIntelligence(4); }, {1, 3, 12, 30, 60, 70}},
        {"reducing mana by 50: 30 of 40 becomes 0 of 0",
         [](NPCRecord& r) {
             r.addMaxMana(10);
             // Taking 50 from a maximum of 40 would give -10; both the maximum and the current
             // mana must stop at 0.
             r.reduceMaxMana(50);
         },
         {1, 2, 12, 30, 0, 0}},
        {"more maximum hit points heal fully", [](NPCRecord& r) { r.addMaxHitPoints(5); }, {1, 2, 35, 35, 20, 30}},
        {"healing stops at the maximum", [](NPCRecord& r) { r.heal(100); }, {1, 2, 30, 30, 20, 30}},
        {"healing by 0 does nothing", [](NPCRecord& r) { r.heal(0); }, {1, 2, 12, 30, 20, 30}},
        {"the dead are not healed",
         [](NPCRecord& r) {
             r.hitPoints = 0;
             r.heal(10);
         },
         {1, 2, 0, 30, 20, 30}},
    };
    for (const Case& c : cases) {
        // A fresh record for each case keeps one change from affecting the next.
        NPCRecord record;
        start(record);
        c.change(record);
        const Stats got = statsOf(record);
        EXPECT_EQ(got.strength, c.after.strength) << c.what;
        EXPECT_EQ(got.intelligence, c.after.intelligence) << c.what;
        EXPECT_EQ(got.hitPoints, c.after.hitPoints) << c.what;
        EXPECT_EQ(got.maxHitPoints, c.after.maxHitPoints) << c.what;
        EXPECT_EQ(got.mana, c.after.mana) << c.what;
        EXPECT_EQ(got.maxMana, c.after.maxMana) << c.what;
        // The start values make base and current maximum equal, so this holds only if each change
        // moves both together.
        EXPECT_EQ(record.baseMaxHitPoints, record.maxHitPoints) << c.what;
        EXPECT_EQ(record.baseMaxMana, record.maxMana) << c.what;
    }
}

TEST(NpcStats, TheAvatarsStatisticChangesSignalTheHeadsUpBar)
{
    using Signal = NpcHudSignal;
    // Static, so that the hook's lambda can use it without a capture.
    static std::vector<Signal> signals;
    struct Case {
        const char* what;
        std::function<void(NPCRecord&)> change;
        std::vector<Signal> expected;
    };
    const std::vector<Case> cases = {
        {"a raised maximum", [](NPCRecord& r) { r.addMaxHitPoints(10); }, {Signal::HealthGain}},
        {"a lowered maximum plays the loss sound", [](NPCRecord& r) { r.addMaxHitPoints(-10); },
         {Signal::HealthDropSound}},
        {"the same maximum", [](NPCRecord& r) { r.addMaxHitPoints(0); }, {}},
        {"strength set", [](NPCRecord& r) { r.setStrength(2); }, {Signal::HealthGain}},
        {"healing", [](NPCRecord& r) { r.heal(5); }, {Signal::HealthGain}},
        {"healing the dead", [](NPCRecord& r) {
             r.hitPoints = 0;
             r.heal(5);
         }, {}},
        {"raised intelligence", [](NPCRecord& r) { r.raiseIntelligence(1); }, {Signal::ManaGain}},
        {"more mana", [](NPCRecord& r) { r.addMaxMana(3); }, {Signal::ManaGain}},
        {"less mana", [](NPCRecord& r) { r.reduceMaxMana(3); }, {Signal::ManaLoss}},
    };
    NpcHud::signal = [](Signal signal) { signals.push_back(signal); };
    resetNpcTable();
    for (const Case& c : cases) {
        // The same change runs on the avatar, NPC 0, and on NPC 5, which must stay silent.
        for (int npc : {0, 5}) {
            NPCRecord& record = npcTable[npc];
            // Restored before each run because the previous case changed these fields; plain
            // assignments like these send no signal.
            record.maxHitPoints = record.baseMaxHitPoints = 30;
            record.hitPoints = 12;
            record.maxMana = record.baseMaxMana = 30;
            record.mana = 20;
            signals.clear();
            c.change(record);
            EXPECT_EQ(signals, npc == 0 ? c.expected : std::vector<Signal>{}) << c.what << ", NPC " << npc;
        }
    }
    NpcHud::signal = nullptr;
    resetNpcTable();
}

TEST(NpcStats, CastingNeedsManaACircleAndNoBan)
{
    NPCRecord record;
    record.mana = 5;
    record.spellCircle = 1;
    EXPECT_TRUE(record.canCast());
    record.flags |= NPCFlag::NoSpellcasting;
    EXPECT_FALSE(record.canCast());
    // Lifting the ban first means that the next refusal can come only from the lack of mana.
    record.flags = 0;
    record.mana = 0;
    EXPECT_FALSE(record.canCast());

    // Spells 12 and 13 are bits 4 and 5 of the same byte, so forgetting one must clear a single
    // bit. The number 200 is no spell, and forgetting it must leave 13 known.
    record.learnSpell(12);
    record.learnSpell(13);
    record.forgetSpell(12);
    record.forgetSpell(200);
    EXPECT_FALSE(record.knowsSpell(12));
    EXPECT_TRUE(record.knowsSpell(13));
}

// The avatar's spell circle counts the story flags that open one: 2, 49, 117, 123, 164, 222, 236
// and 249; no other flag counts, and without a flag source the circle is 0.
TEST(NpcStats, TheSpellCircleCountsTheStoryFlagsThatOpenOne)
{
    static std::vector<int> set;
    NPCRecord::storyFlag = [](int n) { return std::find(set.begin(), set.end(), n) != set.end() ? 1 : 0; };
    // The third case uses neighbours of counting flags, such as 1 and 3 around 2, and must give 0.
    // The last sets the full list and reaches the highest circle, 8.
    const std::pair<std::vector<int>, int> cases[] = {
        {{}, 0},
        {{2, 249}, 2},
        {{1, 3, 50, 248}, 0},
        {{2, 49, 117, 123, 164, 222, 236, 249}, 8},
    };
    for (const auto& [flags, circle] : cases) {
        // The hook looks in this vector when it is called, so the flags must be in place before
        // the circle is asked for.
        set = flags;
        EXPECT_EQ(NPCRecord::getSpellCircle(), circle) << flags.size();
    }
    NPCRecord::storyFlag = nullptr;
    EXPECT_EQ(NPCRecord::getSpellCircle(), 0);
}

} // namespace
