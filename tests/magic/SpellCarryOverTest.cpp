// The avatar's lasting spells survive a map change as snapshots rebuilt two frames later.

#include "MagicWorld.h"

#include "core/ProcessTable.h"
#include "magic/SpellClasses.h"
#include "world/Item.h"

#include <cstring>

namespace {

class SpellCarryOverTest : public MagicWorld {};

// Walks the process table instead of the active list, so it still finds a running Light whose list
// entry is gone.
std::vector<Spell*> liveLights()
{
    std::vector<Spell*> lights;
    for (Process* p = firstProcess(-1); p; p = nextProcess())
        if (auto* s = dynamic_cast<Spell*>(p); s && s->getSpellId() == 7)
            lights.push_back(s);
    return lights;
}

} // namespace

TEST_F(SpellCarryOverTest, TwoQueuedLightsOfTheAvatarComeBackInOrder)
{
    // The instant cast stays in front and the normal one waits suspended behind it; the restore
    // has to bring back this order and this suspension.
    Spell* first = magic.castSpell(avatar, 7, nullptr, 1, -1, 0);
    Spell* second = magic.castSpell(avatar, 7, nullptr, 0, 500, 16);
    Spell* theirs = magic.castSpell(creature, 7, nullptr, 0, -1, 0);
    Spell* stone = magic.castSpell(avatar, 1, marker(), 0, -1, 0);
    ASSERT_TRUE(first && second && theirs && stone);
    // Values a fresh cast would not have, so finding them later proves the state was carried over.
    first->setStage(4);
    first->addUpkeepTime(300);
    // Drops the callback that the second Light ran on being queued, so the check below sees only
    // what the snapshot itself triggers.
    callbacks.clear();

    magic.snapshotLastingSpells();
    EXPECT_EQ(magic.carriedCount(), 2u);
    EXPECT_TRUE(first->hasFlag(Process::FlagTerminated));
    EXPECT_TRUE(second->hasFlag(Process::FlagTerminated));
    EXPECT_FALSE(theirs->hasFlag(Process::FlagTerminated));
    EXPECT_FALSE(stone->hasFlag(Process::FlagTerminated));
    EXPECT_TRUE(callbacks.empty());   // the second ran its callback when it was queued

    runProcesses();   // the ended spells are reaped with the old map
    // Empties the list, so the two entries checked further down can come only from the restore.
    magic.clearActiveList();
    magic.restoreCarriedSpells(true);
    runProcesses();
    // Both snapshots are still held after the first run and are rebuilt in the second.
    EXPECT_EQ(magic.carriedCount(), 2u);
    runProcesses();
    EXPECT_EQ(magic.carriedCount(), 0u);

    ASSERT_EQ(magic.activeSpells().size(), 2u);
    Spell* a = magic.activeSpells().front().getSpell();
    Spell* b = magic.activeSpells().back().getSpell();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getCastFlags(), 1u);
    EXPECT_EQ(a->getStage(), 4);
    EXPECT_EQ(a->getUpkeepMs(), 300u);
    EXPECT_FALSE(a->hasFlag(Process::FlagSuspended));
    EXPECT_EQ(b->getCastAnimation(), 500);
    EXPECT_TRUE(b->hasFlag(Process::FlagSuspended));
    EXPECT_EQ(a->getCaster().get(), avatar);
    EXPECT_EQ(liveLights().size(), 3u);   // with the creature's, not carried and not listed

    // No WaitProcess is left.
    for (Process* p = firstProcess(-1); p; p = nextProcess())
        EXPECT_STRNE(p->getName(), "WaitProcess");
}

TEST_F(SpellCarryOverTest, ASnapshotWithoutABlankClassIsDropped)
{
    ASSERT_NE(magic.castSpell(avatar, 11, nullptr, 0, -1, 0), nullptr);
    // The snapshot is still taken (count 1), but without a class there is nothing to rebuild it
    // into, so the restore drops it at once.
    SpellClasses::set(11, nullptr);
    magic.snapshotLastingSpells();
    EXPECT_EQ(magic.carriedCount(), 1u);
    magic.clearActiveList();
    magic.restoreCarriedSpells(false);
    EXPECT_EQ(magic.carriedCount(), 0u);
    EXPECT_TRUE(magic.activeSpells().empty());
}
