// The Wizard Eye: the avatar refused while flag 752 is set, the eye sent out in the caster's place
// and everything it changed put back when the ended process is destroyed.

#include "SpellClassWorld.h"

#include "core/ProcessTable.h"
#include "magic/spells/SpellWizardEye.h"
#include "magic/spells/WizardEyeHost.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "talk/GlobalFlags.h"
#include "world/Item.h"

#include <string>
#include <vector>

namespace {

// The outside world of the eye as numbers.
class FakeEyeHost : public WizardEyeHost {
public:
    explicit FakeEyeHost(FakeUsecodeWorld& items) : world(items) {}
    // Answers the old value, as the next two setters do, so that the spell can remember it and put
    // it back at its end.
    int setHudMode(int mode) override
    {
        const int old = hudMode;
        hudMode = mode;
        return old;
    }
    bool showHudSlots(bool on) override
    {
        const bool old = slots;
        slots = on;
        return old;
    }
    int setScripted(int on) override
    {
        const int old = scripted;
        scripted = on;
        return old;
    }
    void giveControl(Item* item, bool eye) override
    {
        controlled = item;
        cameraMode = eye ? 1 : 2;
    }
    // Logs the move as "npc to map x y z". The first call makes the item and later calls move the
    // same one, so a pointer to the eye stays valid between going out and coming home.
    Item* moveNpc(int npc, int map, const WorldPoint& at) override
    {
        moves.push_back(std::to_string(npc) + " to " + std::to_string(map) + " " + std::to_string(at.x) + " " +
                        std::to_string(at.y) + " " + std::to_string(at.z));
        if (!eye)
            eye = world.add(npc, at);
        world.state(eye).position = at;
        return eye;
    }
    void showFailure(Item*) override { ++failuresShown; }
    // Net count of holds: 1 while the eye is out and 0 once the hold has been released.
    void holdSaving(bool on) override { savingHolds += on ? 1 : -1; }
    // Control is watched through giveControl, which the eye's end calls next.
    void restoreAvatarControl() override {}

    FakeUsecodeWorld& world;
    int hudMode = 0;
    bool slots = true;
    int scripted = 0;
    Item* controlled = nullptr;
    int cameraMode = 2;
    std::vector<std::string> moves;
    Item* eye = nullptr;
    int failuresShown = 0;
    int savingHolds = 0;
};

// Fixture that installs the fake host and gives the caster a position, a body height and the solid
// flag, and the eye's NPC record a home. These are the numbers the tests look for in the logged
// moves.
class WizardEyeTest : public SpellClassWorld {
protected:
    WizardEyeTest() : host(world)
    {
        WizardEyeHost::install(&host);
        model.cylinderHeight = 100.0f;
        world.elements[avatar] = &model;
        world.state(avatar).position = {500, 600, 10};
        // Set beforehand so that the spell's clearing of the bit can be seen.
        avatar->setFlags(avatar->flags() | 0x2);
        NPCRecord* home = getNpcRecord(SpellWizardEye::EyeNpc);
        home->mapNumber = 3;
        home->positionX = 7000;
        home->positionY = 8000;
        home->positionZ = 20;
        GlobalFlags::set(SpellWizardEye::EyeOutFlag, 0);
        GlobalFlags::set(SpellWizardEye::BlockedFlag, 0);
    }
    ~WizardEyeTest() override
    {
        // An ended spell puts things back through the host, so the processes must go while the
        // host and the avatar's element are still installed.
        killAllProcesses();
        world.elements.erase(avatar);
        WizardEyeHost::install(nullptr);
        GlobalFlags::set(SpellWizardEye::BlockedFlag, 0);
    }

    FakeEyeHost host;
    Element model;
};

} // namespace

TEST_F(WizardEyeTest, TheAvatarIsRefusedWhileFlag752IsSet)
{
    GlobalFlags::set(SpellWizardEye::BlockedFlag, 1);
    EXPECT_FALSE(magic.canCastOn(SpellWizardEye::SpellNumber, avatar, avatar));
    EXPECT_EQ(host.failuresShown, 1) << "The spell mysteriously failed.";
    // Another caster is let through with the flag still set, and the failure count stays at 1.
    EXPECT_TRUE(magic.canCastOn(SpellWizardEye::SpellNumber, creature, creature));
    EXPECT_EQ(host.failuresShown, 1);
}

