// Ethereal Sight (the reveal scan over the square around the caster, one reveal an item at a time)
// and Day (the shared sun), their timed forms counted in game time, the carry-over and records.

#include "SpellClassWorld.h"
#include "SpellRecordCheck.h"

#include "core/ProcessTable.h"
#include "magic/spells/SpellDay.h"
#include "magic/spells/SpellEtherealSight.h"
#include "world/Item.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class SightDayTest : public SpellClassWorld {
protected:
    // Processes are ended while the world and its items still exist, since the base class takes
    // those down afterwards.
    ~SightDayTest() override { killAllProcesses(); }

    void frames(int count, std::uint32_t ms)
    {
        // The step stays set after the call, so a later bare runProcesses advances game time by
        // the same amount.
        world.step = ms;
        for (int i = 0; i < count; ++i)
            runProcesses();
    }
    // The defaults describe an item that Sight reveals: hidden, fully clear at 255 and with no
    // tag. A caller changes one of them to make an item it must pass over.
    Item* hidden(int type, WorldPoint at, int transparency = 255, std::uint16_t tag = 0)
    {
        Item* item = world.add(type, at, Item::flagHidden, tag);
        world.setProperty(item, 32, transparency);
        return item;
    }
    long reveals() const
    {
        return std::count_if(effects.begin(), effects.end(), [](const std::string& e) { return e.rfind("18 5", 0) == 0; });
    }
};

} // namespace

TEST_F(SightDayTest, SightRevealsHiddenClearUntaggedItemsInTheSquareOnceWhileTheirRevealRuns)
{
    // The first item is exactly on the corner of the square, 1024 off both ways, and is the only
    // one to be revealed. The others fail by one condition each: 1 too far, transparency 254, a
    // tag of 5, and not hidden.
    hidden(3101, {1024, -1024, 0});
    hidden(3102, {1025, 0, 0});
    hidden(3103, {0, 500, 0}, 254);
    hidden(3104, {0, 600, 0}, 255, 5);
    Item* shown = world.add(3105, {0, 700, 0});
    world.setProperty(shown, 32, 255);

    Spell* spell = magic.castSpell(avatar, SpellEtherealSight::SpellNumber, avatar, Spell::InstantCast, -1, 16);
    ASSERT_NE(spell, nullptr);
    frames(1, 0);
    EXPECT_EQ(effects, (std::vector<std::string>{"18 2 0 none", "18 3 0 none"}));
    EXPECT_EQ(callbacks.size(), 1u);
    frames(3, 100);
    const int id = static_cast<SpellEtherealSight*>(spell)->getRevealEffectId();
    ASSERT_NE(id, -1);
    EXPECT_EQ(effects.back(), "18 5 0 3101 " + std::to_string(id)) << "the square's corner, nothing else";
    EXPECT_EQ(reveals(), 1) << "one reveal while it runs";

    // The reveal ended (the caster walked away and back): the item may be revealed again.
    std::vector<Item*> all;
    world.collectInSquare(Vector3(), 5000.0f, all, 1000);
    // Sight's own lasting effect has the same item type as the reveal. Searching from the back
    // finds the one added later, which is the reveal.
    const auto watch = std::find_if(all.rbegin(), all.rend(), [](Item* i) { return i->type() == EffectType; });
    ASSERT_NE(watch, all.rend());
    world.destroy(*watch);
    // With its reveal gone the item counts as new again, and a single frame is enough for the
    // second reveal.
    frames(1, 100);
    EXPECT_EQ(reveals(), 2);
}

