// Crystal Barrier (its placement check and its phases), Lightning Bolt (its release and damage)
// and Cure from the cast to their end, and their records.

#include "SpellClassWorld.h"
#include "SpellRecordCheck.h"

#include "core/ProcessTable.h"
#include "magic/Spell.h"
#include "magic/spells/SpellCrystalBarrier.h"
#include "magic/spells/SpellCure.h"
#include "magic/spells/SpellLightningBolt.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "world/Item.h"

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using BarrierBoltCureTest = SpellClassWorld;

// Casts three spells in the shared fixture world, steps the process table by hand and compares the
// text lines collected in effects, callbacks and damage. Nothing advances between steps, so the
// number of passes is part of what is tested. Lines from one row would spoil the next, which is
// why the table-driven tests clear the lists before each cast. The last test leaves the phases
// aside and checks the process type and the saved record of each spell.
bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

// Asks only whether the cast is allowed; nothing is cast. An NPC's height relative to the marker
// decides as well as its distance: 40 above blocks, while 80 above or 10 below does not.
TEST_F(BarrierBoltCureTest, BarrierPlacementAgainstCrystalsAndNpcs)
{
    Element wide;
    wide.radius = 30.0f;
    const struct {
        const char* name;
        int type;       // of the item near the marker; -1 none
        WorldPoint at;  // its offset from the marker
        bool castable;
    } cases[] = {
        {"nothing near", -1, {0, 0, 0}, true},
        {"a crystal 50 away", 4879, {50, 0, 0}, false},
        {"a plain item on the spot", 3000, {0, 0, 0}, true},
        {"an NPC on the spot at the same height", 30, {0, 0, 0}, true},
        {"an NPC a little higher", 30, {0, 0, 40}, false},
        {"an NPC 80 higher", 30, {0, 0, 80}, true},
        {"an NPC below", 30, {0, 0, -10}, true},
        {"an NPC beyond its radius and 80", 30, {0, 0, 0}, true},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a marker 10000 further along, so items left by earlier rows are too far
        // away to matter.
        const int x = 10000 * ++row;
        Item* place = marker(x, 0);
        if (c.type >= 0) {
            Item* near = world.add(c.type, {x + c.at.x, c.at.y, c.at.z});
            world.elements[near] = &wide;
        }
        EXPECT_EQ(magic.canCastOn(SpellCrystalBarrier::SpellNumber, avatar, place), c.castable);
    }
    EXPECT_FALSE(magic.canCastOn(SpellCrystalBarrier::SpellNumber, avatar, plain)) << "not a marker";
    // The map holds pointers to the local element, which ends with this test while the fixture
    // lives on.
    world.elements.clear();
}

// Follows the barrier through conjuring, rising and falling. InstantCast skips the conjuring, and
// its raise line ends in 999999999 unless ItemConsumed is set too, which brings back the 450 of an
// ordinary cast.
TEST_F(BarrierBoltCureTest, BarrierConjuresRaisesAndFallsWithItsParticle)
{
    const struct {
        std::uint32_t flags;
        bool conjures;
        const char* raise;
    } cases[] = {
        {0, true, "9 3 0 1782 450"},
        {Spell::InstantCast, false, "9 3 0 1782 999999999"},
        {Spell::InstantCast | Spell::ItemConsumed, false, "9 3 0 1782 450"},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        effects.clear();
        callbacks.clear();
        Item* place = marker(5000 * ++row, 0);
        Spell* spell = magic.castSpell(avatar, SpellCrystalBarrier::SpellNumber, place, c.flags, -1, 16);
        ASSERT_NE(spell, nullptr);
        const int pid = spell->getPid();
        runProcesses();
        if (c.conjures) {
            ASSERT_EQ(effects, std::vector<std::string>{"9 2 0 1782"});
            runProcesses();
            EXPECT_EQ(effects.size(), 1u) << "waits for the conjuring particle";
            // Destroying the conjuring particle by hand stands in for its natural end; the next
            // pass then raises the barrier.
            world.destroy(spell->getCreatedItem().get());
            runProcesses();
        }
        ASSERT_FALSE(effects.empty());
        // Takes the last line because the conjured row has two by now, while the instant rows have
        // one.
        EXPECT_EQ(effects.back(), c.raise);
        EXPECT_EQ(callbacks, std::vector<std::string>{"9 0 0"}) << "reported as the barrier rises";
        EXPECT_EQ(spell->getResult(), 1);
        runProcesses();
        EXPECT_NE(getProcess(pid), nullptr) << "stands while its particle lives";
        world.destroy(spell->getCreatedItem().get());
        runProcesses();
        // The process is looked for only after a second pass, so the test does not demand that it
        // vanish in the pass that notices the loss.
        runProcesses();
        EXPECT_EQ(getProcess(pid), nullptr);
        // The marker the barrier was cast on must be gone along with the spell.
        EXPECT_FALSE(Item::isLive(place));
    }

    // The cast animation's contact brings a standing barrier down.
    Spell* spell = magic.castSpell(avatar, SpellCrystalBarrier::SpellNumber, marker(40000, 0), Spell::InstantCast, 987, 16);
    ASSERT_NE(spell, nullptr);
    const int pid = spell->getPid();
    // With InstantCast one pass is enough to raise the barrier, so the contacts below meet one
    // that already stands.
    runProcesses();
    spell->onCastContact(986, 0);
    runProcesses();
    EXPECT_NE(getProcess(pid), nullptr) << "another animation's contact";
    spell->onCastContact(987, 0);
    runProcesses();
    runProcesses();
    EXPECT_EQ(getProcess(pid), nullptr);
}

