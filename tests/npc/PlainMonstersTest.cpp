// The magic dart and creature type 13 over the monster fixture with an injected tick: the dart's
// turn rate from its notice range to the target, no dive within 1000 ms of circling, at a
// standing target or more often than the sweep allows, its death taking its body; the type-13
// striker's translucent body, turning before it strikes and its 4 to 7 s between blows; the
// factory rows and the records of both.

#include "creatures/CreatureCombatant13.h"
#include "creatures/MagicDart.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "creatures/MagicDartMovementController.h"
#include "core/SaveStream.h"
#include "creatures/Movesys.h"
#include "npc/CombatantFactory.h"
#include "tests/npc/MonsterWorld.h"

namespace plainmonsters {

using namespace monsterworld;

// The dart with its line sweep noted and answered by the test.
struct SweptDart : CreatureCombatant55 {
    using CreatureCombatant55::CreatureCombatant55;
    // Stands in for the real line check, so no geometry is needed: a test sets clear to say what
    // the dart sees and reads sweeps to learn how often it looked.
    bool lineToTargetClear() override
    {
        ++sweeps;
        return clear;
    }
    int sweeps = 0;
    bool clear = true;
};

// The fixture builds the swept dart, which puts sweeps and clear within reach of the tests through
// monster.
class MagicDartTest : public MonsterTestWorld<SweptDart, MagicDartMovementController> {};

TEST_F(MagicDartTest, TheCirclingTurnRateRisesFromThirtyDegreesAtTheNoticeRangeToFourPiAtTheTarget)
{
    struct Row {
        float distance;
        float range;
        float rate;
    };
    // The rates are radians: 0.5235988 is 30 degrees, 12.566371 is 4 pi and 12.042772 their
    // difference. Half way in, at 300 of 600, half the difference is added, giving about 6.545. A
    // distance of 900 is held at the rate of the range itself, and a range of 0 answers the top
    // rate.
    for (const Row& row : {Row{600.0f, 600.0f, 0.5235988f}, Row{900.0f, 600.0f, 0.5235988f},
                           Row{300.0f, 600.0f, 0.5235988f + 0.5f * 12.042772f}, Row{0.0f, 600.0f, 12.566371f},
                           Row{150.0f, 0.0f, 12.566371f}})
        EXPECT_NEAR(CreatureCombatant55::turnRateAt(row.distance, row.range), row.rate, 1e-4f)
            << row.distance << " of " << row.range;
    // The same function is now seen through a step, which must take up the circle and hand the
    // controller the rate for the target's distance, about 6.545.
    monster->chosen = Close;
    step();
    ASSERT_EQ(monster->state, CreatureCombatant55::Circle) << "300 units is within the notice range of 600";
    EXPECT_NEAR(con->yawRate(), CreatureCombatant55::turnRateAt(300.0f, 600.0f), 1e-4f);
    monster->noticeRange = 0.0f;
    step();
    EXPECT_NEAR(con->yawRate(), 12.566371f, 1e-4f) << "no notice range: no division";
}

TEST_F(MagicDartTest, ItHoversUntilATargetIsNoticedAndDivesOnlyAtAMovingOneAfterASecondOfCircling)
{
    monster->chosen = Far;
    for (int n = 0; n < 5; ++n)
        step();
    EXPECT_EQ(monster->state, CreatureCombatant55::Hover) << "700 units is beyond the notice range";

    monster->chosen = Close;
    step(16);
    ASSERT_EQ(monster->state, CreatureCombatant55::Circle);
    const std::uint32_t circling = tick;
    // 150 steps of 20 ms make 3000 ms, well past the 1000 ms of circling, so the time is not what
    // holds the dive back. The count of 0 sweeps shows that a standing target is ruled out before
    // the line is looked at.
    for (int n = 0; n < 150; ++n)
        step(20);
    EXPECT_EQ(monster->state, CreatureCombatant55::Circle) << "the target stands still";
    EXPECT_EQ(monster->sweeps, 0);

    // Moving now, but the line is blocked: swept at most every 200 ms.
    foe->idle = false;
    monster->clear = false;
    const std::uint32_t from = tick;
    // 50 steps of 20 ms make 1000 ms, so the upper bound is 1000 / 200 + 1 = 6 sweeps, the extra
    // one for a sweep at the very start. The lower bound of 4 catches a dart that stops looking
    // after a blocked line.
    for (int n = 0; n < 50; ++n)
        step(20);
    EXPECT_LE(monster->sweeps, static_cast<int>((tick - from) / 200 + 1));
    EXPECT_GE(monster->sweeps, 4);
    EXPECT_EQ(monster->state, CreatureCombatant55::Circle);

    // A fresh circle: no dive within its first 1000 ms even with a free line.
    monster->clear = true;
    // Going back through Hover makes the next step enter Circle anew, which restarts the 1000 ms;
    // the time already spent circling must not count.
    monster->setState(CreatureCombatant55::Hover);
    step(16);
    ASSERT_EQ(monster->state, CreatureCombatant55::Circle);
    const std::uint32_t again = tick;
    // The 3000 ms limit ends the loop for a dart that does not dive, so the test fails at the
    // state check and does not hang.
    while (monster->state == CreatureCombatant55::Circle && tick - again < 3000)
        step(20);
    EXPECT_EQ(monster->state, CreatureCombatant55::Dive);
    EXPECT_GE(tick - again, 1000u);
    EXPECT_GT(again, circling);
    // The dive changes two things together, the item's solid flag and the controller's NoCollis
    // ability. Both are checked again after the dive, since undoing one alone would leave the dart
    // half solid.
    EXPECT_FALSE(getNpcItem(Monster)->flags() & Item::flagSolid) << "it dives through everything";
    EXPECT_TRUE(con->abilities() & QOMovementCon::NoCollis);

    // The target gone in the dive, it hovers as solid as before it.
    monster->chosen = -1;
    step(20);
    EXPECT_EQ(monster->state, CreatureCombatant55::Hover);
    EXPECT_TRUE(getNpcItem(Monster)->flags() & Item::flagSolid);
    EXPECT_FALSE(con->abilities() & QOMovementCon::NoCollis);
}

TEST_F(MagicDartTest, ADartThatDiesTakesItsBodyWithIt)
{
    monster->die();
    EXPECT_EQ(monster->state, CreatureCombatant55::Dead);
    // The test checks the flag that ties the body to the combatant, not the removal itself.
    EXPECT_TRUE(npcTable[Monster].stateFlags & NPCStateFlag::DestroyBodyWithCombatant);
    EXPECT_TRUE(npcTable[Monster].flags & NPCFlag::Dead);
}

class CreatureType13Test : public MonsterTestWorld<CreatureCombatant13, QOMovementCon> {
protected:
    // The base sets the fixture up before the monster is reset, and no step has been taken when
    // the test begins.
    void SetUp() override
    {
        MonsterTestWorld::SetUp();
        monster->resetCombatState();
    }
};

TEST_F(CreatureType13Test, ItIsTranslucentAndTurnsBeforeItStrikesAtLeastFourSecondsApart)
{
    // The body is read before the first step, so its look must not depend on combat having run.
    const Item* body = getNpcItem(Monster);
    EXPECT_FALSE(body->flags() & Item::flagSolid);
    EXPECT_TRUE(body->flags() & Item::flagHidden);
    EXPECT_EQ(body->getProperty(32), 100);
    EXPECT_EQ(monster->leavesBloodPools, 0);

    monster->chosen = Near;
    // Half a circle lies between this yaw and the 0 set below. The target is left as it is, so the
    // facing is what the test changes between no intent and a strike due.
    con->setYaw(3.14159265f); // facing away
    step();
    EXPECT_EQ(monster->intent, CreatureCombatant13::None) << "it turns first";
    con->setYaw(0.0f);
    step();
    ASSERT_EQ(monster->intent, CreatureCombatant13::StrikeDue);
    std::vector<std::uint32_t> strikes;
    // 300 steps of 100 ms make 30 s. With gaps of at most 7.3 s that leaves room for the three
    // blows asked for below.
    for (int n = 0; n < 300; ++n) {
        step(100);
        if (monster->action == CreatureCombatant13::Attacking) {
            strikes.push_back(tick);
            // The test reports the clip's end itself, in the step that sees the blow; while the
            // action stayed Attacking, the next step would note the same blow again.
            monster->onAnimEnd(CreatureCombatant13::StrikeAnimation);
        }
    }
    ASSERT_GE(strikes.size(), 3u);
    for (std::size_t n = 1; n < strikes.size(); ++n) {
        EXPECT_GE(strikes[n] - strikes[n - 1], 4000u);
        // The wait can end only at a step, so the limit lies three steps of 100 ms above the 7 s.
        EXPECT_LE(strikes[n] - strikes[n - 1], 7300u);
    }
}

TEST(PlainMonsterFactory, TheRowsBuildTheClassesAndTheirRecordsRoundTrip)
{
    EXPECT_STREQ(combatantClassName(13), "CreatureCombatant13");
    EXPECT_STREQ(combatantClassName(55), "CreatureCombatant55");
    EXPECT_STREQ(movesysClassName(34), "MagicDartMovementController");
    for (int type : {5, 13, 55}) {
        std::unique_ptr<Combatant> made(buildCombatant(type, 30));
        made->target = 31;
        made->attackCount = 3;
        std::FILE* file = std::tmpfile();
        {
            SaveStreamScope scope(file);
            ASSERT_TRUE(made->save(file));
        }
        // The save leaves the position at the end of the record, so this is its length; it has to
        // be taken before the rewind.
        const long size = std::ftell(file);
        std::rewind(file);
        std::unique_ptr<Combatant> loaded(buildCombatant(type, 30));
        {
            SaveStreamScope scope(file);
            ASSERT_TRUE(loaded->load(file)) << type;
        }
        EXPECT_EQ(loaded->target, 31);
        EXPECT_EQ(loaded->attackCount, 3);
        // Cut short, the record fails.
        std::rewind(file);
        std::vector<char> bytes(static_cast<std::size_t>(size));
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::FILE* cut = std::tmpfile();
        // Four bytes are missing at the very end, so the load must notice a failure in its last
        // reads too. A fresh combatant takes it, free of anything loaded before.
        std::fwrite(bytes.data(), 1, bytes.size() - 4, cut);
        std::rewind(cut);
        std::unique_ptr<Combatant> shortened(buildCombatant(type, 30));
        {
            SaveStreamScope scope(cut);
            EXPECT_FALSE(shortened->load(cut)) << type;
        }
        std::fclose(cut);
        std::fclose(file);
    }
    // Registration is off just while this controller is constructed, because it lives on the stack
    // and ends with the test.
    processTable().setRegistrationEnabled(false);
    MagicDartMovementController dart;
    processTable().setRegistrationEnabled(true);
    EXPECT_EQ(dart.getProcType(), 186);
    // The mask picks three bits: 0x400 and 0x800 must be set, 0x1000 must be clear, and the other
    // abilities are ignored.
    EXPECT_EQ(dart.abilities() & (0x400u | 0x800u | 0x1000u), 0xC00u);
}

} // namespace
