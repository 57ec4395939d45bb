// The slasher over a fixture world: its orb that absorbs and throws blows, its spell choice and
// mana, and its record.

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/Random.h"
#include "creatures/flying/SmallFlyerControllers.h"
#include "creatures/flying/Slasher.h"
#include "creatures/flying/SlasherMovementController.h"
#include "magic/SpellInfo.h"
#include "npc/DamageResistances.h"
#include "npc/CombatSystem.h"
#include "npc/CreatureSpellCaster.h"
#include "npc/NPCRecord.h"
#include "tests/npc/CreatureWorld.h"
#include "tests/npc/PatchedReload.h"

namespace slashertest {

using namespace creatureworld;

SpellInfo boltRow;
std::uint32_t clockTime = 0;
std::int32_t clockDay = 0;
int castsOfSpell10 = 0;

class SlasherTest : public CreatureWorld<SlasherCombatant, SlasherMovementController> {
protected:
    void SetUp() override
    {
        boltRow.id = 10;
        boltRow.manaCost = 20;
        boltRow.minDamage = 10;
        boltRow.maxDamage = 20;
        // Spell 10 is the bolt the slasher casts; 11 a feeble one it knows only when its body says so.
        RoamingCombatant::spellRow = [](int spell, CreatureSpellRow& row) {
            if (spell == 11) {
                row = {11, 0, 0, 1, 1, 20};
                return true;
            }
            if (spell != 10)
                return false;
            row = {boltRow.id, boltRow.targetMode, boltRow.flags, boltRow.minDamage, boltRow.maxDamage,
                   boltRow.manaCost};
            return true;
        };
        RoamingCombatant::worldTime = [](std::uint32_t& time, std::int32_t& day) {
            time = clockTime;
            day = clockDay;
            return true;
        };
        RoamingCombatant::castSpell = [](Item*, int spell, Item*, std::uint32_t, int, int) {
            castsOfSpell10 += spell == 10 ? 1 : 0;
        };
        clockTime = 1000;
        clockDay = 3;
        castsOfSpell10 = 0;
        CreatureWorld::SetUp();
    }
    void TearDown() override
    {
        CreatureWorld::TearDown();
        RoamingCombatant::spellRow = nullptr;
        RoamingCombatant::worldTime = nullptr;
        RoamingCombatant::castSpell = nullptr;
    }
    void hit(int amount) { npcTable[Creature].hitPoints = static_cast<std::uint16_t>(npcTable[Creature].hitPoints - amount); }
};

TEST_F(SlasherTest, TheOrbAbsorbsBlowsUntilItsChargeIsSpentAndComesBackOnlyThatDay)
{
    ASSERT_TRUE(Item::isLive(creature->orb.get()));
    EXPECT_EQ(npcTable[Creature].maxHitPoints, 530);
    EXPECT_EQ(npcTable[Creature].hitPoints, 530);
    EXPECT_FLOAT_EQ(creature->resistances.get(0), 0.0f);
    hit(10);
    creature->tendOrb();
    EXPECT_EQ(creature->orbCharge, 20);
    EXPECT_EQ(npcTable[Creature].hitPoints, 520);
    hit(25);
    creature->tendOrb();
    // The five points beyond the charge come back; the orb goes with the type's own row.
    EXPECT_EQ(npcTable[Creature].hitPoints, 500);
    EXPECT_FALSE(Item::isLive(creature->orb.get()));
    EXPECT_EQ(creature->orbRespawnTime, 91000u);
    EXPECT_EQ(creature->orbRespawnDay, 3);
    DamageResistances own;
    getDamageResistances(creature->creatureType, own);
    EXPECT_FLOAT_EQ(creature->resistances.get(0), own.get(0));

    clockTime = 50000;
    creature->tendOrb();
    EXPECT_FALSE(Item::isLive(creature->orb.get()));
    clockTime = 95000;
    clockDay = 4;
    creature->tendOrb();
    EXPECT_FALSE(Item::isLive(creature->orb.get())) << "a later day brings no orb";
    clockDay = 3;
    creature->tendOrb();
    EXPECT_TRUE(Item::isLive(creature->orb.get()));
    EXPECT_EQ(creature->orbCharge, SlasherCombatant::OrbCharge);
    EXPECT_EQ(npcTable[Creature].hitPoints, 530);
}

TEST_F(SlasherTest, ABlowThrowsTheOrbByRawDrawsTakenModuloTheirSpan)
{
    ASSERT_TRUE(Item::isLive(creature->orb.get()));
    seedRandom15(77);
    Vector3 offset, drift;
    offset.x = static_cast<float>(random15() % 101 - 50);
    offset.y = static_cast<float>(random15() % 101 - 50);
    offset.z = static_cast<float>(random15() % 101 - 50);
    drift.x = static_cast<float>(random15() % 51 - 25);
    drift.y = static_cast<float>(random15() % 51 - 25);
    drift.z = static_cast<float>(random15() % 51 - 25);
    seedRandom15(77);
    hit(5);
    creature->tendOrb();
    // The step that threw the orb has already moved it on by one drift.
    const Vector3 moved = offset + drift;
    EXPECT_EQ(creature->orbOffset, moved);
    EXPECT_EQ(creature->orbDrift, (drift - moved) * 0.5f);
}

TEST_F(SlasherTest, AWorseSpellIsRankedOnlyByTheOneInSixDraw)
{
    // A body that knows spells 10 and 11 (bits of its known-spells property, 114): 10-20 damage for
    // 20 mana ranks 3.75 at 100 mana; 1-1 for 20 ranks 0.25, far below it.
    Item* body = getNpcItem(Creature);
    body->setProperty(114, (1 << 10) | (1 << 11));
    for (std::uint32_t seed : {1u, 2u, 5u, 9u, 14u, 23u, 31u, 48u}) {
        // A slasher made afresh has chosen no spell yet.
        creature = static_cast<SlasherCombatant*>(combat.adoptCombatant(new SlasherCombatant(Creature)));
        ASSERT_EQ(creature->spellLists[0].size(), 2u);
        seedRandom15(seed);
        const int expected = randomInRange(0, 5) == 0 ? 1 : 0;
        seedRandom15(seed);
        EXPECT_EQ(creature->rankSpells(100), expected) << "seed " << seed;
    }
}

TEST_F(SlasherTest, WithoutKnownSpellsItCastsSpellTenOnlyWhileItsManaLasts)
{
    ASSERT_EQ(creature->spellLists[0].size(), 1u);
    EXPECT_EQ(creature->spellLists[0][0].number, 10);
    EXPECT_EQ(creature->spellLists[0][0].manaCost, 20);
    EXPECT_EQ(creature->cheapestMana, 20);
    // A slasher made far off (its anchor's x and y are the record's words at 40 and 44) whose next
    // spell is long off (the cooldown's time left is the word 22 bytes into its own record).
    const std::pair<long, std::int32_t> patches[] = {
        {40L, 9000}, {44L, 9000}, {static_cast<long>(Combatant::recordSize) + 22, 100000}};
    for (const auto& [offset, value] : patches)
        ASSERT_TRUE(reloadWithWordPatched(*creature, offset, value));
    ASSERT_EQ(creature->anchor, WorldPoint(9000, 9000, 0));
    ASSERT_EQ(creature->spellCooldown, testClock + 100000);
    seedRandom15(11);
    for (const auto& [mana, swoops] : {std::pair{10, false}, std::pair{30, true}}) {
        npcTable[Creature].mana = static_cast<std::uint16_t>(mana);
        // A swoop sets the stopped controller flying toward the swoop point.
        int made = 0;
        for (int attempt = 0; attempt < 12; ++attempt) {
            con->stop(false);
            creature->attack();
            if (con->getMovement() != QOMovementCon::IDLE) {
                ++made;
                EXPECT_EQ(creature->swoopPoint, Vector3(9000.0f, 9000.0f, 0.0f)) << "far off, it swoops back to its anchor";
            }
        }
        EXPECT_EQ(made > 0, swoops) << mana;
    }
    creature->target = 0;
    creature->onAnimContact(SlasherCombatant::CastAnimation, 0);
    EXPECT_EQ(castsOfSpell10, 1);
    EXPECT_GE(creature->spellCooldown, testClock + 3000);
    EXPECT_LE(creature->spellCooldown, testClock + 5000);
}

TEST_F(SlasherTest, TheRecordKeepsTimeLeftAndRefusesLaterVersionsAndShortReads)
{
    // A cast starts its cooldown, circling its deadline, and a blow of 18 leaves the orb 12 of its charge.
    creature->onAnimContact(SlasherCombatant::CastAnimation, 0);
    creature->circle();
    hit(18);
    creature->tendOrb();
    const std::uint32_t cooldownLeft = creature->spellCooldown - testClock;
    const std::uint32_t circlingLeft = creature->circlingDeadline - testClock;
    ASSERT_GT(cooldownLeft, 0u);
    ASSERT_GT(circlingLeft, 0u);
    ASSERT_EQ(creature->orbCharge, 12);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(creature->save(file));
    const long size = std::ftell(file);
    testClock += 100000;
    std::rewind(file);
    ASSERT_TRUE(creature->load(file));
    EXPECT_EQ(creature->spellCooldown, testClock + cooldownLeft);
    EXPECT_EQ(creature->circlingDeadline, testClock + circlingLeft);
    EXPECT_EQ(creature->orbCharge, 12);
    std::int32_t home[3] = {};
    npcTable[Creature].getHomePosition(home);
    EXPECT_EQ(creature->home, Vector3(static_cast<float>(home[0]), static_cast<float>(home[1]), static_cast<float>(home[2])))
        << "the home is taken again from the character's record";
    // Loading destroys the orb made with the combatant; the saved handle named that same orb here,
    // so it no longer names an item and is dropped.
    EXPECT_EQ(creature->orb.get(), nullptr);
    EXPECT_EQ(npcTable[Creature].maxHitPoints, 530);

    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    std::rewind(file);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    const std::size_t versionAt = Combatant::recordSize;
    // Version 5 ends with the wandering's state, flags, two deadlines and heading count.
    constexpr long wandering = 20;
    const auto loads = [&](long cut, int version) {
        std::vector<unsigned char> changed(bytes.begin(), bytes.begin() + cut);
        changed[versionAt] = static_cast<unsigned char>(version);
        std::FILE* part = std::tmpfile();
        EXPECT_NE(part, nullptr);
        std::fwrite(changed.data(), 1, changed.size(), part);
        std::rewind(part);
        const bool loaded = creature->load(part);
        std::fclose(part);
        return loaded;
    };
    EXPECT_TRUE(loads(size - wandering, 4)) << "a record from before the wandering";
    for (const auto& [cut, version] : {std::pair{size - wandering - 2, 4}, std::pair{size - wandering - 6, 3},
                                       std::pair{size - 2, 5}, std::pair{size, 6}})
        EXPECT_FALSE(loads(cut, version)) << version;
    std::fclose(file);
}

} // namespace slashertest