TEST_F(SightDayTest, TimedSightAndDayEndOnTheStepTheirTimeIsReachedNotCountingStoppedTime)
{
    const struct {
        int spell;
        std::uint32_t lasts;
    } cases[] = {{SpellEtherealSight::SpellNumber, 45000}, {SpellDay::SpellNumber, 120000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spell);
        Spell* spell = magic.castSpell(avatar, c.spell, avatar, Spell::InstantCast, -1, 16);
        ASSERT_NE(spell, nullptr);
        const int pid = spell->getPid();
        frames(1, 0);
        Item* lasting = spell->getCreatedItem().get();
        ASSERT_TRUE(Item::isLive(lasting));
        // Thirty frames with a step of 0 stand for stopped time and must not bring the end any
        // closer.
        frames(30, 0);
        // For Sight this is 44 frames of 1000, and the 999 after it makes 44999, so the spell must
        // still be running. The last frame of 1 reaches 45000 and ends it. Day goes the same way
        // from 119999 to 120000.
        frames(static_cast<int>(c.lasts / 1000) - 1, 1000);
        frames(1, 999);
        ASSERT_NE(getProcess(pid), nullptr);
        frames(1, 1);
        EXPECT_EQ(getProcess(pid), nullptr);
        EXPECT_FALSE(Item::isLive(lasting));
    }
}

TEST_F(SightDayTest, ADayQueuedAheadSharesTheSunAndLeavesItWithTheRunningDay)
{
    Spell* running = magic.castSpell(avatar, SpellDay::SpellNumber, avatar, 0, -1, 16);
    ASSERT_NE(running, nullptr);
    frames(1, 0);
    Item* sun = running->getCreatedItem().get();
    ASSERT_TRUE(Item::isLive(sun));
    Spell* ahead = magic.castSpell(avatar, SpellDay::SpellNumber, avatar, Spell::InstantCast, -1, 16);
    ASSERT_NE(ahead, nullptr);
    // The second Day has its result and its sun straight from the cast, before it has run at all,
    // because a sun already exists.
    EXPECT_EQ(ahead->getResult(), 1);
    EXPECT_EQ(ahead->getCreatedItem().get(), sun);
    // Ending the second Day must leave the sun alone, because the first one is still using it.
    ahead->fail();
    runProcesses();
    EXPECT_EQ(effects, std::vector<std::string>{"19 3 0 none"}) << "no second sun";
    EXPECT_TRUE(Item::isLive(sun));
    EXPECT_EQ(running->getCreatedItem().get(), sun);
}

TEST_F(SightDayTest, AMapChangeCarriesSightAndDayOverWithTheirLastingEffectsStartedAgain)
{
    for (int spellId : {SpellEtherealSight::SpellNumber, SpellDay::SpellNumber}) {
        SCOPED_TRACE(spellId);
        Spell* spell = magic.castSpell(avatar, spellId, avatar, 0, -1, 16);
        ASSERT_NE(spell, nullptr);
        frames(1, 0);
        Item* before = spell->getCreatedItem().get();
        magic.snapshotLastingSpells();
        // After the snapshot this run ends the spell and its effect, so whatever is live later was
        // started by the restore.
        runProcesses();
        EXPECT_FALSE(Item::isLive(before));
        effects.clear();
        magic.restoreCarriedSpells(false);
        // Sight starts its lasting effect again as number 3 and Day as number 4, with no new
        // casting effect before it.
        EXPECT_EQ(effects, std::vector<std::string>{std::to_string(spellId) + (spellId == 18 ? " 3" : " 4") + " 0 none"});
        ASSERT_EQ(magic.activeSpells().size(), 1u);
        Spell* restored = magic.activeSpells().front().getSpell();
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->getResult(), 1);
        EXPECT_TRUE(Item::isLive(restored->getCreatedItem().get()));
        // The restored spell is ended here so that the next round again finds exactly one active
        // spell.
        restored->fail();
        runProcesses();
    }
}

TEST_F(SightDayTest, RecordsRoundTripAndRefuseAnotherVersion)
{
    const struct {
        int spell;
        int procType;
        std::function<Spell*()> blank;
    } cases[] = {
        {18, 124, [] { return new SpellEtherealSight; }},
        {19, 125, [] { return new SpellDay; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spell);
        Spell* spell = magic.castSpell(avatar, c.spell, avatar, 0, -1, 16);
        ASSERT_NE(spell, nullptr);
        EXPECT_EQ(spell->getProcType(), c.procType);
        // One run first, so that the record is taken from a spell already under way.
        frames(1, 0);
        checkSpellRecord(*spell, c.blank, 20);
        spell->fail();
        runProcesses();
    }
}
