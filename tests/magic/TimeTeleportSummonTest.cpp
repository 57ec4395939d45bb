// Time Stop, Teleport, Summon Daemon and Frost Storm from the cast to their end, and their records.

#include "SpellClassWorld.h"
#include "SpellRecordCheck.h"

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/GreatSpellServices.h"
#include "magic/spells/SpellFrostStorm.h"
#include "magic/spells/SpellSummonDeamon.h"
#include "magic/spells/SpellTeleport.h"
#include "magic/spells/SpellTimeStop.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "scene/WorldView.h"
#include "talk/GlobalFlags.h"
#include "usecode/MechanismHandlers.h"
#include "world/Item.h"
#include "world/UsecodeArgs.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Net count of saving locks: each lock adds one and each release takes one away, so 0 at the end
// of a test means that locks and releases balanced and a negative value would mean a release
// without a lock.
int saveLocks = 0;
std::vector<std::string> logged;

bool wasLogged(const std::string& line)
{
    return std::find(logged.begin(), logged.end(), line) != logged.end();
}

// Fixture that puts countable or recorded replacements in place of the saving lock and the log,
// and starts from cleared global flags and the full run mask. The log and the lock count are
// file-level variables that outlive a test, so the constructor resets them before a spell can be
// cast.
class TimeTeleportSummonTest : public SpellClassWorld {
protected:
    TimeTeleportSummonTest()
    {
        logged.clear();
        setLogSink([](const char* text) { logged.emplace_back(text); });
        saveLocks = 0;
        // Starting from the defaults and replacing one member keeps the other services as they
        // normally are.
        GreatSpellServices services = GreatSpellServices::defaults();
        services.lockSaving = [](bool lock) { saveLocks += lock ? 1 : -1; };
        GreatSpellServices::install(services);
        GlobalFlags::clear();
        setGlobalRunMask(Process::AllRunMask);
    }
    ~TimeTeleportSummonTest() override
    {
        // The processes are ended before the services, the teleport hooks and the log sink are put
        // back, so whatever a spell still does on its way out meets the replacements. The run mask
        // is reset after the processes, because a time stop that ends writes it.
        killAllProcesses();
        setGlobalRunMask(Process::AllRunMask);
        GreatSpellServices::install(GreatSpellServices::defaults());
        SpellTeleport::setCameraSource(nullptr);
        SpellTeleport::setSpotProbe(nullptr);
        GlobalFlags::clear();
        setLogSink({});
    }
    // Sets the world's time step once and then runs the processes count times, so frames(9, 1000)
    // passes nine steps of 1000 ms. The step stays set after the call and also holds for a later
    // direct run of the processes.
    void frames(int count, std::uint32_t ms)
    {
        world.step = ms;
        for (int i = 0; i < count; ++i)
            runProcesses();
    }

    // As a member it is destroyed after the destructor's body, so it is still there while the
    // remaining spells are killed.
    CombatSystem combat;
};

} // namespace

TEST_F(TimeTeleportSummonTest, TimeStopHaltsOtherSpellsLocksSavingAndResumesAfterTenSecondsOfRealTime)
{
    // A bystander whose run counter shows whether the process table still reaches it under the
    // current run mask.
    auto* other = new StubSpell(5);
    Spell* stop = magic.castSpell(avatar, SpellTimeStop::SpellNumber, avatar, Spell::InstantCast, -1, 16);
    ASSERT_NE(stop, nullptr);
    // The id is kept because the spell object is gone once its process ends; from then on the
    // process can be looked up by id but the pointer must not be used.
    const int pid = stop->getPid();
    EXPECT_EQ(saveLocks, 1) << "locked from the cast on";
    frames(1, 16);
    EXPECT_EQ(getGlobalRunMask(), Process::AllRunMask) << "no cast animation: stops on the next frame";
    frames(1, 16);
    EXPECT_EQ(getGlobalRunMask(), SpellTimeStop::TimeStoppedMask);
    const int runsWhileStopped = other->runs;
    EXPECT_TRUE(wasLogged("magic: time stopped"));
    // Nine steps bring the stopped time to 9000 ms, which must leave the spell running; the tenth
    // step below reaches 10000 ms and ends it.
    frames(9, 1000);
    EXPECT_EQ(other->runs, runsWhileStopped) << "spells of run mask 63 halt";
    EXPECT_NE(getProcess(pid), nullptr);
    frames(1, 1000);
    EXPECT_EQ(getProcess(pid), nullptr) << "10000 ms of real time";
    EXPECT_EQ(getGlobalRunMask(), Process::AllRunMask);
    EXPECT_EQ(saveLocks, 0);
    EXPECT_TRUE(wasLogged("magic: time resumed"));
    frames(1, 16);
    EXPECT_GT(other->runs, runsWhileStopped);
}

