// Death: who may be targeted, the drain over the frames of its window by frame step and resistance
// (totals, the caster's cost, shrinking and the final blow only when lethal), its finish, the
// mended ends and its record.

#include "SpellClassWorld.h"
#include "SpellRecordCheck.h"

#include "core/ProcessTable.h"
#include "magic/spells/SpellDeath.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Version, cost, lethal byte, four floats, drained amount and four reserved words.
constexpr long ClassBytes = 4 + 2 + 1 + 16 + 2 + 16;

// Sets up a caster with 80 hit points and a creature with 40 that has a combatant, then drives
// Death by hand through game time. castAndStrike brings a cast to the start of its drain without
// using any time. The tests then set world.step, run the process table and read the outcome from
// the blows, the victim's frozen state, the scale and the callbacks. The NPC records and the
// recorded effects and callbacks outlast a single cast, so tests that loop over casts reset what
// they compare.
class DeathSpellTest : public SpellClassWorld {
protected:
    DeathSpellTest()
    {
        victim = combat.addCombatant(CreatureType);
        NPCRecord& v = npcTable[CreatureType];
        v.hitPoints = v.maxHitPoints = v.baseMaxHitPoints = 40;
        npcTable[0].hitPoints = npcTable[0].maxHitPoints = 80;
    }
    // This body runs before the members and the base fixture are destroyed, so no spell process
    // outlives the combatant it may have frozen.
    ~DeathSpellTest() override { killAllProcesses(); }

    // Casts at the creature and runs both effects through to the drain.
    Spell* castAndStrike()
    {
        Spell* spell = magic.castSpell(avatar, SpellDeath::SpellNumber, creature, Spell::InstantCast, -1, 16);
        if (!spell)
            return nullptr;
        // With a step of 0 neither run below uses up game time, so the caller's own steps measure
        // the drain from its beginning.
        world.step = 0;
        runProcesses();
        // The spell waits for its first effect's item to go. Destroying the item by hand lets the
        // second run start the strike effect, variant 3.
        world.destroy(spell->getCreatedItem().get());
        runProcesses();
        return spell;
    }

    CombatSystem combat;
    Combatant* victim = nullptr;
};

} // namespace

