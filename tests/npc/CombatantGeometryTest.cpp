// The combatant's geometry over combatants without bodies: distances less reaches and facing
// across the 0/2 pi seam.

#include "npc/Combatant.h"

#include <gtest/gtest.h>

#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"

namespace {

TEST(CombatantGeometry, HeadingsCompareAcrossTheSeam)
{
    const struct {
        float bearing, heading, tolerance;
        bool within;
    } cases[] = {
        {0.1f, 6.2f, 0.19f, true},   // 0.1 and 6.2 differ by about 0.183
        {0.1f, 6.2f, 0.17f, false},
        {-0.1f, 6.2f, 0.02f, true},  // a negative bearing is taken plus 2 pi
        {3.0f, 0.0f, 3.0f, true},
        {3.1f, 6.2f, 3.0f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Combatant::headingWithin(c.bearing, c.heading, c.tolerance), c.within)
            << c.bearing << " " << c.heading << " " << c.tolerance;
}

TEST(CombatantGeometry, DistanceLessReachesMayBeNegative)
{
    resetNpcTable();
    CombatSystem combat;
    for (int npc : {3, 4})
        npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = 10;
    npcTable[4].positionX = 30;
    npcTable[4].positionZ = 40;
    Combatant& a = *combat.addCombatant(3);
    Combatant& b = *combat.addCombatant(4);
    a.reach_ = b.reach_ = 40.0f;
    EXPECT_FLOAT_EQ(a.distanceTo(4, false, false), 50.0f);
    EXPECT_FLOAT_EQ(a.distanceTo(4, false, true), 30.0f);
    EXPECT_LT(a.distanceTo(4, true, false), 0.0f);
    EXPECT_FLOAT_EQ(a.distanceTo(9, false, false), Combatant::noScore);
    // Due east of a body facing +y is a quarter turn to the right (heading -pi/2).
    EXPECT_NEAR(a.bearingTo(4), -1.5707963f, 1e-5f);
    // Seen from the east, facing +y: the other lies a quarter turn to the left.
    EXPECT_TRUE(b.isFacing(3, 1.58f));
    EXPECT_FALSE(b.isFacing(3, 1.56f));
    resetNpcTable();
}

} // namespace
