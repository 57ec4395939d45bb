// castSpell's checks in order: the time-stop block, negated elements, weather spells, one-at-a-time
// spells, targets, dispelling a lasting spell, the class check and payment.

#include "MagicWorld.h"

#include "core/ProcessTable.h"
#include "npc/ArmourTable.h"
#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "world/Item.h"

#include <functional>

namespace {

class CastSpellTest : public MagicWorld {};

enum class TargetKind { None, Marker, Plain, Creature, Avatar };

struct CastCase {
    const char* name;
    std::function<void(CastSpellTest&)> setup;
    bool byCreature;
    int spell;
    std::uint32_t castFlags;
    TargetKind target;
    bool made;
    bool failed;
    int manaLeft;   // the caster's
};

} // namespace

TEST_F(CastSpellTest, TableOfCasts)
{
    auto flag = [](int n) { return [n](CastSpellTest&) { GlobalFlags::set(n, 1); }; };
    auto running = [](int spell, bool byCreature = false) {
        return [spell, byCreature](CastSpellTest& t) {
            t.magic.castSpell(byCreature ? t.creature : t.avatar, spell, nullptr, 1, -1, 0);
        };
    };
    auto mana = [](int n) { return [n](CastSpellTest&) { npcTable[0].mana = static_cast<std::uint16_t>(n); }; };
    const std::function<void(CastSpellTest&)> nothing = [](CastSpellTest&) {};
    const CastCase cases[] = {
        {"earth passes while air is negated", flag(366), false, 1, 0, TargetKind::Marker, true, false, 100},
        {"air is negated", flag(366), false, 2, 0, TargetKind::Marker, false, true, 100},
        {"air of circle 3 is negated", flag(366), false, 6, 0, TargetKind::Plain, false, true, 100},
        {"a creature ignores negation", flag(366), true, 2, 0, TargetKind::Marker, true, false, 100},
        {"all magic negated blocks time stop", flag(369), false, 29, 0, TargetKind::None, false, true, 100},
        {"time stop blocks other spells silently", running(29), false, 7, 0, TargetKind::None, false, false, 100},
        {"time stop again dispels it", [](CastSpellTest& t) { t.magic.castSpell(t.avatar, 29, nullptr, 0, -1, 0); },
         false, 29, 0, TargetKind::None, false, false, 80},
        {"fog ends acid rain", running(36, true), false, 16, 0, TargetKind::None, true, false, 85},
        {"a second frost storm fails", running(32, true), false, 32, 0, TargetKind::None, false, true, 100},
        {"one levitation at a time", running(22, true), false, 22, 0, TargetKind::None, false, true, 100},
        {"stone needs a marker", nothing, false, 1, 0, TargetKind::Plain, false, true, 100},
        {"ignite takes any item", nothing, false, 3, 0, TargetKind::Plain, true, false, 100},
        {"ignite needs a target", nothing, false, 3, 0, TargetKind::None, false, true, 100},
        {"lightning bolt takes an NPC", nothing, false, 10, 0, TargetKind::Creature, true, false, 95},
        {"lightning bolt takes no plain item", nothing, false, 10, 0, TargetKind::Plain, false, true, 100},
        {"charm without a combat target fails", nothing, false, 17, 0, TargetKind::None, false, true, 100},
        {"light again dispels the first", [](CastSpellTest& t) { t.magic.castSpell(t.avatar, 7, nullptr, 0, -1, 0); },
         false, 7, 0, TargetKind::None, false, false, 95},
        {"exactly enough mana leaves none", mana(5), false, 7, 0, TargetKind::None, true, false, 0},
        {"too little mana fails", mana(4), false, 7, 0, TargetKind::None, false, true, 4},
        {"an instant cast needs no mana", mana(0), false, 13, 1, TargetKind::Marker, true, false, 0},
        {"armour set 7 pays a quarter", [](CastSpellTest&) { wornArmourSets[3] = 7; }, false, 13, 0,
         TargetKind::Marker, true, false, 93},
        {"armour set 7 pays at least 1", [](CastSpellTest&) { wornArmourSets[3] = 7; }, false, 10, 0,
         TargetKind::Creature, true, false, 99},
        {"spells 37 to 46 make nothing", nothing, false, 40, 0, TargetKind::Marker, false, false, 100},
    };
    for (const CastCase& c : cases) {
        SCOPED_TRACE(c.name);
        killAllProcesses();
        initProcessTable();
        magic.clearActiveList();
        GlobalFlags::clear();
        wornArmourSets.fill(0);
        npcTable[0].mana = 100;
        npcTable[CreatureType].mana = 100;
        c.setup(*this);
        // Spells the setup left running and failures it caused are not this cast's.
        for (Process* p = firstProcess(-1); p; p = nextProcess())
            if (std::string(p->getName()) == "SpellFailure")
                p->terminate();
        runProcesses();
        Item* target = nullptr;
        switch (c.target) {
        case TargetKind::None: break;
        case TargetKind::Marker: target = marker(); break;
        case TargetKind::Plain: target = plain; break;
        case TargetKind::Creature: target = creature; break;
        case TargetKind::Avatar: target = avatar; break;
        }
        Item* caster = c.byCreature ? creature : avatar;
        Spell* made = magic.castSpell(caster, c.spell, target, c.castFlags, -1, 0);
        EXPECT_EQ(made != nullptr, c.made);
        EXPECT_EQ(failures(), c.failed ? 1 : 0);
        EXPECT_EQ(npcTable[caster->type()].mana, c.manaLeft);
        if (made) {
            EXPECT_EQ(made->getSpellId(), c.spell);
        }
    }
}

