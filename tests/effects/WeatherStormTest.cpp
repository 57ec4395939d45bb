#include "effects/WeatherSystem.h"

#include "core/CrashBox.h"
#include "core/SaveStream.h"
#include "tests/effects/WeatherTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t seconds(double s)
{
    return static_cast<std::uint32_t>(s * 150.0);
}

std::vector<std::string> logged;

class WeatherStormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logged.clear();
        setLogSink([](const char* text) { logged.emplace_back(text); });
    }
    void TearDown() override { setLogSink(nullptr); }

    // A full update a second on, the storm moved in that second to a distance east of the camera.
    void stormAt(float distance, float intensity)
    {
        ASSERT_TRUE(weather.setStormTarget(world.camera + Vector3(distance, 0.0f, 0.0f), 1.0f, intensity, 0));
        world.clock += 1000;
        weather.update(world.clock);
    }

    WeatherSystem weather;
    WeatherTestWorld world{weather};
};

// The strength at the camera follows the storm's distance (full within the inner fifth, falling
// to 0 at the radius, scaled by the intensity), across the world's seam, and map 61 always rains.
TEST_F(WeatherStormTest, LocalStrengthAndStateFollowTheStormDistance)
{
    struct Case {
        int map;
        float distance;
        float intensity;
        float strength;
        WeatherState state;
    };
    const float r = 25000.0f;
    const Case cases[] = {
        {1, 0.0f, 0.9f, 0.9f, Storming},
        {1, 0.8f * r - 10.0f, 1.0f, 0.2505f, Misty}, // just over 0.2 of the radius from the edge: 0.2 x 1.25
        {1, 0.1f * r, 0.2f, 0.2f, Overcast}, // inside the inner fifth: full shape
        {1, 0.5f * r, 1.0f, 0.625f, Raining},
        {1, 1.5f * r, 1.0f, 0.0f, Clear},
        // 131072 - 120000 = 11072 to the west, across the seam.
        {1, 120000.0f, 1.0f, (1.0f - 11072.0f / r) * 1.25f, Raining},
        {61, 1.5f * r, 0.0f, 0.6f, Raining},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        world.map = c.map;
        stormAt(c.distance, c.intensity);
        EXPECT_NEAR(weather.localStrength, c.strength, 1e-4);
        EXPECT_EQ(weather.state, c.state);
        EXPECT_EQ(weather.getStateAt(world.camera), c.state);
        ASSERT_FALSE(logged.empty());
        EXPECT_EQ(logged.back().rfind(std::string("weather: state ") + WeatherSystem::stateName(c.state) + " local ", 0), 0u)
            << logged.back();
    }
    EXPECT_FLOAT_EQ(weather.fogDensityScale, 0.5f) << "map 61 halves the fog";

    // Underground (a map without sky) the camera has no weather, but the point query still does.
    world.map = 1;
    world.flags = 1;
    stormAt(0.0f, 1.0f);
    EXPECT_EQ(weather.underground, 1);
    EXPECT_EQ(weather.state, Clear);
    EXPECT_EQ(weather.getStateAt(world.camera), Storming);
}

// A scripted move reaches its point, intensity and fog scale together, steered the short way
// across the seam; a time of 0 moves over one second; map 61 keeps only the flags.
TEST_F(WeatherStormTest, ScriptedMoveReachesPointIntensityAndFogTogether)
{
    world.clock = seconds(1000) - 1000;
    ASSERT_TRUE(weather.setStormTarget(Vector3(130000.0f, 500.0f, 0.0f), 1.0f, 0.0f, 0));
    world.clock += 1000;
    weather.update(world.clock);
    ASSERT_NEAR(weather.stormPosition.x, 130000.0f, 0.5f);
    ASSERT_NEAR(weather.stormPosition.y, 500.0f, 0.5f);
    ASSERT_TRUE(weather.setStormTarget(Vector3(1000.0f, 1500.0f, 77.0f), 4.0f, 1.0f, WeatherSystem::HalfFog));
    for (int step = 1; step <= 4; ++step) {
        world.clock += 1000;
        weather.update(world.clock);
    }
    EXPECT_EQ(weather.moveRemaining, 0);
    EXPECT_NEAR(weather.stormPosition.x, 1000.0f, 0.5f);
    EXPECT_NEAR(weather.stormPosition.y, 1500.0f, 0.5f);
    EXPECT_FLOAT_EQ(weather.stormPosition.z, 0.0f);
    EXPECT_NEAR(weather.stormIntensity, 1.0f, 1e-4);
    EXPECT_NEAR(weather.fogDensityScale, 0.5f, 1e-4);
    EXPECT_EQ(weather.stormVelocity.length(), 0.0f);

    ASSERT_TRUE(weather.setStormTarget(Vector3(2000.0f, 1500.0f, 0.0f), 0.0f, 0.0f, 0));
    EXPECT_EQ(weather.moveRemaining, 1000);

    world.clock += 1000;
    weather.update(world.clock);
    ASSERT_EQ(weather.moveRemaining, 0);
    world.map = 61;
    ASSERT_TRUE(weather.setStormTarget(Vector3(9000.0f, 9000.0f, 0.0f), 3.0f, 1.0f, WeatherSystem::NoLightning));
    EXPECT_EQ(weather.stormFlags, WeatherSystem::NoLightning);
    EXPECT_EQ(weather.moveRemaining, 0);
}

