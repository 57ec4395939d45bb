// Fog: the storm pulled over the camera's place quietly at full intensity and sent back at the
// end; a fog loaded from a saved game leaves the weather alone.

#include "SpellClassWorld.h"

#include "core/ProcessTable.h"
#include "effects/WeatherSystem.h"
#include "magic/spells/SpellFog.h"
#include "world/Item.h"

#include <cstdio>
#include <memory>

namespace {

// Puts the global weather system into a known state, with the storm at x 1000 and intensity 0.25,
// and checks what a fog does to it at its start and end. A cast fog remembers that place and
// intensity and sends the storm back to them, while one read from a record has nothing to go back
// to. The weather outlives the fixture, so the old values are restored afterwards.
class FogSpellTest : public SpellClassWorld {
protected:
    FogSpellTest()
    {
        saved = weatherSystem.stormPosition;
        savedIntensity = weatherSystem.stormIntensity;
        weatherSystem.stormPosition = Vector3(1000, 0, 0);
        weatherSystem.stormIntensity = 0.25f;
    }
    ~FogSpellTest() override
    {
        // Must come first: a fog that ends sets the storm moving, which would overwrite the values
        // restored below.
        killAllProcesses();
        weatherSystem.stormPosition = saved;
        weatherSystem.stormIntensity = savedIntensity;
        weatherSystem.stormVelocity = Vector3();
        weatherSystem.intensityRate = 0.0f;
        weatherSystem.stormFlags = 0;
    }
    Vector3 saved;
    float savedIntensity = 0.0f;
};

} // namespace

TEST_F(FogSpellTest, StormRollsInQuietlyAndBackOverFiveSeconds)
{
    Spell* spell = magic.castSpell(avatar, SpellFog::SpellNumber, avatar, 0, -1, 16);
    ASSERT_NE(spell, nullptr);
    runProcesses();
    EXPECT_EQ(effects, std::vector<std::string>{"16 3 0 none"});
    EXPECT_EQ(callbacks, std::vector<std::string>{"16 1 0"});
    EXPECT_EQ(weatherSystem.stormFlags, SpellFog::QuietStorm);
    // The intensity rises by 0.75 in five seconds, a rate of 0.15 per second.
    EXPECT_FLOAT_EQ(weatherSystem.intensityRate, (1.0f - 0.25f) / 5.0f);

    // The storm came over and another change moved it on; the end sends it back all the same.
    weatherSystem.stormPosition = Vector3(3000, 0, 0);
    weatherSystem.stormIntensity = 1.0f;
    spell->fail();
    EXPECT_EQ(effects.back(), "16 7 0 none");
    EXPECT_EQ(weatherSystem.stormFlags, 0);
    // The way back is measured from where the storm is now: from 3000 to 1000 in five seconds is
    // -400 per second.
    EXPECT_FLOAT_EQ(weatherSystem.stormVelocity.x, -400.0f);
    EXPECT_FLOAT_EQ(weatherSystem.intensityRate, (0.25f - 1.0f) / 5.0f);
}

TEST_F(FogSpellTest, ALoadedFogLeavesTheWeatherAloneAtItsEnd)
{
    Spell* spell = magic.castSpell(avatar, SpellFog::SpellNumber, avatar, 0, -1, 16);
    ASSERT_NE(spell, nullptr);
    runProcesses();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    ASSERT_EQ(spell->save(file.get()), 1);
    const long size = std::ftell(file.get());
    std::rewind(file.get());
    // Keeps the loaded fog out of the process table, so the unique_ptr is its sole owner.
    setProcessRegistrationEnabled(false);
    auto loaded = std::make_unique<SpellFog>();
    setProcessRegistrationEnabled(true);
    ASSERT_EQ(loaded->load(file.get()), 1);
    EXPECT_EQ(std::ftell(file.get()), size) << "the Spell record only";
    EXPECT_EQ(loaded->getResult(), 1);

    // Values that neither a cast nor an end would leave here, so any write by the loaded fog would
    // show.
    weatherSystem.stormFlags = 5;
    weatherSystem.intensityRate = 0.5f;
    loaded->fail();
    EXPECT_EQ(weatherSystem.stormFlags, 5) << "not sent to (0, 0, 0) at intensity 0";
    EXPECT_FLOAT_EQ(weatherSystem.intensityRate, 0.5f);
    // The cast fog does change the weather at its end, so it is ended after the checks.
    spell->fail();
}
