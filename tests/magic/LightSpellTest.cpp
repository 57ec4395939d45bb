// The Light spell: its water check, the cast with and without the release, the lasting phase,
// the hand-over between twins, the record and the carry-over across a map change.

#include "SpellClassWorld.h"

#include "core/ProcessTable.h"
#include "core/Quaternion.h"
#include "magic/MagicManager.h"
#include "magic/SpellEffectStarter.h"
#include "magic/SpellSnapshot.h"
#include "magic/spells/SpellLight.h"
#include "world/Item.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

class LightSpellTest : public SpellClassWorld {
protected:
    // Moves the avatar away from the origin, so the launch positions expected below cannot be
    // confused with bare offsets.
    LightSpellTest() { world.state(avatar).position = {1000, 1000, 0}; }

    // Casts and runs a caster without a model to its lasting phase; the light's item.
    SpellLight* castLasting(std::uint32_t flags = 0)
    {
        auto* light = dynamic_cast<SpellLight*>(magic.castSpell(avatar, SpellLight::SpellNumber, avatar, flags, -1, 16));
        if (!light)
            return nullptr;
        runProcesses();
        runProcesses();
        return light;
    }
};

} // namespace

TEST_F(LightSpellTest, CastOnlyAboveTheWaterSurface)
{
    // The avatar stands at height 0. Water at exactly that height already forbids the cast, so the
    // caster has to be strictly above the surface.
    const struct {
        float water;
        bool castable;
    } cases[] = {{-1.0f, true}, {0.0f, false}, {1.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.water);
        world.water = c.water;
        EXPECT_EQ(magic.canCastOn(SpellLight::SpellNumber, avatar, avatar), c.castable);
    }
}

TEST_F(LightSpellTest, ACasterThatDoesNotAnimateLaunchesFromTheCastLightOnTheNextRun)
{
    world.water = -100.0f;
    Spell* spell = magic.castSpell(avatar, SpellLight::SpellNumber, avatar, 0, -1, 16);
    ASSERT_NE(spell, nullptr);
    runProcesses();
    EXPECT_EQ(spell->getStage(), 4);
    ASSERT_EQ(effects, std::vector<std::string>{"7 2 0 none"});
    EXPECT_EQ(callbacks, std::vector<std::string>{"7 0 0"}) << "reported at once";
    Item* cast = spell->getCreatedItem().get();
    ASSERT_TRUE(Item::isLive(cast));
    // The cast light gets a place and velocity of its own, to show that the launch follows the
    // light and not the caster. One tick at velocity 1 takes x from 1000 to 1001, and the effect
    // text gives velocities times 1000, so -0.5 reads -500.
    world.state(cast).position = {1000, 1000, 60};
    velocities[cast] = Vector3(1, 0, -0.5f);

    runProcesses();
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[1], "7 4 at 1001 1000 60 1000 0 -500") << "one tick on from the cast light, its velocity";
    EXPECT_EQ(spell->getResult(), 1);
    EXPECT_EQ(spell->getStage(), 2);
    EXPECT_EQ(static_cast<SpellLight*>(spell)->getLightVelocity(), Vector3(1, 0, -0.5f));
}

TEST_F(LightSpellTest, AnAnimatingCasterReleasesTheLightAtTheContact)
{
    world.water = -100.0f;
    giveModel(avatar);
    Spell* spell = magic.castSpell(avatar, SpellLight::SpellNumber, avatar, 0, ContactClip, 16);
    ASSERT_NE(spell, nullptr);
    // With a model and a clip the spell stops in stage 3 and reports nothing until the clip's
    // contact, which the 150 ms step reaches.
    advance(0);
    EXPECT_EQ(spell->getStage(), 3) << "waiting for the release";
    EXPECT_TRUE(callbacks.empty());
    advance(0);
    advance(150); // the contact releases the light; the spell's run then launches it
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_EQ(effects[1], "7 3 0 none");
    EXPECT_EQ(callbacks, std::vector<std::string>{"7 0 0"});
    // Compares just the start of the text, because the launch position depends on the animated
    // model.
    EXPECT_EQ(effects[2].rfind("7 4 at", 0), 0u);
    EXPECT_EQ(spell->getResult(), 1);
}

TEST_F(LightSpellTest, AnInstantLightLastsFiveMinutesAndEndsWithItsLight)
{
    world.water = -100.0f;
    SpellLight* light = castLasting(Spell::InstantCast);
    ASSERT_NE(light, nullptr);
    // Pid and item are noted while the spell lives; once it has ended, the light pointer must not
    // be used, so the later checks go through these two.
    const int pid = light->getPid();
    Item* shining = light->getCreatedItem().get();
    ASSERT_TRUE(Item::isLive(shining));
    // Two runs make 200 s. The third reaches the 300 s limit and the fourth lets the process go,
    // taking its item with it.
    world.step = 100000;
    runProcesses();
    runProcesses();
    EXPECT_NE(getProcess(pid), nullptr) << "200 s";
    runProcesses();
    runProcesses();
    EXPECT_EQ(getProcess(pid), nullptr) << "300 s";
    EXPECT_FALSE(Item::isLive(shining));

    // A lasting light whose item is gone ends on its next run.
    world.step = 16;
    SpellLight* second = castLasting(Spell::InstantCast);
    ASSERT_NE(second, nullptr);
    const int secondPid = second->getPid();
    world.destroy(second->getCreatedItem().get());
    runProcesses();
    runProcesses();
    EXPECT_EQ(getProcess(secondPid), nullptr);
}

