// One caster's spells of one kind queue behind each other: an instant cast preempts, a lasting
// spell cast normally waits; lookups and the avatar's flush.

#include "MagicWorld.h"

#include "core/ProcessTable.h"
#include "world/Item.h"

namespace {

class SpellQueueTest : public MagicWorld {
protected:
    bool suspended(const Spell* s) const { return s->hasFlag(Process::FlagSuspended); }
    // The pids from the front of the list to its back, which is the order in which spells of one
    // kind take their turn.
    std::vector<int> order() const
    {
        std::vector<int> pids;
        for (const ActiveSpellEntry& e : magic.activeSpells())
            pids.push_back(e.pid);
        return pids;
    }
};

// A companion process in the spells' procType range.
struct Companion : Process {
    Companion() { procType = 152; }
    void run() override {}
};

} // namespace

TEST_F(SpellQueueTest, AnInstantLightPreemptsAndTheFirstResumesWhenItEnds)
{
    Spell* first = magic.castSpell(avatar, 7, nullptr, 0, -1, 16);
    // Cast flag 1 makes this cast instant, so it goes in front of the running Light and suspends
    // it. Neither callback has run yet, because the first was already running and was not queued
    // as a waiting spell.
    Spell* second = magic.castSpell(avatar, 7, nullptr, 1, -1, 16);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(order(), (std::vector<int>{second->getPid(), first->getPid()}));
    EXPECT_TRUE(suspended(first));
    EXPECT_FALSE(suspended(second));
    EXPECT_TRUE(callbacks.empty());
    EXPECT_EQ(magic.getNextOfKind(second), first);
    EXPECT_EQ(magic.getPreviousOfKind(first), second);
    EXPECT_FALSE(magic.isAloneOfKind(second));

    // Ending the front spell removes its entry and wakes the next of its kind, which leaves the
    // first Light alone.
    second->fail();
    EXPECT_FALSE(suspended(first));
    EXPECT_TRUE(magic.isAloneOfKind(first));
    EXPECT_EQ(magic.getNextOfKind(first), nullptr);
}

TEST_F(SpellQueueTest, ANormalLightBehindAnInstantOneWaitsWithItsCallbackRun)
{
    Spell* instant = magic.castSpell(avatar, 7, nullptr, 1, -1, 16);
    Spell* waiting = magic.castSpell(avatar, 7, nullptr, 0, -1, 16);
    ASSERT_TRUE(instant && waiting);
    EXPECT_EQ(order(), (std::vector<int>{instant->getPid(), waiting->getPid()}));
    EXPECT_TRUE(suspended(waiting));
    // A normal cast that has to wait runs its callback at once and gives up its end callback, so
    // the caller is not held up by the queue.
    EXPECT_EQ(callbacks, (std::vector<std::string>{"7 0 0"}));
    EXPECT_FALSE(waiting->hasEndCallback());

    // Another caster's Light queues apart and runs.
    Spell* theirs = magic.castSpell(creature, 7, nullptr, 0, -1, 0);
    EXPECT_FALSE(suspended(theirs));
    EXPECT_TRUE(magic.isAloneOfKind(theirs));

    instant->fail();
    EXPECT_FALSE(suspended(waiting));
    // Its end does not call the callback a second time.
    waiting->fail();
    // The second entry comes from the end of the instant Light; the waiting one adds nothing when
    // it fails.
    EXPECT_EQ(callbacks, (std::vector<std::string>{"7 0 0", "9889 0 0"}));
}

TEST_F(SpellQueueTest, FindsByCasterAndTargetEachOnItsOwn)
{
    Item* otherCaster = world.add(8, {0, 50, 0});
    Item* victim = world.add(20, {0, 90, 0});
    // The two spells differ in both caster and target, so each lookup below can match only on the
    // fields it is given.
    Spell* theirs = magic.castSpell(otherCaster, 17, victim, 1, -1, 0);
    Spell* ours = magic.castSpell(creature, 17, creature, 1, -1, 0);
    ASSERT_TRUE(theirs && ours);
    EXPECT_EQ(magic.findActiveSpellByCaster(17, creature)->getSpell(), ours);
    // The creature has a spell 17 and the victim is the target of one, but no single entry has
    // both, so nothing is found.
    EXPECT_EQ(magic.findActiveSpellOn(17, creature, victim), nullptr);
    // A null caster matches any caster.
    EXPECT_EQ(magic.findActiveSpellOn(17, nullptr, victim)->getSpell(), theirs);
    // Both entries match by number alone; the one cast first is answered.
    EXPECT_EQ(magic.findActiveSpellById(17)->getSpell(), theirs);
    EXPECT_EQ(magic.findActiveSpellById(18), nullptr);
}

TEST_F(SpellQueueTest, OnlySpellsCountAsLive)
{
    // Its procType lies in the spells' range, yet the entry gives no spell, since the process is
    // not a Spell.
    auto* companion = new Companion;
    ActiveSpellEntry entry{companion->getPid(), 30};
    EXPECT_EQ(entry.getSpell(), nullptr);
    Spell* stone = magic.castSpell(avatar, 1, marker(), 0, -1, 0);
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(Spell::live(stone->getPid()), stone);
    // The qualified call runs the base version only and skips the spell's own end, so a dead entry
    // stays in the list for the lookup to meet.
    stone->Process::terminate();
    EXPECT_EQ(Spell::live(stone->getPid()), nullptr);
    // A dead entry met by a lookup is dropped.
    EXPECT_EQ(magic.findActiveSpellById(1), nullptr);
    EXPECT_TRUE(magic.activeSpells().empty());
}

TEST_F(SpellQueueTest, EndingSpells)
{
    // The same spell on the same target from two casters, so only the caster can decide which of
    // them endAvatarSpells ends.
    Spell* a = magic.castSpell(avatar, 3, plain, 0, -1, 0);
    Spell* b = magic.castSpell(creature, 3, plain, 0, -1, 0);
    Spell* c = magic.castSpell(avatar, 7, nullptr, 0, -1, 0);
    ASSERT_TRUE(a && b && c);
    magic.endAvatarSpells();
    EXPECT_TRUE(a->hasFlag(Process::FlagTerminated));
    EXPECT_TRUE(c->hasFlag(Process::FlagTerminated));
    EXPECT_FALSE(b->hasFlag(Process::FlagTerminated));
    EXPECT_EQ(order(), (std::vector<int>{b->getPid()}));

    magic.endAllSpells();
    EXPECT_TRUE(b->hasFlag(Process::FlagTerminated));
    EXPECT_TRUE(magic.activeSpells().empty());

    Spell* d = magic.castSpell(avatar, 7, nullptr, 0, -1, 0);
    // Forgets the entries without ending the spells, unlike the two calls above.
    magic.clearActiveList();
    EXPECT_TRUE(magic.activeSpells().empty());
    EXPECT_FALSE(d->hasFlag(Process::FlagTerminated));
}