// Huge positions fold at once; positions and times that are not numbers are refused.
TEST_F(WeatherStormTest, HugeOrNonFiniteTargetsNeverHang)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(weather.setStormTarget(Vector3(inf, 0.0f, 0.0f), 5.0f, 1.0f, 0));
    EXPECT_FALSE(weather.setStormTarget(Vector3(0.0f, std::nanf(""), 0.0f), 5.0f, 1.0f, 0));
    EXPECT_FALSE(weather.setStormTarget(Vector3(0.0f, 0.0f, 0.0f), inf, 1.0f, 0));
    EXPECT_EQ(weather.moveRemaining, 0);

    ASSERT_TRUE(weather.setStormTarget(Vector3(3.0e30f, -3.0e30f, 0.0f), 1.0f, 1.0f, 0));
    EXPECT_LE(std::fabs(weather.stormVelocity.x), 65536.0f);
    world.clock += 1000;
    weather.update(world.clock);
    ASSERT_EQ(weather.moveRemaining, 0);
    // A record patched with a storm far outside the world: the reader takes any finite point.
    std::FILE* file = std::tmpfile();
    SaveStream::error = false;
    ASSERT_TRUE(weather.save(file));
    const float farOut[2] = {1.0e30f, -1.0e30f};
    std::fseek(file, 4 + 10 * 4, SEEK_SET);
    std::fwrite(farOut, sizeof(float), 2, file);
    std::rewind(file);
    ASSERT_TRUE(weather.load(file));
    std::fclose(file);
    ASSERT_EQ(weather.stormPosition.x, 1.0e30f);
    ASSERT_EQ(weather.stormPosition.y, -1.0e30f);
    weather.markDirty();
    weather.update(world.clock);
    EXPECT_GE(weather.stormPosition.x, 0.0f);
    EXPECT_LT(weather.stormPosition.x, 131072.0f);
    EXPECT_GE(weather.stormPosition.y, 0.0f);
    EXPECT_LT(weather.stormPosition.y, 131072.0f);
}

// Between full updates (every 5 game seconds unless marked dirty) only the quick steps run.
TEST_F(WeatherStormTest, FullUpdatesAtMostEveryFiveGameSecondsUnlessDirty)
{
    world.clock = seconds(100);
    weather.update(world.clock);
    ASSERT_EQ(weather.timeOfDay, 100);
    logged.clear();
    struct Step {
        double at;
        bool dirty;
        bool full;
    };
    // Game seconds are whole: the dirty update at 104.9 counts from 104.
    const Step steps[] = {{101, false, false}, {104.9, false, false}, {104.9, true, true}, {108.9, false, false},
                          {109, false, true}, {113.9, false, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        world.clock = seconds(s.at);
        if (s.dirty)
            weather.markDirty();
        const std::size_t before = logged.size();
        weather.update(world.clock);
        EXPECT_EQ(logged.size() > before, s.full);
        EXPECT_EQ(weather.dirty, 0);
    }
    EXPECT_EQ(weather.elapsedSeconds, 109);
}

// The drift turns and resizes the storm's velocity every 300 game seconds unless frozen; the
// intensity walks by 0.05.
TEST_F(WeatherStormTest, DriftChangesVelocityUnlessFrozen)
{
    world.clock = seconds(400);
    weather.update(world.clock);
    EXPECT_GT(weather.stormVelocity.length(), 0.0f);
    EXPECT_LT(weather.stormVelocity.length(), 200.0f);
    EXPECT_NEAR(weather.stormIntensity, 0.05f, 1e-6);
    EXPECT_EQ(weather.lastDriftTime, 400);

    // On map 61 a scripted target keeps only its flags: the drifting storm is frozen where it goes.
    const Vector3 drifting = weather.stormVelocity;
    world.map = 61;
    ASSERT_TRUE(weather.setStormTarget(weather.stormPosition, 1.0f, weather.stormIntensity, WeatherSystem::FreezeStorm));
    world.map = 1;
    ASSERT_EQ(weather.moveRemaining, 0);
    ASSERT_EQ(weather.stormVelocity, drifting);
    world.clock = seconds(800);
    weather.update(world.clock);
    EXPECT_EQ(weather.stormVelocity.length(), 0.0f);
}

} // namespace