TEST_F(DeathSpellTest, OnlyWeakMortalNpcsWithACombatantCanBeTargeted)
{
    // Type 8 was given no combatant. The flags and maximum in its row go to CreatureType's record,
    // not to its own.
    Item* noCombatant = world.add(8, {250, 0, 0});
    const struct {
        const char* name;
        Item* target;
        std::uint32_t flags;
        int baseMax;
        bool castable;
    } cases[] = {
        {"weak NPC", creature, 0, 99, true},
        {"invulnerable", creature, NPCRecord::flagInvulnerable, 40, false},
        {"base maximum 100", creature, 0, 100, false},
        {"no combatant", noCombatant, 0, 40, false},
        {"an item", plain, 0, 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields are written for each row, so the invulnerable flag of one row does not leak
        // into the next. The limit lies between 99, which passes, and 100, which fails.
        npcTable[CreatureType].flags = c.flags;
        npcTable[CreatureType].baseMaxHitPoints = static_cast<std::uint16_t>(c.baseMax);
        EXPECT_EQ(SpellDeath::canCastOn(avatar, c.target), c.castable);
    }
    Item* immune = itemBasedOn(SpellDeath::ImmuneBaseType);
    EXPECT_FALSE(SpellDeath::canCastOn(avatar, immune));
}

// The window pays the whole cost, and the whole drain of a victim that survives it, at any frame
// length: frames too short to be worth a point add up. A victim that cannot survive takes the
// final blow at the window's end instead of its last points.
TEST_F(DeathSpellTest, TheDrainIsPaidFrameByFrameAndOnlyALethalOneShrinksAndKills)
{
    // The totals fit a window from 2500 to 4000 ms. At 100 ms a frame takes 40 / 15 = 2.67 points,
    // so fourteen frames give 37 and the fifteenth is the final blow. At 10 ms a frame is worth
    // 0.27 points, and all but the last add up to 39.
    const struct {
        const char* name;
        int creatureType; // 0: death multiplier 1.0, 2: 0.5
        std::uint32_t stepMs;
        bool lethal;
        int drained;
        int paid;
    } cases[] = {
        {"lethal, 100 ms frames", 0, 100, true, 37, 60},
        {"resisted, 100 ms frames", 2, 100, false, 40, 60},
        {"resisted, 250 ms frames", 2, 250, false, 40, 60},
        {"lethal, frames too short to take a point each", 0, 10, true, 39, 60},
        {"resisted, frames too short to take a point each", 2, 30, false, 40, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        effects.clear();
        NPCRecord& v = npcTable[CreatureType];
        // The multiplier must be in place before the cast, because lethality is already read right
        // after the strike. The drain is 40 either way: at 1.0 it matches the victim's 40 hit
        // points, at 0.5 it comes to 20.
        v.creatureType = c.creatureType;
        v.hitPoints = 40;
        // A lethal row leaves the creature shrunk, and a resisted row expects full scale at its
        // end.
        world.setScale(creature, Vector3(1, 1, 1), true);
        Spell* cast = castAndStrike();
        ASSERT_NE(cast, nullptr);
        auto* spell = static_cast<SpellDeath*>(cast);
        EXPECT_EQ(effects, (std::vector<std::string>{"25 2 0 7", "25 3 0 7"}));
        EXPECT_NE(victim->frozen, 0);
        EXPECT_EQ(spell->getDrainAmount(), 40);
        EXPECT_EQ(spell->getCasterCost(), 60);
        EXPECT_EQ(spell->isLethal(), c.lethal);

        int drained = 0, paid = 0, finalBlows = 0;
        world.step = c.stepMs;
        // t is the time before the run, so the runs cover at least 4000 ms even when the step does
        // not divide it: 30 ms gives 134 runs and 4020 ms.
        for (std::uint32_t t = 0; t < 4000; t += c.stepMs) {
            // Comparing the blow counts around a run shows whether it dealt a blow. Just the last
            // blow is read, so the sums count one blow per side and frame.
            const int victimBlows = v.blows(), casterBlows = npcTable[0].blows();
            runProcesses();
            if (v.blows() > victimBlows) {
                EXPECT_EQ(v.lastBlow().damageBits, SpellDeath::DamageBits);
                // The whole drain is 40 points, so an amount of 255 or more can only be the final
                // blow.
                if (v.lastBlow().amount >= 255)
                    ++finalBlows;
                else
                    drained += v.lastBlow().amount;
            }
            if (npcTable[0].blows() > casterBlows)
                paid += npcTable[0].lastBlow().amount;
        }
        EXPECT_EQ(drained, c.drained);
        EXPECT_EQ(paid, c.paid);
        EXPECT_EQ(finalBlows, c.lethal ? 1 : 0);
        EXPECT_EQ(victim->frozen, 0) << "released at 4000 ms";
        if (c.lethal)
            EXPECT_LT(world.scale(creature).z, 0.1f);
        else
            EXPECT_FLOAT_EQ(world.scale(creature).z, 1.0f);
        EXPECT_EQ(spell->getStage(), 3);
        // The spell is still at stage 3 after the window, so it is ended here and removed by the
        // next run before another row casts.
        spell->fail();
        runProcesses();
    }
}

TEST_F(DeathSpellTest, TheSpellFinishesAfterTenSecondsOnceItsEffectIsOverAndATargetGoneMovesItOn)
{
    for (bool targetGoes : {false, true}) {
        SCOPED_TRACE(targetGoes);
        callbacks.clear();
        npcTable[CreatureType].hitPoints = 40;
        Spell* spell = castAndStrike();
        ASSERT_NE(spell, nullptr);
        const int pid = spell->getPid();
        // Three runs reach 3000 ms, before the release at 4000 ms, so the target disappears in
        // mid-course. The eight after them reach 11000 ms, past the ten seconds.
        world.step = 1000;
        for (int i = 0; i < 3; ++i)
            runProcesses();
        if (targetGoes)
            world.destroy(creature);
        for (int i = 0; i < 8; ++i)
            runProcesses();
        ASSERT_NE(getProcess(pid), nullptr) << "the strike effect runs on";
        world.destroy(spell->getCreatedItem().get());
        runProcesses();
        EXPECT_EQ(getProcess(pid), nullptr);
        EXPECT_EQ(callbacks, std::vector<std::string>{"25 1 0"});
        // Gives the fixture's creature pointer a live item again after the destroyed one.
        if (targetGoes)
            creature = world.add(CreatureType, {200, 0, 0});
    }
}

TEST_F(DeathSpellTest, ADeathEndedBeforeItsReleaseUnfreezesItsTarget)
{
    Spell* spell = castAndStrike();
    ASSERT_NE(spell, nullptr);
    ASSERT_NE(victim->frozen, 0);
    // No process runs between this call and the check, so ending the spell must itself release the
    // victim.
    spell->fail();
    EXPECT_EQ(victim->frozen, 0);
}

TEST_F(DeathSpellTest, RecordsRoundTripAndAWindowThatDoesNotOpenIsRefused)
{
    Spell* spell = castAndStrike();
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(spell->getProcType(), SpellDeath::ProcType);
    checkSpellRecord(*spell, [] { return new SpellDeath; }, ClassBytes, [](const Spell& loaded) {
        const auto& death = static_cast<const SpellDeath&>(loaded);
        EXPECT_EQ(death.getDrainAmount(), 40);
        EXPECT_EQ(death.getCasterCost(), 60);
        EXPECT_TRUE(death.isLethal());
    });

    // drainEndMs (after the Spell record, version, cost and lethal byte) set to the start: refused.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    ASSERT_EQ(spell->save(file.get()), 1);
    const long size = std::ftell(file.get());
    // Skips the version (4 bytes), cost (2) and lethal byte (1) of the 41 class bytes, which puts
    // the write 34 bytes before the end of the record.
    std::fseek(file.get(), size - ClassBytes + 4 + 2 + 1, SEEK_SET);
    const float start = 2500.0f;
    std::fwrite(&start, sizeof start, 1, file.get());
    std::rewind(file.get());
    // Registration is off during construction so that the unique_ptr alone owns the loaded spell
    // and the process table never runs it.
    setProcessRegistrationEnabled(false);
    std::unique_ptr<Spell> loaded(new SpellDeath);
    setProcessRegistrationEnabled(true);
    EXPECT_EQ(loaded->load(file.get()), 0);
}
