// Flame Thrower and its companion: the aim through the camera's scripted control (a fake camera
// that suspends the spell until a pick or cancel, as the game view does), the bursts toward the aim
// marker, and the ends by time, mana, the caster's death or a missing companion.

#include "SpellClassWorld.h"

#include "core/ProcessTable.h"
#include "effects/PoofSpellSounds.h"
#include "magic/spells/SpellFlameThrower.h"
#include "npc/NPCRecord.h"
#include "tests/support/SpellAimStandIn.h"
#include "world/Item.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class FlameThrowerTest : public SpellClassWorld {
public:
    FlameThrowerTest()
    {
        npcTable[0].hitPoints = npcTable[0].maxHitPoints = 40;
    }
    // Ending spells give the camera back, so they are killed while cam still exists.
    ~FlameThrowerTest() override { killAllProcesses(); }

    // The view's pick: the item becomes the selection, the spell resumes, the control ends.
    void pick(Item* item) { cam.pick(item); }
    void cancel() { cam.cancel(); }

    // The camera controller's scripted control as the game view drives it.
    testsupport::SpellAimStandIn cam;

    // The step stays set after the call, so a later bare runProcesses advances by the same time.
    void frames(int count, std::uint32_t ms)
    {
        world.step = ms;
        for (int i = 0; i < count; ++i)
            runProcesses();
    }
    Spell* cast()
    {
        Spell* spell = magic.castSpell(avatar, SpellFlameThrower::SpellNumber, marker(50, 50), 0, -1, 16);
        if (spell)
            pid = spell->getPid();
        return spell;
    }
    // Looks both processes up by pid on every call, so it answers null, not a stale pointer, once
    // either has left the table.
    StaticFlameThrower* companion() const
    {
        Spell* spell = dynamic_cast<Spell*>(getProcess(pid));
        auto* thrower = dynamic_cast<SpellFlameThrower*>(spell);
        return thrower ? dynamic_cast<StaticFlameThrower*>(getProcess(thrower->getCompanionPid())) : nullptr;
    }
    // Counts over all effects recorded since the test began, so the expected numbers add up from
    // one check to the next.
    long bursts() const { return std::count(effects.begin(), effects.end(), burst); }

    int pid = -1;
    // Effect 23, variant 3, from the caster's type 0 to an item of type 1782, with the right
    // hand's bone as the extra word.
    const std::string burst = "23 3 0 1782 " + std::to_string(PoofSpellSounds::bone(PoofSpellSounds::RightHand));
};

} // namespace

TEST_F(FlameThrowerTest, PickedMarkersAimBurstsEveryFrameUntil3000MsOfGameTime)
{
    Spell* spell = cast();
    ASSERT_NE(spell, nullptr);
    EXPECT_STREQ(spell->getName(), "SpellFlameThrower");
    EXPECT_EQ(spell->getProcType(), 0) << "never saved";
    ASSERT_NE(companion(), nullptr);
    // Kept now because the spell that knows this pid is gone by the time the companion's end is
    // checked.
    const int companionPid = static_cast<SpellFlameThrower*>(spell)->getCompanionPid();

    frames(1, 100);
    EXPECT_EQ(effects, std::vector<std::string>{"23 2 0 0"}) << "the cast effect, caster to caster";
    EXPECT_EQ(spell->getStage(), 3);
    frames(1, 100);
    EXPECT_EQ(cam.begins, std::vector<std::string>{"4 2"}) << "the row's flags word: markers on open ground";
    EXPECT_TRUE(spell->hasFlag(Process::FlagSuspended));
    // The companion has run in all five frames so far, two before the suspension and three during
    // it, hence 500 ms.
    frames(3, 100);
    EXPECT_EQ(bursts(), 0) << "no aim yet, though the flame's time runs";
    EXPECT_EQ(companion()->getElapsedMs(), 500u);

    Item* aimAt = marker(600, 0);
    pick(aimAt);
    frames(1, 100);
    EXPECT_EQ(companion()->getTarget().get(), aimAt);
    EXPECT_EQ(cam.begins.size(), 2u) << "aims again at once";
    EXPECT_EQ(bursts(), 1);
    // Frames of 0 ms separate the two counts: four more bursts, yet the time stays at 600 ms.
    frames(4, 0);
    EXPECT_EQ(bursts(), 5) << "a burst every frame, stopped time or not";
    EXPECT_EQ(companion()->getElapsedMs(), 600u) << "stopped time does not count";

    pick(plain);
    frames(1, 100);
    EXPECT_EQ(companion()->getTarget().get(), aimAt) << "only a point marker moves the aim";
    EXPECT_EQ(bursts(), 6);
    EXPECT_EQ(npcTable[0].mana, 75) << "the cast's cost only: the flame tests the mana, never spends it";

    frames(22, 100);
    EXPECT_EQ(companion()->getElapsedMs(), 2900u);
    EXPECT_EQ(callbacks.size(), 0u);
    // This frame reaches 3000 ms and ends the flame without a burst. The 28 are 1 for the first
    // aim, 4 at stopped time, 1 after the plain item and 22 up to 2900 ms.
    frames(1, 100);
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_EQ(getProcess(companionPid), nullptr);
    EXPECT_FALSE(cam.scripted) << "the spell's end gives the camera back";
    EXPECT_EQ(callbacks, std::vector<std::string>{std::to_string(Spell::EndedValue) + " 0 0"});
    EXPECT_EQ(bursts(), 28);
}

