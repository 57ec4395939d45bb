// Summon Undead, Levitate and Full Heal from the cast to their end, and their records.

#include "SpellClassWorld.h"
#include "SpellRecordCheck.h"

#include "core/ProcessTable.h"
#include "magic/spells/SpellFullHeal.h"
#include "magic/spells/SpellSummonUndead.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class SummonLiftHealTest : public SpellClassWorld {
protected:
    ~SummonLiftHealTest() override { killAllProcesses(); }

    void frames(int count, std::uint32_t ms)
    {
        world.step = ms;
        for (int i = 0; i < count; ++i)
            runProcesses();
    }

    CombatSystem combat;
};

} // namespace

TEST_F(SummonLiftHealTest, FullHealHealsTheCasterToFullOnceItsEffectIsOverWhateverTheTarget)
{
    npcTable[0].maxHitPoints = 50;
    npcTable[0].hitPoints = 10;
    Spell* spell = magic.castSpell(avatar, SpellFullHeal::SpellNumber, creature, 0, -1, 16);
    ASSERT_NE(spell, nullptr);
    const int pid = spell->getPid();
    frames(1, 40);
    EXPECT_EQ(effects, std::vector<std::string>{"24 2 0 0"}) << "at the caster";
    frames(9, 250);
    EXPECT_EQ(spell->getResult(), 0) << "2250 ms: not yet";
    frames(1, 1);
    EXPECT_EQ(spell->getResult(), 1);
    frames(5, 100);
    EXPECT_EQ(npcTable[0].hitPoints, 10) << "while the effect runs";
    EXPECT_TRUE(callbacks.empty());
    world.destroy(spell->getCreatedItem().get());
    frames(1, 100);
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_EQ(npcTable[0].hitPoints, 50);
    EXPECT_EQ(callbacks, std::vector<std::string>{"24 1 0"});
}

TEST_F(SummonLiftHealTest, SummonRaisesTheCreatureOfTheHighFlagsHiddenAndFrozenThenReleasesAndCharmsIt)
{
    Combatant* raised = combat.addCombatant(202);
    Item* spot = marker(400, 0);
    Spell* spell = magic.castSpell(avatar, SpellSummonUndead::SpellNumber, spot, 202u << 16, -1, 16);
    ASSERT_NE(spell, nullptr);
    const int pid = spell->getPid();
    Item* creature = static_cast<SpellSummonUndead*>(spell)->getSummonedCreature().get();
    ASSERT_TRUE(Item::isLive(creature));
    EXPECT_EQ(creature->type(), 202);
    EXPECT_EQ(world.position(creature), (WorldPoint{400, 0, 0}));
    EXPECT_EQ(creature->flags() & SpellSummonUndead::CreatureFlags, SpellSummonUndead::CreatureFlags);
    EXPECT_EQ(world.getProperty(creature, 32), 255);
    EXPECT_NE(raised->frozen, 0);

    creature->setFlags(creature->flags() | Item::flagShown); // as it enters the fast area
    frames(1, 100);
    EXPECT_EQ(effects, std::vector<std::string>{"21 2 0 202"});
    EXPECT_NE(raised->frozen, 0) << "no clip: released on the next step";
    frames(1, 100);
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_EQ(raised->frozen, 0);
    EXPECT_TRUE(Item::isLive(creature)) << "the creature stays";
    EXPECT_EQ(callbacks, std::vector<std::string>{"21 0 0"});
    ASSERT_EQ(magic.activeSpells().size(), 1u);
    Spell* charm = magic.activeSpells().front().getSpell();
    ASSERT_NE(charm, nullptr);
    EXPECT_EQ(charm->getSpellId(), 17);
    EXPECT_EQ(charm->getTarget().get(), creature);
    EXPECT_EQ(charm->getCastFlags(), Spell::InstantCast);
}

TEST_F(SummonLiftHealTest, ASummonWithoutHighFlagsRaisesASkeletonOrAZombieAndOneEndedEarlyTakesItsCreatureAway)
{
    Combatant* skeleton = combat.addCombatant(SpellSummonUndead::Skeleton);
    Combatant* zombie = combat.addCombatant(SpellSummonUndead::Zombie);
    for (int i = 0; i < 6; ++i) {
        Spell* spell = magic.castSpell(avatar, SpellSummonUndead::SpellNumber, marker(), Spell::InstantCast, -1, -1);
        ASSERT_NE(spell, nullptr);
        Item* creature = static_cast<SpellSummonUndead*>(spell)->getSummonedCreature().get();
        ASSERT_TRUE(Item::isLive(creature));
        EXPECT_TRUE(creature->type() == SpellSummonUndead::Skeleton || creature->type() == SpellSummonUndead::Zombie)
            << creature->type();
        spell->fail();
        runProcesses();
        EXPECT_FALSE(Item::isLive(creature));
        EXPECT_EQ(skeleton->frozen, 0);
        EXPECT_EQ(zombie->frozen, 0);
    }
}

TEST_F(SummonLiftHealTest, RecordsRoundTripAndRefuseAnotherVersion)
{
    const struct {
        int spell;
        int procType;
        std::function<Spell*()> blank;
        long classBytes;
    } cases[] = {
        {24, 130, [] { return new SpellFullHeal; }, 20},
        {21, 127, [] { return new SpellSummonUndead; }, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spell);
        Spell* spell = magic.castSpell(avatar, c.spell, c.spell == 21 ? marker() : avatar, 0, -1, 16);
        ASSERT_NE(spell, nullptr);
        EXPECT_EQ(spell->getProcType(), c.procType);
        frames(1, 0);
        checkSpellRecord(*spell, c.blank, c.spell == 21 ? 24 : 20);
        spell->fail();
        runProcesses();
    }
}
