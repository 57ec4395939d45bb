// Summon Undead, Levitate and Full Heal from the cast to their end, and their records.

#include "SpellClassWorld.h"
#include "SpellRecordCheck.h"

#include "core/ProcessTable.h"
#include "magic/spells/SpellFullHeal.h"
#include "magic/spells/SpellLevitate.h"
#include "motion/supports/MovingSupport.h"
#include "talk/GlobalFlags.h"
#include "magic/spells/SpellSummonUndead.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs the three spells in the stepped test world with a combat system beside them, so that a test
// can add a Combatant for a creature and watch whether it is frozen. Tests end an effect by
// destroying the item that the spell created.
class SummonLiftHealTest : public SpellClassWorld {
protected:
    ~SummonLiftHealTest() override
    {
        // The body of the destructor runs before the members are destroyed, so processes ended
        // here still find combat alive.
        killAllProcesses();
        MovingSupport::destroyAll();
    }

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
    // The target is another creature, yet both the effect and the healing must go to the caster.
    Spell* spell = magic.castSpell(avatar, SpellFullHeal::SpellNumber, creature, 0, -1, 16);
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(SpellSummonUndead::summonedBy(spell).get(), nullptr) << "no summoning";
    const int pid = spell->getPid();
    frames(1, 40);
    EXPECT_EQ(effects, std::vector<std::string>{"24 2 0 0"}) << "at the caster";
    // Nine frames of 250 ms make exactly 2250 ms, which is not enough; one more millisecond is.
    // The 40 ms of the frame that started the effect do not count toward the wait.
    frames(9, 250);
    EXPECT_EQ(spell->getResult(), 0) << "2250 ms: not yet";
    frames(1, 1);
    EXPECT_EQ(spell->getResult(), 1);
    // Success is reported before the healing is done: the result is 1 while the hit points stay at
    // 10 until the effect's item has gone.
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
    // The upper 16 bits of the cast flags carry the creature's number. Here 202 << 16 is 13238272,
    // and the lower half is 0, so InstantCast is not set.
    Spell* spell = magic.castSpell(avatar, SpellSummonUndead::SpellNumber, spot, 202u << 16, -1, 16);
    ASSERT_NE(spell, nullptr);
    const int pid = spell->getPid();
    // The creature is there as soon as castSpell() returns, before any frame has run.
    Item* creature = static_cast<SpellSummonUndead*>(spell)->getSummonedCreature().get();
    ASSERT_TRUE(Item::isLive(creature));
    EXPECT_EQ(SpellSummonUndead::summonedBy(spell).get(), creature) << "what a casting creature is told";
    EXPECT_EQ(SpellSummonUndead::summonedBy(nullptr).get(), nullptr);
    EXPECT_EQ(creature->type(), 202);
    EXPECT_EQ(world.position(creature), (WorldPoint{400, 0, 0}));
    // Comparing the masked value with the mask itself requires every bit of CreatureFlags; a plain
    // test for nonzero would pass with just one.
    EXPECT_EQ(creature->flags() & SpellSummonUndead::CreatureFlags, SpellSummonUndead::CreatureFlags);
    EXPECT_EQ(world.getProperty(creature, 32), 255);
    EXPECT_NE(raised->frozen, 0);

    creature->setFlags(creature->flags() | Item::flagShown); // as it enters the fast area
    frames(1, 100);
    EXPECT_EQ(effects, std::vector<std::string>{"21 2 0 202"});
    EXPECT_NE(raised->frozen, 0) << "no clip: released on the next step";
    // This step releases the creature, ends the summoning and casts the charm.
    frames(1, 100);
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_EQ(raised->frozen, 0);
    EXPECT_TRUE(Item::isLive(creature)) << "the creature stays";
    EXPECT_EQ(callbacks, std::vector<std::string>{"21 0 0"});
    // The summoning has already left the list, so the single entry is the charm it cast on the
    // creature.
    ASSERT_EQ(magic.activeSpells().size(), 1u);
    Spell* charm = magic.activeSpells().front().getSpell();
    ASSERT_NE(charm, nullptr);
    EXPECT_EQ(charm->getSpellId(), 17);
    EXPECT_EQ(charm->getTarget().get(), creature);
    // Equality shows that the creature number in the upper half is not passed on to the charm.
    EXPECT_EQ(charm->getCastFlags(), Spell::InstantCast);
}