TEST_F(WizardEyeTest, TheEyeGoesOutAndEverythingComesBackAfterFlag766)
{
    // Differs from the home map 3, so the move out and the move home can be told apart in the log.
    world.map = 14;
    Spell* spell = magic.castSpell(avatar, SpellWizardEye::SpellNumber, avatar, Spell::InstantCast, -1, 16);
    ASSERT_NE(spell, nullptr);
    const int pid = spell->getPid();
    EXPECT_EQ(GlobalFlags::get(SpellWizardEye::EyeOutFlag), 1);
    EXPECT_EQ(host.scripted, 1);
    EXPECT_EQ(host.savingHolds, 1) << "no saving while the eye is out";
    runProcesses();
    EXPECT_EQ(host.hudMode, 2);
    EXPECT_FALSE(host.slots);
    ASSERT_EQ(effects.size(), 1u);
    // Finding the text at position 0 means the entry starts with it; the effect id that follows is
    // not fixed and is left out of the comparison.
    EXPECT_EQ(effects[0].rfind("14 2 0 none ", 0), 0u) << "with its effect id";
    // The caster stands at z = 10 and its cylinder is 100 high, so the top is at 110 and the eye
    // appears at 106.
    ASSERT_EQ(host.moves, std::vector<std::string>{"234 to 14 500 600 106"}) << "4 below the top of the caster";
    Item* eye = static_cast<SpellWizardEye*>(spell)->getEye();
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(world.state(eye).scale, Vector3(0.125f, 0.125f, 0.125f));
    EXPECT_TRUE(eye->flags() & 0x1000);
    EXPECT_EQ(world.getProperty(eye, 32), 255);
    EXPECT_EQ(host.controlled, eye);
    EXPECT_EQ(host.cameraMode, 1);
    EXPECT_FALSE(avatar->flags() & 0x2);

    // Steps of ten seconds: the first two runs reach 20 s with the spell still alive, and the next
    // two carry it past 30 s, by when the process has ended and been destroyed.
    world.step = 10000;
    runProcesses();
    runProcesses();
    EXPECT_NE(getProcess(pid), nullptr) << "20 s";
    runProcesses();
    runProcesses();
    EXPECT_EQ(getProcess(pid), nullptr) << "30 s";
    EXPECT_EQ(GlobalFlags::get(SpellWizardEye::EyeOutFlag), 0);
    EXPECT_EQ(host.hudMode, 0);
    EXPECT_TRUE(host.slots);
    EXPECT_EQ(host.scripted, 0);
    EXPECT_EQ(host.controlled, avatar);
    EXPECT_EQ(host.cameraMode, 2);
    EXPECT_EQ(host.moves.back(), "234 to 3 7000 8000 20") << "home again";
    EXPECT_EQ(host.savingHolds, 0);
    EXPECT_FALSE(avatar->flags() & 0x2) << "the caster's solid flag stays cleared";
}

TEST_F(WizardEyeTest, AnEyeWhoseEffectCannotStartStillPutsEverythingBack)
{
    // The spell ends before the eye is placed, yet the HUD, the scripted state, the flag and the
    // saving hold were already changed and have to be undone.
    effectsStart = false;
    Spell* spell = magic.castSpell(avatar, SpellWizardEye::SpellNumber, avatar, Spell::InstantCast, -1, 16);
    ASSERT_NE(spell, nullptr);
    const int pid = spell->getPid();
    runProcesses();
    runProcesses();
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_EQ(GlobalFlags::get(SpellWizardEye::EyeOutFlag), 0);
    EXPECT_EQ(host.hudMode, 0);
    EXPECT_TRUE(host.slots);
    EXPECT_EQ(host.scripted, 0);
    EXPECT_EQ(host.savingHolds, 0);
    // Checked first, since back() on an empty vector is undefined. The eye is sent home at the end
    // even though it never went out.
    ASSERT_FALSE(host.moves.empty());
    EXPECT_EQ(host.moves.back(), "234 to 3 7000 8000 20");
    EXPECT_TRUE(avatar->flags() & 0x2) << "never placed: the caster keeps its flag";
}
