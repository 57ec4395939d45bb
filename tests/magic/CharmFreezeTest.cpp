// Charm and Freeze from the cast to their end: the combat calls, the timed forms counted in game
// time, the charm's hand-over between two charms of one caster and target, and their records.

#include "SpellClassWorld.h"
#include "SpellRecordCheck.h"

#include "core/ProcessTable.h"
#include "magic/spells/SpellCharm.h"
#include "magic/spells/SpellFreeze.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class CharmFreezeTest : public SpellClassWorld {
protected:
    CharmFreezeTest() { charmed = combat.addCombatant(CreatureType); }
    ~CharmFreezeTest() override { killAllProcesses(); }

    // Runs the spells frames times with a frame step of ms.
    void frames(int count, std::uint32_t ms)
    {
        world.step = ms;
        for (int i = 0; i < count; ++i)
            runProcesses();
    }

    CombatSystem combat;
    Combatant* charmed = nullptr;
};

} // namespace

TEST_F(CharmFreezeTest, CharmTargetsOnlyNpcsAndNeverNpc160ForTheAvatar)
{
    Item* npc160 = world.add(SpellCharm::UncharmableType, {400, 0, 0});
    const struct {
        Item* caster;
        Item* target;
        bool castable;
    } cases[] = {
        {avatar, creature, true}, {avatar, npc160, false}, {creature, npc160, true}, {avatar, plain, false},
        {avatar, nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpellCharm::canCastOn(c.caster, c.target), c.castable)
            << (c.caster ? c.caster->type() : -1) << " on " << (c.target ? c.target->type() : -1);
}

TEST_F(CharmFreezeTest, InstantCharmLastsFifteenSecondsOfGameTimeAndThenRestoresTheAllegiance)
{
    Spell* spell = magic.castSpell(avatar, SpellCharm::SpellNumber, creature, Spell::InstantCast, -1, 16);
    ASSERT_NE(spell, nullptr);
    EXPECT_STREQ(spell->getName(), "ItemCharm");
    const int pid = spell->getPid();
    frames(1, 0);
    EXPECT_EQ(effects, std::vector<std::string>{"17 2 0 7"});
    EXPECT_EQ(charmed->charmer, 0);
    EXPECT_NE(npcTable[CreatureType].flags & NPCFlag::Charmed, 0u);
    Item* effect = spell->getCreatedItem().get();
    ASSERT_TRUE(Item::isLive(effect));

    frames(20, 0);
    frames(14, 1000);
    frames(1, 999);
    ASSERT_NE(getProcess(pid), nullptr) << "14999 ms";
    frames(1, 1);
    EXPECT_EQ(getProcess(pid), nullptr) << "15000 ms";
    EXPECT_EQ(charmed->charmer, -1);
    EXPECT_FALSE(Item::isLive(effect));
    EXPECT_EQ(callbacks.size(), 1u);
}

TEST_F(CharmFreezeTest, AnNpcCharmsWithoutAnEffectAndTheCharmEndsWhenTheTargetDiesOrTheCasterGoes)
{
    Item* wolf = world.add(8, {250, 0, 0});
    Combatant* wolfCombatant = combat.addCombatant(8);
    for (bool casterGoes : {false, true}) {
        SCOPED_TRACE(casterGoes);
        effects.clear();
        npcTable[8].flags &= ~NPCRecord::flagDead;
        Item* caster = casterGoes ? world.add(9, {0, 100, 0}) : creature;
        npcTable[caster->type()].mana = 100;
        Spell* spell = magic.castSpell(caster, SpellCharm::SpellNumber, wolf, Spell::InstantCast, -1, -1);
        ASSERT_NE(spell, nullptr);
        const int pid = spell->getPid();
        frames(3, 100);
        EXPECT_TRUE(effects.empty());
        EXPECT_EQ(spell->getCreatedItem().get(), nullptr);
        EXPECT_EQ(wolfCombatant->charmer, caster->type());
        if (casterGoes)
            world.destroyItem(caster);
        else
            npcTable[8].flags |= NPCRecord::flagDead;
        frames(1, 100);
        EXPECT_EQ(getProcess(pid), nullptr);
        EXPECT_EQ(wolfCombatant->charmer, -1) << "lifted by the deleted process";
    }
}

TEST_F(CharmFreezeTest, AnInstantCharmQueuedAheadTakesTheRunningCharmsStageAndEffectAndHandsThemBack)
{
    Spell* running = magic.castSpell(avatar, SpellCharm::SpellNumber, creature, 0, -1, -1);
    ASSERT_NE(running, nullptr);
    frames(3, 0);
    ASSERT_EQ(running->getStage(), 5);
    Item* effect = running->getCreatedItem().get();
    ASSERT_TRUE(Item::isLive(effect));

    Spell* ahead = magic.castSpell(avatar, SpellCharm::SpellNumber, creature, Spell::InstantCast, -1, -1);
    ASSERT_NE(ahead, nullptr);
    EXPECT_EQ(ahead->getResult(), 1);
    EXPECT_EQ(ahead->getStage(), 5);
    EXPECT_EQ(ahead->getCreatedItem().get(), effect);
    const int pid = ahead->getPid();
    frames(16, 1000);
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_EQ(effects.size(), 1u) << "no second effect";
    EXPECT_TRUE(Item::isLive(effect)) << "the effect lives on with the running charm";
    EXPECT_EQ(running->getCreatedItem().get(), effect);
    EXPECT_EQ(running->getStage(), 5);
    // As built: the handing charm's deletion lifted the charm, and the running one does not charm anew.
    EXPECT_EQ(charmed->charmer, -1);
    frames(2, 0);
    EXPECT_EQ(charmed->charmer, -1);
}

TEST_F(CharmFreezeTest, FreezeHoldsAnNpcWhileTheIceLastsThenReleasesAndDamagesItOnce)
{
    const struct {
        const char* name;
        Item* target;
        bool frozen;
    } cases[] = {{"an NPC", creature, true}, {"an item", plain, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        effects.clear();
        callbacks.clear();
        const int blows = npcTable[CreatureType].blows();
        Spell* spell = magic.castSpell(avatar, SpellFreeze::SpellNumber, c.target, 0, -1, 16);
        ASSERT_NE(spell, nullptr);
        const int pid = spell->getPid();
        frames(3, 100);
        EXPECT_EQ(effects, std::vector<std::string>{"20 2 0 " + std::to_string(c.target->type())});
        EXPECT_EQ(callbacks, std::vector<std::string>{"20 0 0"}) << "no clip: reported at once, still starting";
        EXPECT_EQ(charmed->frozen != 0, c.frozen);
        EXPECT_EQ(npcTable[CreatureType].blows(), blows);
        world.destroy(spell->getCreatedItem().get());
        frames(1, 100);
        EXPECT_EQ(getProcess(pid), nullptr);
        EXPECT_EQ(charmed->frozen, 0);
        EXPECT_EQ(npcTable[CreatureType].blows(), blows + (c.frozen ? 1 : 0));
        if (c.frozen) {
            EXPECT_EQ(npcTable[CreatureType].lastBlow().damageBits, SpellFreeze::DamageBits);
            EXPECT_EQ(npcTable[CreatureType].lastBlow().attacker, 0);
        }
    }
}

TEST_F(CharmFreezeTest, AFreezeEndedFromOutsideOrLosingItsCasterReleasesItsTarget)
{
    for (bool casterGoes : {false, true}) {
        SCOPED_TRACE(casterGoes);
        Item* caster = casterGoes ? world.add(9, {0, 100, 0}) : avatar;
        npcTable[caster->type()].mana = 100;
        Spell* spell = magic.castSpell(caster, SpellFreeze::SpellNumber, creature, 0, -1, -1);
        ASSERT_NE(spell, nullptr);
        const int pid = spell->getPid();
        frames(2, 100);
        ASSERT_NE(charmed->frozen, 0);
        if (casterGoes)
            world.destroyItem(caster);
        else
            spell->fail();
        frames(1, 100);
        EXPECT_EQ(getProcess(pid), nullptr);
        EXPECT_EQ(charmed->frozen, 0);
    }
}

TEST_F(CharmFreezeTest, AFreezeOfACasterOfBaseType46ReportsAtEvent234NotAtItsContact)
{
    Item* caster = itemBasedOn(SpellFreeze::LateReportBaseType, {0, 100, 0});
    Spell* spell = magic.castSpell(caster, SpellFreeze::SpellNumber, creature, Spell::InstantCast, -1, 16);
    ASSERT_NE(spell, nullptr);
    spell->onCastContact(spell->getCastAnimation(), SpellFreeze::ContactEvent);
    EXPECT_TRUE(callbacks.empty());
    EXPECT_EQ(spell->getResult(), 1);
    EXPECT_EQ(spell->getStage(), 2);
    spell->onCastContact(spell->getCastAnimation(), SpellFreeze::ReportEvent);
    EXPECT_EQ(callbacks.size(), 1u);
}

TEST_F(CharmFreezeTest, RecordsRoundTripAndRefuseAnotherVersion)
{
    const struct {
        int spell;
        std::uint32_t flags;
        const char* name;
        std::function<Spell*()> blank;
    } cases[] = {
        {SpellCharm::SpellNumber, Spell::InstantCast, "ItemCharm", [] { return new SpellCharm; }},
        {SpellFreeze::SpellNumber, 0, "SpellFreeze", [] { return new SpellFreeze; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spell);
        Spell* spell = magic.castSpell(avatar, c.spell, creature, c.flags, -1, 16);
        ASSERT_NE(spell, nullptr);
        EXPECT_EQ(spell->getProcType(), 106 + c.spell);
        frames(2, 0);
        checkSpellRecord(*spell, c.blank, 20,
                         [&](const Spell& loaded) { EXPECT_STREQ(loaded.getName(), c.name); });
        spell->fail();
        runProcesses();
    }
}
