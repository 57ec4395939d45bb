// Damage-type multipliers and the weapon tables' lookups.

#include "npc/AttachAdjustTable.h"
#include "npc/DamageResistances.h"
#include "npc/WeaponTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "tests/support/TempDir.h"

namespace {

// Pins fixed rows of the damage, weapon and attachment tables by asking the lookup functions for
// them and comparing the answers with known numbers. Resistance rows are read through a bit mask
// of damage types, weapon rows by item type, and attachment rows by a type and slot pair. Inputs
// without a row are checked too, because each lookup has its own answer for them: 1.0, 0, -1, the
// type given, or false. The attachment table is shared and can be written to, so the test that
// changes a row writes it again before it ends.
TEST(DamageResistances, MultiplierForAMaskByCreatureType)
{
    struct Case {
        int creatureType;
        std::uint32_t mask;
        float factor;
    } cases[] = {
        {0, 0, 0.0f},           // no types: nothing gets through
        {13, 0x1, 0.0f},        // immune to type 0
        {13, 0x11, 1.0f},       // a zero does not cancel another type
        {23, 0x5, 4.0f},        // types 0 and 2: 2 x 2
        {16, 0x7ff, 0.0f},      // immune to everything
        {50, 0x7ff, 0.0f},
        {42, 0x1, 0.1f},
        {35, 0x400, 0.5f},
        {0, 0x800, 0.0f},       // bits above 10 select nothing
        {64, 0x1, 1.0f},        // outside the table: a row of 1.0
        {-1, 0x4, 1.0f},
    };
    for (const Case& c : cases) {
        DamageResistances row;
        getDamageResistances(c.creatureType, row);
        // The factor is the product over the types selected by the mask, with zeros left out
        // unless nothing else remains. For creature 13, mask 0x11 selects types 0 and 4: type 0 is
        // 0, type 4 is 1, and the answer is 1. Creature 16 has a zero for each of the eleven types
        // in 0x7ff, so its answer is 0.
        EXPECT_FLOAT_EQ(row.multiplierFor(c.mask), c.factor) << c.creatureType << " mask " << c.mask;
    }
    EXPECT_FLOAT_EQ(getCreatureResistance(36, 1), 1.9f);
    EXPECT_FLOAT_EQ(getCreatureResistance(99, 1), 1.0f);
}

TEST(DamageResistances, ShellAndOrbRows)
{
    EXPECT_FLOAT_EQ(shellResistances().multiplierFor(0x3), 100.0f);
    // 0x30f selects types 0 to 3, 8 and 9, and 0x4f0 selects 4 to 7 and 10, so the two masks
    // together cover all eleven types. Since a zero does not cancel another type, a result of 0
    // means that each type in the first mask is 0.
    EXPECT_FLOAT_EQ(orbResistances().multiplierFor(0x30f), 0.0f);
    EXPECT_FLOAT_EQ(orbResistances().multiplierFor(0x4f0), 1.0f);
    DamageResistances row;
    // exchange returns the value it replaces, and a fresh row starts at 1.0.
    EXPECT_FLOAT_EQ(row.exchange(3, 0.25f), 1.0f);
    EXPECT_FLOAT_EQ(row.get(3), 0.25f);
    // Types run from 0 to 10, so index 11 is outside the row and gives 0 instead of an old value.
    EXPECT_FLOAT_EQ(row.exchange(11, 2.0f), 0.0f);
}

TEST(WeaponTable, Lookups)
{
    // As a mask, 65 is 0x41, which is types 0 and 6.
    EXPECT_EQ(getWeaponDamageTypes(4773, 0), 65u);  // its own row
    EXPECT_EQ(getWeaponDamageTypes(1042, 1), 4u);   // the class-1 row
    EXPECT_EQ(getWeaponDamageTypes(6000, 0), 0u);   // no weapon
    EXPECT_EQ(getWeaponAttackEffect(4777, 2), 18);
    EXPECT_EQ(getWeaponAttackEffect(2640, 2), 7);
    EXPECT_EQ(getBowVariant(1299, 3), 3948);
    // A type that has no variants, or a variant number outside the row, comes back unchanged, so a
    // caller can use the result without a check.
    EXPECT_EQ(getBowVariant(1042, 3), 1042);
    EXPECT_EQ(getBowVariant(1299, 7), 1299);
    EXPECT_EQ(getAttackAnimation(4, 2), 202);
    EXPECT_EQ(getAttackAnimation(7, 0), -1);
    EXPECT_EQ(isAttackAvailable(3, 2), 0);
    EXPECT_TRUE(isShieldType(754));
    EXPECT_FALSE(isShieldType(1042));
    int other = 0;
    ASSERT_TRUE(getBloodyType(2657, other));
    EXPECT_EQ(other, 4807);
    ASSERT_TRUE(getCleanType(4807, other));
    EXPECT_EQ(other, 2657);
    EXPECT_FALSE(getBloodyType(4807, other));
    WeaponRecord row;
    ASSERT_TRUE(getWeaponRecord(5694, row));
    EXPECT_EQ(row.weaponClass, 3);
    EXPECT_EQ(row.damageMax, 65);
    EXPECT_EQ(getBestWeaponAverage(), 100);
    // The damage is random, so the loop checks the inclusive bounds 23 and 27 and not a single
    // value.
    for (int i = 0; i < 50; ++i) {
        const int roll = rollWeaponDamage(2657);
        EXPECT_GE(roll, 23);
        EXPECT_LE(roll, 27);
    }
    EXPECT_EQ(rollWeaponDamage(1), 0);
}

TEST(AttachAdjust, RowsPlaceModelsByTypeAndSlot)
{
    constexpr float Rad = 3.14159265358979f / 180.0f;
    const struct {
        int type, slot;
        Vector3 location, scale, degrees;
    } cases[] = {
        {2640, 3, {3, -2, 13}, {1, 1, 1}, {0, 0, 91}},
        {4814, 3, {3, -2, -18}, {1, 1, 1}, {0, 0, 27}},
        {5683, 3, {3, -1, -5}, {1, 1, 1}, {4, 0, 0}},
        {1298, 1, {0, -40, 0}, {1, 1, 1}, {180, 0, 0}},
        {5630, 1, {0, 0, 80}, {1, 1, 1.5f}, {0, 180, 180}},
        {4940, 1, {0, 0, 25}, {1, 1, 1}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        Vector3 location, scale;
        Quaternion orientation;
        ASSERT_TRUE(getAttachAdjust(c.type, c.slot, location, scale, orientation)) << c.type;
        EXPECT_EQ(location, c.location) << c.type;
        EXPECT_EQ(scale, c.scale) << c.type;
        // The rows hold degrees while fromEuler takes radians, hence the factor Rad.
        const Quaternion expected = Quaternion::fromEuler(c.degrees.x * Rad, c.degrees.y * Rad, c.degrees.z * Rad);
        EXPECT_NEAR(orientation.w, expected.w, 1e-6f) << c.type;
        EXPECT_NEAR(orientation.z, expected.z, 1e-6f) << c.type;
    }
    // No row: the outputs stay as they were, the slot counts, and a type of another slot misses.
    const Vector3 marker(7, 8, 9);
    for (const auto& [type, slot] : {std::pair{1042, 1}, std::pair{2640, 1}}) {
        Vector3 location = marker, scale = marker;
        // This differs from the identity rotation, so a lookup that reset the orientation on a
        // miss would be noticed.
        Quaternion orientation(0.5f, 0.5f, 0.5f, 0.5f);
        EXPECT_FALSE(getAttachAdjust(type, slot, location, scale, orientation)) << type;
        EXPECT_EQ(location, marker);
        EXPECT_EQ(scale, marker);
        EXPECT_EQ(orientation.w, 0.5f);
    }
}

TEST(AttachAdjust, SettersOverwriteOneTripleAndTheDumpWritesEveryRow)
{
    Vector3 location, scale;
    Quaternion orientation;
    setAttachLocation(893, 1, 1, 2, 3);
    setAttachScale(893, 1, 2, 2, 2);
    ASSERT_TRUE(getAttachAdjust(893, 1, location, scale, orientation));
    EXPECT_EQ(location, Vector3(1, 2, 3));
    EXPECT_EQ(scale, Vector3(2, 2, 2));
    testsupport::TempDir folder;
    ASSERT_TRUE(dumpAttachTable(folder.file("attach.txt").c_str()));
    const std::string text = testsupport::readWholeFile(folder.file("attach.txt"));
    // rfind with position 0 matches at the start of the text or not at all, so this also requires
    // the row of 2640 to be the first line.
    EXPECT_EQ(text.rfind("Type(2640)  Slot(3)  Location(3.000000, -2.000000, 13.000000)  Scale(1.000000, 1.000000, "
                         "1.000000)  Orientation(0.000000, 0.000000, 91.000000)\n", 0), 0u) << text;
    // The orientation is still 135 degrees about z: the two setters change the location and the
    // scale and leave the third triple alone.
    EXPECT_NE(text.find("Type(893)  Slot(1)  Location(1.000000, 2.000000, 3.000000)  Scale(2.000000, 2.000000, "
                        "2.000000)  Orientation(0.000000, 0.000000, 135.000000)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Type(4940)  Slot(1)"), std::string::npos) << text;
    // The setters' changes outlast this test, so the row is written again for whatever reads it
    // next.
    setAttachLocation(893, 1, 0, -10, 0);
    setAttachScale(893, 1, 1, 1, 1);
    // The folder "missing" was not created, so the file cannot be opened and the dump reports
    // false.
    EXPECT_FALSE(dumpAttachTable((folder.file("missing") + "/attach.txt").c_str()));
}

} // namespace
