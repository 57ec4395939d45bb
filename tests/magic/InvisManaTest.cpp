// Invisibility (the caster's fade and invisible flag, the timed form, a group of invisibilities of
// one caster) and Mana Breath (its bubble and time only while the avatar swims), their carry-over
// over a map change and their records.

#include "SpellClassWorld.h"
#include "SpellRecordCheck.h"

#include "core/ProcessTable.h"
#include "magic/spells/SpellInvis.h"
#include "magic/spells/SpellManaBreath.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// The swim test is a lambda without captures, so the flag it reads has to live outside the
// fixture. The constructor resets it to keep one test's swimming out of the next.
bool swimming = false;

class InvisManaTest : public SpellClassWorld {
protected:
    InvisManaTest()
    {
        swimming = false;
        SpellManaBreath::setSwimTest([] { return swimming; });
    }
    // Spells are killed before the swim test is removed, as they may still ask it while ending.
    ~InvisManaTest() override
    {
        killAllProcesses();
        SpellManaBreath::setSwimTest(nullptr);
    }

    // The step stays in force afterwards, so a later plain runProcesses() advances by the same ms.
    void frames(int count, std::uint32_t ms)
    {
        world.step = ms;
        for (int i = 0; i < count; ++i)
            runProcesses();
    }
    bool invisible() const { return (npcTable[0].flags & SpellInvis::InvisibleFlag) != 0; }
    long count(const std::string& effect) const { return std::count(effects.begin(), effects.end(), effect); }
};

} // namespace

TEST_F(InvisManaTest, InstantInvisibilityLastsPast45SecondsAndLeavesTheOtherFlagsAlone)
{
    // Another flag is set beforehand and whole values are compared later, so both setting and
    // clearing must touch the invisible bit alone.
    npcTable[0].flags = NPCFlag::Charmed;
    Spell* spell = magic.castSpell(avatar, SpellInvis::SpellNumber, avatar, Spell::InstantCast, -1, 16);
    ASSERT_NE(spell, nullptr);
    EXPECT_STREQ(spell->getName(), "ItemInvis");
    const int pid = spell->getPid();
    frames(1, 0);
    EXPECT_EQ(effects, std::vector<std::string>{"26 3 0 none"});
    EXPECT_EQ(npcTable[0].flags, NPCFlag::Charmed | SpellInvis::InvisibleFlag);
    EXPECT_EQ(callbacks.size(), 1u);
    // The cast frame took 0 ms, so these frames make 45000 ms exactly, which does not end the
    // spell, and frames of 0 ms add nothing. One more millisecond, 45001, does.
    frames(45, 1000);
    frames(3, 0);
    ASSERT_NE(getProcess(pid), nullptr) << "45000 ms exactly, and stopped time";
    frames(1, 1);
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_EQ(effects.back(), "26 7 0 none");
    EXPECT_EQ(npcTable[0].flags, NPCFlag::Charmed);
}

TEST_F(InvisManaTest, AnInvisibilityJoiningAnotherNeitherFadesTheCasterNorBringsItBack)
{
    // Cast with callback -1, so the single report counted below can come only from the joining
    // spell.
    Spell* running = magic.castSpell(avatar, SpellInvis::SpellNumber, avatar, 0, -1, -1);
    ASSERT_NE(running, nullptr);
    frames(2, 0);
    ASSERT_TRUE(invisible());
    Spell* joining = magic.castSpell(avatar, SpellInvis::SpellNumber, avatar, Spell::InstantCast, -1, 16);
    ASSERT_NE(joining, nullptr);
    EXPECT_EQ(joining->getResult(), 1);
    EXPECT_EQ(callbacks.size(), 1u) << "reported at once";
    frames(2, 0);
    joining->fail();
    runProcesses();
    EXPECT_EQ(count("26 3 0 none"), 1);
    EXPECT_EQ(count("26 7 0 none"), 0);
    EXPECT_TRUE(invisible());
    // No run follows: ending the last invisibility plays the reappearing effect and clears the
    // flag within fail() itself.
    running->fail();
    EXPECT_EQ(count("26 7 0 none"), 1);
    EXPECT_FALSE(invisible());
}

