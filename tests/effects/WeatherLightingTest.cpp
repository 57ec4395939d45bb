#include "effects/WeatherSystem.h"

#include "effects/weather/LightingKeyframes.h"
#include "scene/LightManager.h"
#include "scene/LightSource.h"
#include "scene/Mesh.h"
#include "scene/WorldView.h"
#include "tests/effects/WeatherTestWorld.h"
#include "tests/support/MapHandleStore.h"
#include "tests/support/TriangleElement.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"

#include <gtest/gtest.h>

#include <array>

namespace weatherlightingtest {

constexpr std::uint32_t seconds(double s)
{
    return static_cast<std::uint32_t>(s * 150.0);
}

class WeatherLightingTest : public ::testing::Test {
protected:
    // A full update at the time, with a storm of the strength moved over the camera in the second
    // before it.
    void at(double t, float strength)
    {
        constexpr auto day = static_cast<std::uint32_t>(WeatherSystem::ClockUnitsPerDay);
        world.clock = (seconds(t) + day - 1000u) % day;
        ASSERT_TRUE(weather.setStormTarget(world.camera, 1.0f, strength, 0));
        world.clock = seconds(t);
        weather.update(world.clock);
        ASSERT_FLOAT_EQ(weather.localStrength, strength);
    }

    LightManager lights;
    WeatherSystem weather;
    WeatherTestWorld world{weather};
};

// The keyframe rows at their own times, in clear weather and at full overcast weight.
TEST_F(WeatherLightingTest, LightsAndAmbientFollowTheKeyframesInClearAndOvercastWeather)
{
    struct Case {
        int time;
        float strength;
        int sun[3], moon[3], ambient[3];
        float falloff;
        bool sunUp, moonUp;
    };
    const Case cases[] = {
        {43200, 0.0f, {255, 255, 240}, {0, 0, 0}, {40, 40, 40}, 0.4f, true, false},
        {43200, 0.6f, {100, 100, 100}, {0, 0, 0}, {50, 50, 50}, 0.5f, true, false},
        {23400, 0.0f, {255, 180, 100}, {30, 30, 100}, {15, 15, 25}, 0.1f, true, true},
        {23400, 0.6f, {40, 40, 40}, {0, 0, 0}, {20, 30, 40}, 0.1f, true, true},
        {63000, 0.0f, {255, 220, 70}, {30, 30, 100}, {15, 15, 25}, 0.1f, true, true},
        {19800, 0.6f, {0, 0, 0}, {0, 0, 0}, {20, 20, 40}, -0.2f, true, true},
        {0, 0.0f, {0, 0, 0}, {70, 70, 200}, {20, 30, 40}, 0.0f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " at " << c.strength);
        at(c.time, c.strength);
        ASSERT_EQ(weather.sunLight() != nullptr, c.sunUp);
        ASSERT_EQ(weather.moonLight() != nullptr, c.moonUp);
        for (int k = 0; k < 3; ++k) {
            if (c.sunUp) {
                EXPECT_EQ(weather.sunLight()->getColour()[k], c.sun[k]);
            }
            if (c.moonUp) {
                EXPECT_EQ(weather.moonLight()->getColour()[k], c.moon[k]);
            }
            EXPECT_EQ(lights.ambientColour[k], c.ambient[k]);
        }
        if (c.sunUp) {
            EXPECT_NEAR(weather.sunLight()->getFalloff(), c.falloff, 1e-5);
        }
        if (c.moonUp) {
            EXPECT_NEAR(weather.moonLight()->getFalloff(), -c.falloff, 1e-5);
        }
    }
}

// Between rows the values are interpolated; next to a daylight-blocking item the lights go black
// and the ambient turns to the dim colour.
TEST_F(WeatherLightingTest, InterpolationAndTheDaylightFactor)
{
    LightingKeyframe k{};
    ASSERT_TRUE(LightingKeyframes::at(54000, 0.0f, k));
    EXPECT_EQ(k.sun[1], 235);
    EXPECT_EQ(k.ambient[2], 46);
    EXPECT_NEAR(k.falloff, 0.4f - 0.2f * 2.0f / 3.0f, 1e-5);
    EXPECT_FALSE(LightingKeyframes::at(86400, 0.0f, k));

    // The avatar stands within half the reach of a daylight-blocking item.
    ItemHandleTable::init();
    MapHandleStore store{1};
    ItemHandleTable::setCurrentStore(&store);
    std::array<std::uint8_t, 32> record{};
    Item* blocker = Item::at(record.data());
    blocker->setType(700);
    world.positions[blocker] = Vector3(0.0f, 0.0f, 0.0f);
    world.reaches[blocker] = 1000;
    world.avatar = Vector3(250.0f, 0.0f, 0.0f);
    weather.addBlocker(blocker);
    at(23400, 0.0f);
    EXPECT_FLOAT_EQ(weather.daylightFactor, 0.0f);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(weather.sunLight()->getColour()[c], 0);
        EXPECT_EQ(weather.moonLight()->getColour()[c], 0);
    }
    EXPECT_EQ(lights.ambientColour[0], 60);
    EXPECT_EQ(lights.ambientColour[1], 70);
    EXPECT_EQ(lights.ambientColour[2], 90);
    weather.removeBlocker(blocker);
    ItemHandleTable::setCurrentStore(nullptr);
    ItemHandleTable::destroy();
}

