// The ribbon a bloodied weapon leaves: its material as the combatant gets it.

#include <gtest/gtest.h>

#include "npc/BloodTrail.h"
#include "render/Material.h"
#include "scene/BitmapManager.h"

TEST(BloodTrailLook, TheRibbonIsBlendedWithoutTheAdditiveBit)
{
    BitmapManager* previous = currentBitmapManager;
    currentBitmapManager = nullptr;
    BloodTrail trail;
    // Its bitmap unknown here: untextured and blended, and not drawn additively.
    EXPECT_EQ(trail.material().flags, 0x1u | Material::Blended);
    currentBitmapManager = previous;
}