TEST_F(InvisManaTest, AMapChangeCarriesInvisibilityOverWithoutTheCasterReappearing)
{
    Spell* spell = magic.castSpell(avatar, SpellInvis::SpellNumber, avatar, Spell::InstantCast, -1, 16);
    ASSERT_NE(spell, nullptr);
    frames(1, 0);
    magic.snapshotLastingSpells();
    // The old spell ends here without effect 7 and leaves the flag set, so the caster stays unseen
    // between snapshot and restore. The restored spell then plays effect 4 in place of effect 3.
    runProcesses();
    EXPECT_EQ(count("26 7 0 none"), 0);
    EXPECT_TRUE(invisible());
    effects.clear();
    magic.restoreCarriedSpells(false);
    EXPECT_EQ(effects, std::vector<std::string>{"26 4 0 none"});
    ASSERT_EQ(magic.activeSpells().size(), 1u);
    Spell* restored = magic.activeSpells().front().getSpell();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->getResult(), 1);
    EXPECT_STREQ(restored->getName(), "ItemInvis");
    EXPECT_TRUE(invisible());
}

TEST_F(InvisManaTest, ManaBreathShowsItsBubbleAndCountsItsTimeOnlyWhileTheAvatarSwims)
{
    Spell* spell = magic.castSpell(avatar, SpellManaBreath::SpellNumber, avatar, Spell::InstantCast, -1, 16);
    ASSERT_NE(spell, nullptr);
    const int pid = spell->getPid();
    frames(1, 1000);
    EXPECT_EQ(effects, std::vector<std::string>{"28 2 0 none"});
    EXPECT_EQ(callbacks.size(), 1u);
    // Removes the item of the cast effect, so the created item looked up later is the bubble.
    world.destroy(spell->getCreatedItem().get());
    frames(100, 1000);
    EXPECT_EQ(count("28 3 0 none"), 0) << "on land";
    ASSERT_NE(getProcess(pid), nullptr) << "on land no time counts";

    swimming = true;
    // These frames count 59000 ms. The frame on land takes the bubble away and adds nothing, and
    // the next one in the water reaches 60000 ms. Here the exact limit ends the spell, unlike
    // invisibility, and the bubble is started again in that same frame.
    frames(59, 1000);
    EXPECT_EQ(count("28 3 0 none"), 1);
    Item* bubble = spell->getCreatedItem().get();
    ASSERT_TRUE(Item::isLive(bubble));
    swimming = false;
    frames(1, 1000);
    EXPECT_FALSE(Item::isLive(bubble)) << "taken away on leaving the water";
    swimming = true;
    frames(1, 1000);
    EXPECT_EQ(count("28 3 0 none"), 2) << "started again in the water";
    EXPECT_EQ(getProcess(pid), nullptr) << "60000 ms of swimming";
}

TEST_F(InvisManaTest, AMapChangeCarriesManaBreathOverActiveWithoutACastEffect)
{
    Spell* spell = magic.castSpell(avatar, SpellManaBreath::SpellNumber, avatar, 0, -1, 16);
    ASSERT_NE(spell, nullptr);
    frames(1, 0);
    magic.snapshotLastingSpells();
    runProcesses();
    effects.clear();
    magic.restoreCarriedSpells(false);
    EXPECT_TRUE(effects.empty());
    ASSERT_EQ(magic.activeSpells().size(), 1u);
    Spell* restored = magic.activeSpells().front().getSpell();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->getStage(), 3);
    // The restored spell is already in its lasting stage, so a single frame of 0 ms in the water
    // is enough to show the bubble.
    swimming = true;
    frames(1, 0);
    EXPECT_EQ(effects, std::vector<std::string>{"28 3 0 none"});
}

TEST_F(InvisManaTest, RecordsRoundTripAndRefuseAnotherVersion)
{
    const struct {
        int spell;
        int procType;
        std::function<Spell*()> blank;
    } cases[] = {
        {26, 132, [] { return new SpellInvis; }},
        {28, 134, [] { return new SpellManaBreath; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spell);
        Spell* spell = magic.castSpell(avatar, c.spell, avatar, 0, -1, 16);
        ASSERT_NE(spell, nullptr);
        EXPECT_EQ(spell->getProcType(), c.procType);
        frames(2, 0);
        checkSpellRecord(*spell, c.blank, 20);
        // Ended before the next round, so the spells of the two cases do not overlap.
        spell->fail();
        runProcesses();
    }
}