TEST_F(TimeTeleportSummonTest, TimeStopStopsTheWorldViewsMaterialsWhileTimeIsStopped)
{
    // Static so that the lambda below can read it without a capture.
    static WorldView* view = nullptr;
    WorldView worldView;
    view = &worldView;
    Spell::setViewSource([] { return view; });
    Spell* stop = magic.castSpell(avatar, SpellTimeStop::SpellNumber, avatar, Spell::InstantCast, -1, 0);
    ASSERT_NE(stop, nullptr);
    frames(2, 16);
    EXPECT_FALSE(worldView.stepMaterials);
    // Ending the spell by hand, long before its ten seconds are over, must still undo what it did
    // to the view.
    stop->fail();
    EXPECT_TRUE(worldView.stepMaterials);
    // The view is local to this test, so the source is cleared before it goes out of scope; a
    // spell that asks for it later would otherwise get a dangling pointer.
    Spell::setViewSource(nullptr);
}

TEST_F(TimeTeleportSummonTest, AFollowingTimeStopKeepsTimeStoppedAndTheLastRestoresTheFirstMask)
{
    // The mask in force before the first cast. The second spell starts while the current mask is
    // already the stopped one; if it saved that value instead of taking over 0x7F, the last spell
    // to end would leave time stopped for good.
    setGlobalRunMask(0x7F);
    Spell* first = magic.castSpell(avatar, SpellTimeStop::SpellNumber, avatar, Spell::InstantCast, -1, 0);
    ASSERT_NE(first, nullptr);
    frames(2, 16);
    ASSERT_EQ(getGlobalRunMask(), SpellTimeStop::TimeStoppedMask);
    auto* second = static_cast<SpellTimeStop*>(
        magic.castSpell(avatar, SpellTimeStop::SpellNumber, avatar, Spell::InstantCast, -1, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getSavedRunMask(), 0x7Fu) << "continues the first";
    EXPECT_EQ(saveLocks, 2);
    // The later spell ends first while the earlier one is still active, so the mask must not
    // change yet. It is restored when the other one fails too, and by then both saving locks have
    // been released.
    second->fail();
    EXPECT_EQ(getGlobalRunMask(), SpellTimeStop::TimeStoppedMask) << "handed on, time stays stopped";
    first->fail();
    EXPECT_EQ(getGlobalRunMask(), 0x7Fu);
    EXPECT_EQ(saveLocks, 0);
}

TEST_F(TimeTeleportSummonTest, ALoadedTimeStopEndsAtOnceWithoutTouchingTheRunMask)
{
    // Built with registration switched off, so the process table does not hold the object and the
    // test deletes it itself at the end.
    setProcessRegistrationEnabled(false);
    auto* loaded = new SpellTimeStop;
    setProcessRegistrationEnabled(true);
    ASSERT_EQ(loaded->load(nullptr), 1);
    // A value set after the load, so a run that restored some saved mask would show. The lock
    // count must stay at 0 as well: this spell never took the lock, and releasing it would give
    // -1.
    setGlobalRunMask(0x3F);
    loaded->run();
    EXPECT_TRUE(loaded->hasFlag(Process::FlagTerminated));
    EXPECT_EQ(getGlobalRunMask(), 0x3Fu);
    EXPECT_EQ(saveLocks, 0);
    delete loaded;
}

TEST_F(TimeTeleportSummonTest, LandingSearchStepsBackHalfTheRadiusUntilTheBodyFitsOrTheConeIsLeft)
{
    // Each row gives the point the search steps back towards, the body's radius, the free region
    // and the expected landing. With radius 40 a step is 20 units, so the second row probes y = 0,
    // -20, -40 and fits at -60. With radius 0 the step is 0, so the probe stays at y = 0 and never
    // reaches the free region.
    const struct {
        const char* name;
        Vector3 reference;
        float radius;
        float freeBelowY; // the body fits where y <= this
        std::optional<Vector3> landing;
    } cases[] = {
        {"fits at once", {0, -1000, 0}, 40, 0, Vector3(0, 0, 0)},
        {"three steps back", {0, -1000, 0}, 40, -60, Vector3(0, -60, 0)},
        {"leaves the cone", {300, -1000, 0}, 40, -5000, std::nullopt},
        {"radius 0 never moves", {0, -1000, 0}, 0, -60, std::nullopt},
    };
    for (const auto& c : cases) {
        int probes = 0;
        const auto landing =
            SpellTeleport::searchLanding(Vector3(0, 0, 0), Vector3(0, 5, 0), c.reference, c.radius, [&](const Vector3& p) {
                ++probes;
                return p.y <= c.freeBelowY;
            });
        EXPECT_EQ(landing, c.landing) << c.name;
        // The first probe is at the target itself and at most MaxLandingSteps more follow. This
        // bound is what ends the search for radius 0, which makes no progress.
        EXPECT_LE(probes, SpellTeleport::MaxLandingSteps + 1) << c.name;
    }
}

TEST_F(TimeTeleportSummonTest, TeleportPlaysItsThreeEffectsAndFlag752RefusesTheCast)
{
    // Each spot counts as free, so the landing does not depend on terrain or bodies.
    SpellTeleport::setSpotProbe([](const Vector3&, float, float) { return true; });
    Item* spot = marker(400, 0);
    Spell* spell = magic.castSpell(avatar, SpellTeleport::SpellNumber, spot, 0, -1, 16);
    ASSERT_NE(spell, nullptr);
    const int pid = spell->getPid();
    frames(1, 16);
    ASSERT_EQ(effects, std::vector<std::string>{"30 2 0 1782"});
    EXPECT_TRUE(world.ofType(SpellTeleport::ProbeType).empty()) << "the probe is destroyed";
    // The spell waits for the effect item it created. Destroying that item plays the part of the
    // effect running out, and the next frame starts the following effect; the same pair of steps
    // is repeated until the third effect is over and the process ends.
    world.destroy(spell->getCreatedItem().get());
    frames(1, 16);
    EXPECT_EQ(effects.back(), "30 3 0 1782 0") << "castFlags as the speed word";
    world.destroy(spell->getCreatedItem().get());
    frames(1, 16);
    EXPECT_EQ(effects.back(), "30 5 0 none");
    world.destroy(spell->getCreatedItem().get());
    frames(1, 16);
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_EQ(callbacks.size(), 1u);

    // With the flag set the refusal comes from castSpell itself, so no process is made and the
    // answer is null.
    GlobalFlags::set(SpellTeleport::RefusedFlag, 1);
    EXPECT_EQ(magic.castSpell(avatar, SpellTeleport::SpellNumber, marker(500, 0), 0, -1, 0), nullptr);
    EXPECT_EQ(world.messages.size(), 1u) << "text 252 over the caster";
}

// The avatar's body is measured by its collision cylinder, not by its bounding sphere or box.
TEST_F(TimeTeleportSummonTest, TheLandingProbeTakesTheCastersCollisionCylinder)
{
    // The sphere radius 62, the box height 116, the cylinder radius 20 and the cylinder height 128
    // all differ, so the probed numbers tell which measure was used.
    Element body;
    body.radius = 62.0f;
    body.maximum = Vector3(0, 0, 116);
    body.cylinderRadius = 20.0f;
    body.cylinderHeight = 128.0f;
    world.elements[avatar] = &body;
    static float probedRadius, probedHeight;
    // The statics keep their values between runs; -1 marks that no probe has been made yet.
    probedRadius = probedHeight = -1.0f;
    SpellTeleport::setSpotProbe([](const Vector3&, float radius, float height) {
        probedRadius = radius;
        probedHeight = height;
        return true;
    });
    ASSERT_NE(magic.castSpell(avatar, SpellTeleport::SpellNumber, marker(400, 0), 0, -1, 0), nullptr);
    frames(1, 16);
    // The map holds a pointer to the local body, so the entry is removed before the test returns
    // and the fixture kills the remaining processes.
    world.elements.erase(avatar);
    EXPECT_FLOAT_EQ(probedRadius, 20.0f);
    EXPECT_FLOAT_EQ(probedHeight, 128.0f);
}

// A flag plate selecting by the toucher (property 64 = 1) at 400: the probe placed on it touches it.
TEST_F(TimeTeleportSummonTest, AProbeOnAFlagPlateVetoesTheTeleportAndMovesNobody)
{
    SpellTeleport::setSpotProbe([](const Vector3&, float, float) { return true; });
    static Item* plate = nullptr;
    plate = world.add(mechanism::flagPlateType, {400, 0, 0});
    world.setProperty(plate, 64, 1);
    // Plays the part of the collision system: placing a teleport probe at x = 400 reports a touch
    // to the plate. Other items and other places are ignored, so the first teleport, to x = 300,
    // meets no plate.
    world.onPlace = [](Item* item, const WorldPoint& at) {
        if (item->type() != SpellTeleport::ProbeType || at.x != 400)
            return;
        UsecodeArgs touch{ItemHandle(plate), ItemHandle(item), 0, contactBegan};
        contactFlagPlate(&touch);
    };
    GlobalFlags::set(SpellTeleport::VetoFlag, 1); // a refusal of an earlier teleport does not carry over
    Spell* free = magic.castSpell(avatar, SpellTeleport::SpellNumber, marker(300, 0), 0, -1, 0);
    ASSERT_NE(free, nullptr);
    frames(1, 16);
    EXPECT_EQ(free->getStage(), 3) << "cleared before the check";
    // The first teleport is ended and its effects are forgotten, so the checks below see what the
    // vetoed one does and nothing else.
    free->fail();
    effects.clear();

    const WorldPoint before = world.position(avatar);
    Spell* vetoed = magic.castSpell(avatar, SpellTeleport::SpellNumber, marker(400, 0), 0, -1, 0);
    ASSERT_NE(vetoed, nullptr);
    const int pid = vetoed->getPid();
    frames(2, 16);
    EXPECT_EQ(GlobalFlags::get(SpellTeleport::VetoFlag), 1);
    EXPECT_TRUE(wasLogged("magic: teleport vetoed"));
    EXPECT_TRUE(effects.empty()) << "no effect";
    EXPECT_EQ(world.messages.size(), 1u) << "text 252 over the caster";
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_TRUE(world.ofType(SpellTeleport::ProbeType).empty());
    const WorldPoint after = world.position(avatar);
    EXPECT_TRUE(after.x == before.x && after.y == before.y && after.z == before.z) << "nobody moves";
    world.onPlace = nullptr;
}

TEST_F(TimeTeleportSummonTest, SummonedDaemonStaysHiddenAndFrozenUntilTheThirdEffectThenIsCharmed)
{
    // Added before the cast, because the fighter must already be frozen when castSpell returns.
    Combatant* daemonFighter = combat.addCombatant(SpellSummonDeamon::DaemonType);
    auto* spell = static_cast<SpellSummonDeamon*>(
        magic.castSpell(avatar, SpellSummonDeamon::SpellNumber, marker(400, 0), 0, -1, 16));
    ASSERT_NE(spell, nullptr);
    Item* daemon = spell->getSummonedDaemon().get();
    ASSERT_TRUE(Item::isLive(daemon));
    EXPECT_EQ(daemon->flags() & SpellSummonDeamon::DaemonFlags, SpellSummonDeamon::DaemonFlags);
    // Made beside the caster, the daemon stands in the fast area, shown: the last effect drives it.
    world.placeShows = true;
    ASSERT_TRUE(world.place(daemon, world.position(daemon), world.orientation(daemon), false));
    EXPECT_EQ(world.getProperty(daemon, 32), 255);
    EXPECT_NE(daemonFighter->frozen, 0);
    frames(1, 16);
    world.destroy(spell->getCreatedItem().get());
    frames(1, 16);
    world.destroy(spell->getCreatedItem().get());
    EXPECT_NE(daemonFighter->frozen, 0) << "still frozen before the third effect";
    // The process id and the effect id are read before the last frame, since the spell ends in it
    // and can no longer be asked.
    const int pid = spell->getPid();
    const int effectId = spell->getDaemonEffectId();
    frames(1, 16);
    // The third effect carries its id as a last word when it has one: id 12 would give "31 5 0 184
    // 12", while -1 adds nothing.
    const std::string grouped = effectId == -1 ? "" : " " + std::to_string(effectId);
    EXPECT_EQ(effects, (std::vector<std::string>{"31 2 0 none", "31 3 0 1782", "31 5 0 184" + grouped, "17 2 0 184"}))
        << "the charm's glow on the daemon last";
    EXPECT_EQ(daemonFighter->frozen, 0);
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_TRUE(Item::isLive(daemon)) << "the daemon stays";
    EXPECT_TRUE(wasLogged("cast spell 17 by 0: started")) << "charmed to the caster";
    // The summoning and the charm are both taken from the caster's 100 mana, which leaves 50.
    EXPECT_EQ(npcTable[0].mana, 100 - 35 - 15) << "the charm is paid in mana";
}

TEST_F(TimeTeleportSummonTest, ADaemonWhoseSummoningEndsEarlyIsReleasedAndRemoved)
{
    Combatant* daemonFighter = combat.addCombatant(SpellSummonDeamon::DaemonType);
    // No effect item can be made, so the spell ends in its first frame. The daemon already exists
    // by then and has to be unfrozen and removed, or a frozen daemon would stay in the world.
    effectsStart = false;
    auto* spell = static_cast<SpellSummonDeamon*>(
        magic.castSpell(avatar, SpellSummonDeamon::SpellNumber, marker(400, 0), 0, -1, 0));
    ASSERT_NE(spell, nullptr);
    Item* daemon = spell->getSummonedDaemon().get();
    frames(1, 16);
    EXPECT_EQ(daemonFighter->frozen, 0);
    EXPECT_FALSE(Item::isLive(daemon));
}

TEST_F(TimeTeleportSummonTest, FrostStormStartsItsStormWithTheDamageAndThreeHundredTicksAndWaitsForIt)
{
    static int words[4];
    static FakeUsecodeWorld* items = nullptr;
    items = &world;
    // Replaces the effect starter to capture the four words handed to the storm. It still obeys
    // effectsStart, so the last part of the test can make the storm fail.
    SpellEffectStarter::set(nullptr, [](int, int, Item* at, const int w[4]) -> Item* {
        std::copy(w, w + 4, words);
        return effectsStart ? items->add(EffectType, items->position(at)) : nullptr;
    });
    Spell* spell = magic.castSpell(avatar, SpellFrostStorm::SpellNumber, avatar, 0, -1, 16);
    ASSERT_NE(spell, nullptr);
    const int pid = spell->getPid();
    frames(1, 16);
    EXPECT_EQ(words[1], SpellFrostStorm::StormTicks);
    // The damage is rolled, so the test asks for a positive number and not for a fixed one.
    EXPECT_GT(words[0], 0) << "the rolled damage";
    EXPECT_EQ(spell->getResult(), 1) << "no cast animation: released at once";
    // Three more frames with the storm item alive: the spell has released its result but must keep
    // its process until that item is gone.
    frames(3, 16);
    EXPECT_NE(getProcess(pid), nullptr) << "waits for the storm";
    world.destroy(spell->getCreatedItem().get());
    frames(1, 16);
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_EQ(callbacks.size(), 1u);

    effectsStart = false;
    Spell* failed = magic.castSpell(avatar, SpellFrostStorm::SpellNumber, avatar, 0, -1, 0);
    ASSERT_NE(failed, nullptr);
    const int failedPid = failed->getPid();
    frames(1, 16);
    EXPECT_EQ(getProcess(failedPid), nullptr) << "no storm: the spell ends";
}

TEST_F(TimeTeleportSummonTest, RecordsRoundTripAndRefuseOtherVersions)
{
    // The casts below are made without InstantCast and draw on the same mana, so it is raised
    // first.
    npcTable[0].mana = 255;
    Spell* teleport = magic.castSpell(avatar, SpellTeleport::SpellNumber, marker(300, 0), 0, -1, 0);
    ASSERT_NE(teleport, nullptr);
    checkSpellRecord(*teleport, [] { return new SpellTeleport; }, 20);
    Spell* storm = magic.castSpell(avatar, SpellFrostStorm::SpellNumber, avatar, 0, -1, 0);
    ASSERT_NE(storm, nullptr);
    checkSpellRecord(*storm, [] { return new SpellFrostStorm; }, 20);
    Combatant* daemonFighter = combat.addCombatant(SpellSummonDeamon::DaemonType);
    (void)daemonFighter;
    auto* daemon = static_cast<SpellSummonDeamon*>(
        magic.castSpell(avatar, SpellSummonDeamon::SpellNumber, marker(400, 0), 0, -1, 0));
    ASSERT_NE(daemon, nullptr);
    // The summon keeps two values of its own, the daemon and the daemon's effect id, so an extra
    // check compares them between the loaded copy and the original.
    checkSpellRecord(*daemon, [] { return new SpellSummonDeamon; }, 28, [&](const Spell& loaded) {
        const auto& back = static_cast<const SpellSummonDeamon&>(loaded);
        EXPECT_EQ(back.getSummonedDaemon().get(), daemon->getSummonedDaemon().get());
        EXPECT_EQ(back.getDaemonEffectId(), daemon->getDaemonEffectId());
    });
}