// The daylight sky factor ramps up at dawn and down at dusk, through 0 at 63000 to -1 at 66600;
// the dimness grows with the weather, at most 1.
TEST_F(WeatherLightingTest, SkyFactorsFollowTheDayAndTheDuskRampGoesBelowZero)
{
    struct Case {
        int time;
        float strength;
        float daylight, dimness;
    };
    const Case cases[] = {
        {0, 0.0f, 0.0f, 1.0f},         {25200, 0.0f, 0.5f, 0.5f}, {43200, 0.0f, 1.0f, 0.0f},
        {43200, 0.3f, 1.0f, 0.3f},     {61200, 0.0f, 0.5f, 0.5f}, {64800, 0.0f, -0.5f, 1.0f},
        {66600, 0.0f, -1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        at(c.time, c.strength);
        float dimness = -1.0f, daylight = -1.0f;
        lights.getSkyFactors(dimness, daylight);
        EXPECT_NEAR(daylight, c.daylight, 1e-5);
        EXPECT_NEAR(dimness, c.dimness, 1e-5);
    }
}

// A lighting update that changes the sky factors reports it to the lit elements in view (they drop
// what they kept of their lighting) at dusk only when a light needs relighting; underground,
// whenever a factor is not 1.0, relighting light or not.
TEST_F(WeatherLightingTest, SkyFactorChangesAreReportedAtDuskAndUnderground)
{
    WorldView view;
    lights.setView(&view);
    auto element = testsupport::triangleElement(Vector3(0, 0, 0), Vector3(0, 100, 0), Vector3(100, 0, 0));
    view.addToDrawList(element.get());
    const Mesh& mesh = *element->root()->mesh();
    // Lit, then a lighting update at the time: whether the update reported a change.
    auto reported = [&](double t) {
        lights.lightElement(*element);
        EXPECT_TRUE(mesh.flags & Mesh::LitBefore);
        at(t, 0.0f);
        return !(mesh.flags & Mesh::LitBefore);
    };
    at(63000, 0.0f);
    EXPECT_FALSE(reported(64800)) << "no light needs relighting";
    LightSource relit;
    relit.flags = 0x18;
    lights.addFreeLight(&relit, false);
    EXPECT_TRUE(reported(66600));
    at(70000, 0.0f);
    EXPECT_FALSE(reported(70100)) << "unchanged";
    lights.removeLight(&relit, false);

    world.flags = 1; // a map without sky, in play
    EXPECT_TRUE(reported(70200));
    ASSERT_EQ(weather.underground, 1);
    float dimness = 0.0f, daylight = 0.0f;
    lights.getSkyFactors(dimness, daylight);
    EXPECT_EQ(dimness, 1.0f);
    EXPECT_EQ(daylight, 1.0f);
    EXPECT_FALSE(reported(70300));
    view.removeFromDrawList(element.get());
    lights.setView(nullptr);
}

// The fog's grey follows the light, darkens through the night and in bad weather.
TEST_F(WeatherLightingTest, FogBrightnessFollowsLightNightAndWeather)
{
    at(43200, 0.0f);
    EXPECT_FLOAT_EQ(weather.fogBrightness, 127.5f);
    at(23400, 0.0f);
    EXPECT_FLOAT_EQ(weather.fogBrightness, 90.0f * 0.5f);
    at(3600, 0.0f);
    EXPECT_FLOAT_EQ(weather.fogBrightness, 0.0f);
    at(43200, 0.2f);
    // Overcast weight 0.4: sun green 255 x 0.6 + 100 x 0.4 = 193 (truncated, maybe 192), halved, times
    // 1.3 - 0.6.
    EXPECT_NEAR(weather.fogBrightness, 193 / 2.0f * 0.7f, 0.4f);
}

// The sky rows pick the domes and their blend; the moons' phases follow the day count.
TEST_F(WeatherLightingTest, DomeRowsAndMoonPhases)
{
    struct Dome {
        int time;
        int row;
        float fraction;
    };
    const Dome domes[] = {{0, 0, 0.0f}, {21150, 1, 0.5f}, {23400, 2, 0.5f}, {43200, 5, 0.0f}, {86399, 9, 19799.0f / 19800.0f}};
    for (const Dome& d : domes) {
        int row = -1;
        float f = -1.0f;
        ASSERT_TRUE(LightingKeyframes::skyAt(d.time, row, f));
        EXPECT_EQ(row, d.row) << d.time;
        EXPECT_NEAR(f, d.fraction, 1e-5) << d.time;
    }

    struct Night {
        int day;
        int map;
        int phase1, phase2;
    };
    // At midnight the night is half gone and belongs to the evening before (day - 1).
    const Night nights[] = {{1, 1, 2, 5}, {5, 1, 6, 5}, {10, 1, 3, 1}, {10, 14, 0, 1}};
    for (const Night& n : nights) {
        SCOPED_TRACE(n.day);
        world.map = n.map;
        world.dayCount = n.day;
        // A fresh start shows phases 0 and 1 until the sky is drawn.
        weather.init();
        at(0, 0.0f);
        weather.drawSky();
        EXPECT_EQ(weather.moonPhase1, n.phase1);
        EXPECT_EQ(weather.moonPhase2, n.phase2);
    }

    // Heavy weather hides the moons.
    float f = 0.0f, h = 0.0f;
    std::int32_t day = 0;
    at(0, 0.3f);
    EXPECT_FALSE(weather.moonState(f, h, day));
    at(0, 0.0f);
    EXPECT_TRUE(weather.moonState(f, h, day));
    EXPECT_FLOAT_EQ(f, 0.5f);
}

} // namespace weatherlightingtest