// An NPC takes the blow on its own record, while a cast on a place is logged as damage to the item
// near it. The NPC stands 300 from that place and must not be touched by the blast.
TEST_F(BarrierBoltCureTest, BoltDamagesAnNpcDirectlyAndAnythingElseAsABlast)
{
    Item* npc = world.add(30, {300, 0, 0});
    NPCRecord* record = getNpcRecord(30);
    ASSERT_NE(record, nullptr);
    record->maxHitPoints = record->hitPoints = 500;
    Item* place = marker(600, 0);
    Item* barrel = itemBasedOn(3757, {630, 0, 0});
    const struct {
        const char* name;
        Item* target;
        std::uint32_t flags;
        bool model;
        std::vector<std::string> effects;
        std::vector<std::string> callbacks;
    } cases[] = {
        {"an NPC, no clip: released at once", npc, 0, false, {"10 2 0 30", "10 3 0 30"}, {"10 1 0"}},
        {"a place beside an item, instant", place, Spell::InstantCast, false, {"10 3 0 1782"}, {"9889 1 0"}},
        {"an NPC at the clip's contact", npc, 0, true, {"10 2 0 30", "10 3 0 30"}, {"10 1 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        effects.clear();
        callbacks.clear();
        damage.clear();
        // The record is shared by all rows, so the count before the cast is kept and exactly one
        // more blow is expected.
        const int blows = record->blows();
        if (c.model)
            giveModel(avatar);
        Spell* spell = magic.castSpell(avatar, SpellLightningBolt::SpellNumber, c.target, c.flags, c.model ? ContactClip : -1, 16);
        ASSERT_NE(spell, nullptr);
        const int pid = spell->getPid();
        // Stops as soon as the spell ends and gives up after six steps, so a stuck spell fails the
        // check below instead of hanging. With a model each step is 80, enough for 480 in all;
        // without one no time needs to pass.
        for (int i = 0; i < 6 && getProcess(pid); ++i)
            advance(c.model ? 80 : 0);
        EXPECT_EQ(getProcess(pid), nullptr);
        EXPECT_EQ(effects, c.effects) << "the bolt starts once";
        EXPECT_EQ(callbacks, c.callbacks);
        if (c.target == npc) {
            ASSERT_EQ(record->blows(), blows + 1);
            // The same bits appear in the blast's line, where they are written in decimal: 0x410
            // is 1040.
            EXPECT_EQ(record->lastBlow().damageBits, 0x410u);
            EXPECT_EQ(record->lastBlow().kind, 0) << "no armour, no scatter";
            EXPECT_GE(record->lastBlow().amount, 22);
            EXPECT_EQ(record->lastBlow().attacker, 0);
        } else {
            EXPECT_EQ(record->blows(), blows);
            ASSERT_EQ(damage.size(), 1u) << "the item 30 from the place";
            // rfind from position 0 is a test for the beginning of the line. Only the barrel's
            // type, the 6 and the final bits are pinned; what lies between may vary.
            EXPECT_EQ(damage[0].rfind(std::to_string(barrel->type()) + " 6 ", 0), 0u);
            EXPECT_TRUE(endsWith(damage[0], " 1040")) << damage[0];
        }
        // Drops the avatar's element, so a model given for one row cannot carry over to the next.
        world.elements.erase(avatar);
    }
}

// The creature is passed as target in every row, yet the effect must name no target. Each row also
// expects exactly one callback: an instant cast reports 9889 in place of the spell's number 12.
TEST_F(BarrierBoltCureTest, CureWorksOnTheCasterAtTheContactOrAtOnce)
{
    const struct {
        const char* name;
        std::uint32_t flags;
        bool model;
        std::vector<std::string> callbacks;
    } cases[] = {
        {"instant: no early report", Spell::InstantCast, false, {"9889 1 0"}},
        {"no clip", 0, false, {"12 1 0"}},
        {"at the contact", 0, true, {"12 1 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        effects.clear();
        callbacks.clear();
        if (c.model)
            giveModel(avatar);
        Spell* spell = magic.castSpell(avatar, SpellCure::SpellNumber, creature, c.flags, c.model ? ContactClip : -1, 16);
        ASSERT_NE(spell, nullptr);
        const int pid = spell->getPid();
        for (int i = 0; i < 6 && getProcess(pid); ++i)
            advance(c.model ? 80 : 0);
        EXPECT_EQ(getProcess(pid), nullptr);
        EXPECT_EQ(effects, std::vector<std::string>{"12 2 0 none"}) << "at the caster";
        EXPECT_EQ(callbacks, c.callbacks);
        world.elements.erase(avatar);
    }
}

// Each row pairs a cast spell with a factory for a default-built one of the same class, and both
// go to the record check.
TEST_F(BarrierBoltCureTest, RecordsRoundTripAndRefuseAnotherVersion)
{
    const struct {
        int spell;
        int procType;
        Item* target;
        std::function<Spell*()> blank;
    } cases[] = {
        {9, 115, nullptr, [] { return new SpellCrystalBarrier; }},
        {10, 116, creature, [] { return new SpellLightningBolt; }},
        {12, 118, avatar, [] { return new SpellCure; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spell);
        // The barrier can only be cast on a marker, so its row has no target and gets a fresh one
        // here.
        Spell* spell = magic.castSpell(avatar, c.spell, c.target ? c.target : marker(), 0, 987, 16);
        ASSERT_NE(spell, nullptr);
        EXPECT_EQ(spell->getProcType(), c.procType);
        // Set by hand because no pass has run since the cast, so the record is checked with a
        // chosen stage.
        spell->setStage(3);
        checkSpellRecord(*spell, c.blank, 20);
        // Ends the spell and lets one pass act on it before the next row casts.
        spell->fail();
        runProcesses();
    }
}