TEST_F(FlameThrowerTest, ACancelResumesWithoutAnAimAndTheSpellWaitsForTheNextPick)
{
    ASSERT_NE(cast(), nullptr);
    frames(2, 50);
    cancel();
    // The first of these runs lets the woken spell ask for an aim again, which makes the second
    // begin.
    frames(2, 50);
    EXPECT_EQ(cam.begins.size(), 2u);
    EXPECT_EQ(companion()->getTarget().get(), nullptr);
    EXPECT_EQ(bursts(), 0);
    pick(marker(300, 300));
    frames(1, 50);
    EXPECT_EQ(bursts(), 1);
}

TEST_F(FlameThrowerTest, TheSpellEndsWithItsCompanionOnEachWayOut)
{
    struct Case {
        const char* name;
        void (*arrange)(FlameThrowerTest&);
        bool startsEffect;
    };
    // The row that destroys the caster must stay last, since no later row could cast with it.
    const Case cases[] = {
        {"mana below 1", [](FlameThrowerTest&) { npcTable[0].mana = 0; }, true},
        {"caster at 0 hit points (seen once a cancel wakes the spell)",
         [](FlameThrowerTest& t) {
             // A suspended spell does not run and cannot notice the death, so the cancel is needed
             // to wake it.
             npcTable[0].hitPoints = 0;
             t.cancel();
         },
         true},
        {"companion gone at the pick",
         [](FlameThrowerTest& t) {
             // The run removes the terminated companion from the table before the pick wakes the
             // spell, which then finds no process under the companion's pid.
             t.companion()->terminate();
             runProcesses();
             t.pick(t.marker());
         },
         true},
        {"no cast effect", [](FlameThrowerTest&) {}, false},
        {"caster gone", [](FlameThrowerTest& t) { t.world.destroy(t.avatar); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effectsStart = c.startsEffect;
        callbacks.clear();
        // The first row empties the mana and every cast costs some, so each row starts from 100.
        npcTable[0].mana = 100;
        Spell* spell = cast();
        ASSERT_NE(spell, nullptr);
        const int companionPid = static_cast<SpellFlameThrower*>(spell)->getCompanionPid();
        frames(2, 10);
        c.arrange(*this);
        // Five frames of 10 ms make 50 ms, far below the 3000 ms limit, so the time cannot be what
        // ends the spell.
        frames(3, 10);
        EXPECT_EQ(getProcess(pid), nullptr);
        EXPECT_EQ(getProcess(companionPid), nullptr);
        EXPECT_FALSE(cam.scripted);
        EXPECT_EQ(bursts(), 0);
        EXPECT_EQ(callbacks.size(), 1u);
        npcTable[0].hitPoints = 40;
        cam.reset();
    }
}

// Each pick makes a marker: the one the aim moves away from, and the cast's own, are destroyed at
// once; the aim kept through a cancel or the pick of another item goes with the spell.
TEST_F(FlameThrowerTest, ReplacedMarkersAreDestroyedAndTheLastGoesWithTheSpell)
{
    ASSERT_NE(cast(), nullptr);
    // A handle answers null once its item is destroyed, where a raw pointer would dangle.
    const ItemHandle castMarker(static_cast<Spell*>(getProcess(pid))->getTarget());
    ASSERT_NE(castMarker.get(), nullptr);
    frames(2, 50);
    EXPECT_EQ(castMarker.get(), nullptr) << "the cast's marker aims at nothing";

    const ItemHandle first(marker(600, 0)), second(marker(700, 0)), other(plain);
    pick(first.get());
    frames(1, 50);
    pick(second.get());
    frames(1, 50);
    EXPECT_EQ(first.get(), nullptr) << "the replaced aim";
    EXPECT_EQ(companion()->getTarget().get(), second.get());
    pick(plain);
    frames(1, 50);
    cancel();
    frames(1, 50);
    ASSERT_NE(second.get(), nullptr) << "still the aim";
    EXPECT_EQ(companion()->getTarget().get(), second.get());

    // The six earlier frames used 300 ms, so these 3000 ms carry the flame well past its limit.
    frames(60, 50);
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_EQ(second.get(), nullptr) << "the last aim outlived the spell";
    EXPECT_NE(other.get(), nullptr) << "a picked item that is no marker stays";
}