TEST_F(SummonLiftHealTest, ASummonWithoutHighFlagsRaisesASkeletonOrAZombieAndOneEndedEarlyTakesItsCreatureAway)
{
    Combatant* skeleton = combat.addCombatant(SpellSummonUndead::Skeleton);
    Combatant* zombie = combat.addCombatant(SpellSummonUndead::Zombie);
    // Each round may raise either kind, so both are accepted every time. The test does not demand
    // that both turn up in the six rounds.
    for (int i = 0; i < 6; ++i) {
        Spell* spell = magic.castSpell(avatar, SpellSummonUndead::SpellNumber, marker(), Spell::InstantCast, -1, -1);
        ASSERT_NE(spell, nullptr);
        Item* creature = static_cast<SpellSummonUndead*>(spell)->getSummonedCreature().get();
        ASSERT_TRUE(Item::isLive(creature));
        EXPECT_TRUE(creature->type() == SpellSummonUndead::Skeleton || creature->type() == SpellSummonUndead::Zombie)
            << creature->type();
        spell->fail();
        // fail() is followed by one frame before the creature is expected to be gone. Both
        // combatants are checked, since either could be the one that was frozen.
        runProcesses();
        EXPECT_FALSE(Item::isLive(creature));
        EXPECT_EQ(skeleton->frozen, 0);
        EXPECT_EQ(zombie->frozen, 0);
    }
}

TEST_F(SummonLiftHealTest, LevitateIsRefusedToTheAvatarWhileFlag752IsSet)
{
    GlobalFlags::set(SpellLevitate::BlockedFlag, true);
    EXPECT_EQ(magic.castSpell(avatar, SpellLevitate::SpellNumber, avatar, Spell::InstantCast, -1, 16), nullptr);
    EXPECT_EQ(world.messages, std::vector<std::string>{"The spell mysteriously failed."});
    // The flag is still set here, so this shows that it bars the avatar and not other casters.
    EXPECT_TRUE(SpellLevitate::canCastOn(creature, creature));
}

TEST_F(SummonLiftHealTest, LevitateLiftsTheCasterOnAPlatformAtTheContactOrTheClipsEndAndStopsItAfterTheEffect)
{
    // Covers the ways the lift can start: at once without a clip, at the clip's contact, or at the
    // end of a clip that has none.
    const struct {
        const char* name;
        int clip; // -1: no model
    } cases[] = {{"no clip: at once", -1}, {"contact", ContactClip}, {"clip without contact", SilentClip}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        effects.clear();
        callbacks.clear();
        if (c.clip != -1)
            giveModel(avatar);
        Spell* spell = magic.castSpell(avatar, SpellLevitate::SpellNumber, avatar, Spell::InstantCast, c.clip, 16);
        ASSERT_NE(spell, nullptr);
        const int pid = spell->getPid();
        // Without a clip the spell must get there with no time passing at all. With one, each
        // frame is 80 ms, and 30 of them give the clip up to 2400 ms to reach its contact or its
        // end.
        for (int i = 0; i < 30 && spell->getResult() == 0; ++i)
            advance(c.clip == -1 ? 0 : 80);
        ASSERT_EQ(spell->getResult(), 1);
        Item* platform = static_cast<SpellLevitate*>(spell)->getPlatform().get();
        ASSERT_TRUE(Item::isLive(platform));
        EXPECT_EQ(platform->type(), SpellLevitate::PlatformType);
        EXPECT_EQ(world.position(platform), world.position(avatar));
        const MovingSupport* support = MovingSupport::findCarrying(avatar);
        ASSERT_NE(support, nullptr);
        // The same support must be found from the rider and from the platform; this is what ties
        // the two together.
        EXPECT_EQ(MovingSupport::findBySupport(platform), support);
        EXPECT_EQ(effects, std::vector<std::string>{"22 2 0 5129 150"});
        EXPECT_EQ(callbacks, std::vector<std::string>{"22 0 0"}) << "reported as the lift starts";

        // The avatar gets an upward speed by hand, so that the zero at the end proves that the
        // spell stopped it.
        world.state(avatar).linear = Vector3(0, 0, 5);
        runProcesses();
        ASSERT_NE(getProcess(pid), nullptr) << "while the lift runs";
        world.destroy(spell->getCreatedItem().get());
        runProcesses();
        EXPECT_EQ(getProcess(pid), nullptr);
        EXPECT_EQ(world.state(avatar).linear, Vector3()) << "the caster's motion stopped";
        // Otherwise findCarrying() in the next case could find the support of this one.
        MovingSupport::destroyAll();
        world.elements.erase(avatar);
    }
}

TEST_F(SummonLiftHealTest, RecordsRoundTripAndRefuseAnotherVersion)
{
    const struct {
        int spell;
        int procType;
        // Each lambda returns a pointer to a different class; std::function brings them to one
        // type so that they fit in one table.
        std::function<Spell*()> blank;
        long classBytes;
    } cases[] = {
        {24, 130, [] { return new SpellFullHeal; }, 20},
        {21, 127, [] { return new SpellSummonUndead; }, 24},
        {22, 128, [] { return new SpellLevitate; }, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spell);
        // The summoning is aimed at a spot, the other two at the avatar.
        Spell* spell = magic.castSpell(avatar, c.spell, c.spell == 21 ? marker() : avatar, 0, -1, 16);
        ASSERT_NE(spell, nullptr);
        EXPECT_EQ(spell->getProcType(), c.procType);
        // One frame of 0 ms lets the spell act once before it is saved, without moving its timers.
        frames(1, 0);
        checkSpellRecord(*spell, c.blank, c.classBytes);
        spell->fail();
        runProcesses();
    }
}
