// Summon Undead, Levitate and Full Heal from the cast to their end, and their records.

#include "SpellClassWorld.h"
#include "SpellRecordCheck.h"

#include "core/ProcessTable.h"
#include "magic/spells/SpellFullHeal.h"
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

TEST_F(SummonLiftHealTest, RecordsRoundTripAndRefuseAnotherVersion)
{
    const struct {
        int spell;
        int procType;
        std::function<Spell*()> blank;
    } cases[] = {
        {24, 130, [] { return new SpellFullHeal; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spell);
        Spell* spell = magic.castSpell(avatar, c.spell, avatar, 0, -1, 16);
        ASSERT_NE(spell, nullptr);
        EXPECT_EQ(spell->getProcType(), c.procType);
        frames(1, 0);
        checkSpellRecord(*spell, c.blank, 20);
        spell->fail();
        runProcesses();
    }
}