TEST_F(LightSpellTest, TwinsHandTheRunningLightOnOrRelaunchItWhenItIsGone)
{
    world.water = -100.0f;
    for (bool lightGone : {false, true}) {
        SCOPED_TRACE(lightGone ? "light gone" : "light running");
        SpellLight* first = castLasting();
        ASSERT_NE(first, nullptr);
        Item* shining = first->getCreatedItem().get();
        ASSERT_TRUE(Item::isLive(shining));
        // The effects list keeps growing over both rounds, so launches are counted from here.
        const std::size_t launches = effects.size();

        // An instant Light goes before the running one and takes its light over.
        auto* second =
            dynamic_cast<SpellLight*>(magic.castSpell(avatar, SpellLight::SpellNumber, avatar, Spell::InstantCast, -1, 16));
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->getCreatedItem().get(), shining);
        EXPECT_EQ(second->getResult(), 1);
        EXPECT_EQ(effects.size(), launches) << "no relaunch";

        if (lightGone) {
            world.state(shining).position = {1000, 1000, 170};
            // This run lets the second spell see the light at its new place before it is
            // destroyed, so that there is a last position to relaunch from.
            runProcesses();
            world.destroy(shining);
        }
        const int secondPid = second->getPid();
        // In the first case the light goes back to the first spell, which needs no launch. In the
        // second there is nothing to hand back, so the first spell needs a further run to launch a
        // new one.
        second->fail();
        runProcesses();
        EXPECT_EQ(getProcess(secondPid), nullptr);
        if (!lightGone) {
            EXPECT_TRUE(Item::isLive(shining)) << "handed back, not destroyed";
            EXPECT_EQ(first->getCreatedItem().get(), shining);
            EXPECT_EQ(first->getResult(), 1);
            EXPECT_EQ(effects.size(), launches);
        } else {
            runProcesses();
            ASSERT_EQ(effects.size(), launches + 1);
            EXPECT_EQ(effects.back().rfind("7 4 at", 0), 0u) << "relaunched from the last position";
            EXPECT_EQ(first->getResult(), 1);
            EXPECT_TRUE(Item::isLive(first->getCreatedItem().get()));
        }
        // Leaves no Light running, since the next round's first cast would otherwise join it as a
        // twin.
        first->fail();
        runProcesses();
    }
}

TEST_F(LightSpellTest, RecordRoundTripsAndFindsTheLightAgain)
{
    world.water = -100.0f;
    SpellLight* light = castLasting();
    ASSERT_NE(light, nullptr);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    ASSERT_EQ(light->save(file.get()), 1);
    const long size = std::ftell(file.get());
    std::rewind(file.get());
    // The blank spell is built with registration off and owned by the unique_ptr, apart from the
    // running Light whose record it reads.
    setProcessRegistrationEnabled(false);
    auto loaded = std::make_unique<SpellLight>();
    setProcessRegistrationEnabled(true);
    ASSERT_EQ(loaded->load(file.get()), 1);
    EXPECT_EQ(std::ftell(file.get()), size);
    EXPECT_EQ(loaded->getProcType(), SpellLight::ProcType);
    EXPECT_STREQ(loaded->getName(), "SpellLight");
    // Both spells name the same item: loading looks up the existing light and does not create
    // another.
    EXPECT_EQ(loaded->getCreatedItem().get(), light->getCreatedItem().get()) << "the light is found again";

    // Changes the byte 20 from the end to 2, which load must refuse with 0. The seek and the
    // rewind are needed whenever the stream switches between reading and writing.
    std::fseek(file.get(), size - 20, SEEK_SET);
    const std::uint8_t two = 2;
    std::fwrite(&two, 1, 1, file.get());
    std::rewind(file.get());
    setProcessRegistrationEnabled(false);
    auto refused = std::make_unique<SpellLight>();
    setProcessRegistrationEnabled(true);
    EXPECT_EQ(refused->load(file.get()), 0);
}

TEST_F(LightSpellTest, AMapChangeRelaunchesTheLightAtTheTurnedOffset)
{
    world.water = -100.0f;
    const float quarter = 1.5707963f;
    // With the light alive, its offset (30, 0, 100) from the avatar becomes (-30, 0, 100) after a
    // half turn in all, so x is 1000 - 30 = 970, while the velocity is passed on unturned. With
    // the light gone, the launch is 160 above the avatar's position, at rest.
    const struct {
        bool withLight;
        const char* launch;
    } cases[] = {
        // The offset (30, 0, 100) turned twice by a quarter turn about z.
        {true, "7 4 at 970 1000 100 1000 0 -500"},
        {false, "7 4 at 1000 1000 160 0 0 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.withLight);
        world.state(avatar).orientation = Quaternion::fromAxisAngle(Vector3(0, 0, 1), quarter);
        SpellLight* light = castLasting();
        ASSERT_NE(light, nullptr);
        Item* shining = light->getCreatedItem().get();
        world.state(shining).position = {1030, 1000, 100};
        velocities[shining] = Vector3(1, 0, -0.5f);
        // Destroyed before the snapshot, so the snapshot finds no light to take an offset or
        // velocity from.
        if (!c.withLight)
            world.destroy(shining);
        magic.snapshotLastingSpells();
        runProcesses();
        ASSERT_EQ(magic.carriedCount(), 1u);
        // Drops the effects of the cast, so the relaunch is the single entry checked.
        effects.clear();
        magic.restoreCarriedSpells(false);
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects[0], c.launch);
        ASSERT_EQ(magic.activeSpells().size(), 1u);
        Spell* restored = magic.activeSpells().front().getSpell();
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->getProcType(), SpellLight::ProcType);
        EXPECT_STREQ(restored->getName(), "SpellLight");
        // Ends the restored Light so that the next round casts without a twin and again finds one
        // active spell.
        restored->fail();
        runProcesses();
    }
}