TEST_F(CastSpellTest, WeatherAndDispelEndTheRunningSpell)
{
    Spell* rain = magic.castSpell(creature, 36, nullptr, 1, -1, 0);
    ASSERT_NE(rain, nullptr);
    ASSERT_NE(magic.castSpell(avatar, 16, nullptr, 0, -1, 0), nullptr);
    EXPECT_TRUE(rain->hasFlag(Process::FlagTerminated));

    Spell* light = magic.castSpell(avatar, 7, nullptr, 0, -1, 0);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(magic.castSpell(avatar, 7, nullptr, 0, -1, 0), nullptr);
    EXPECT_TRUE(light->hasFlag(Process::FlagTerminated));
}

TEST_F(CastSpellTest, RefusedForLackOfManaDestroysTheMarkerAndTheFailureEnds)
{
    npcTable[0].mana = 0;
    Item* place = marker();
    EXPECT_EQ(magic.castSpell(avatar, 13, place, 0, -1, 16), nullptr);
    EXPECT_FALSE(Item::isLive(place));
    EXPECT_EQ(failures(), 1);
    runProcesses();
    runProcesses();
    EXPECT_EQ(failures(), 0);
    ASSERT_EQ(callbacks.size(), 1u);
    EXPECT_EQ(callbacks[0], "9889 0 0");
}

TEST_F(CastSpellTest, AnInstantCastConsumesTheMatchingReadiedItem)
{
    Item* scroll = world.add(5344, {0, 0, 0}, 0x10 | Item::flagContained);   // spell 9
    magic.setReadiedSpellItem(scroll);
    Spell* barrier = magic.castSpell(avatar, 9, marker(), 1, -1, 0);
    ASSERT_NE(barrier, nullptr);
    EXPECT_EQ(barrier->getCastFlags(), 9u);
    EXPECT_FALSE(Item::isLive(scroll));
    EXPECT_TRUE(magic.readiedSpellItem().isNull());
    EXPECT_EQ(world.containerRefreshes, 1);

    // Another spell's item stays readied.
    Item* other = world.add(5335, {0, 0, 0});
    magic.setReadiedSpellItem(other);
    ASSERT_NE(magic.castSpell(avatar, 9, marker(), 1, -1, 0), nullptr);
    EXPECT_TRUE(Item::isLive(other));
    EXPECT_EQ(magic.readiedSpellItem().get(), other);
}

TEST_F(CastSpellTest, BadCallsStartNothing)
{
    EXPECT_EQ(magic.castSpell(avatar, 0, nullptr, 0, -1, 0), nullptr);
    EXPECT_EQ(magic.castSpell(avatar, 48, nullptr, 0, -1, 0), nullptr);
    EXPECT_EQ(magic.castSpell(nullptr, 1, marker(), 0, -1, 0), nullptr);
    world.destroy(plain);
    EXPECT_EQ(magic.castSpell(plain, 1, marker(), 0, -1, 0), nullptr);
    EXPECT_EQ(failures(), 0);
}

TEST_F(CastSpellTest, DamageAddsTheIntelligenceBonusOfALiveCaster)
{
    npcTable[0].intelligence = 3;
    for (int i = 0; i < 20; ++i) {
        const int roll = magic.rollDamage(1, avatar);
        EXPECT_GE(roll, 9);
        EXPECT_LE(roll, 11);
    }
    world.destroy(avatar);
    for (int i = 0; i < 20; ++i) {
        const int roll = magic.rollDamage(1, avatar);
        EXPECT_GE(roll, 1);
        EXPECT_LE(roll, 3);
    }
}

TEST_F(CastSpellTest, APaidSpellTakesTheRowsManaOrNothingWhenShort)
{
    const struct {
        int mana;
        int spell;
        bool paid;
        int left;
    } cases[] = {
        {100, 10, true, 95},   // lightning bolt costs 5
        {5, 10, true, 0},
        {4, 10, false, 4},
        {100, 999, false, 100},   // no such spell
    };
    for (const auto& c : cases) {
        npcTable[0].mana = static_cast<std::uint16_t>(c.mana);
        EXPECT_EQ(magic.payForSpell(avatar, c.spell), c.paid) << c.mana << " " << c.spell;
        EXPECT_EQ(npcTable[0].mana, c.left) << c.mana << " " << c.spell;
    }
}
