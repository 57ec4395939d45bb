#include "effects/WeatherSystem.h"

#include "scene/WorldView.h"
#include "tests/effects/WeatherTestWorld.h"
#include "tests/support/MapHandleStore.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>

namespace {

class WeatherFogTest : public ::testing::Test {
protected:
    void SetUp() override { weather.setView(&view, 4000.0f, 3500.0f); }
    void TearDown() override { weather.forgetView(&view); }

    WorldView view;
    WeatherSystem weather;
    WeatherTestWorld world{weather};
};

// Density, colour, clipping and table kind for clear weather, a storm, a zone at the target, the
// underground and the two maps with their own fog.
TEST_F(WeatherFogTest, DensityColourAndClippingByWeatherZoneAndMap)
{
    struct Case {
        const char* name;
        float strength;
        int state;
        int underground;
        int map;
        bool zone;
        std::uint32_t colour;
        WeatherSystem::FogKind kind;
        float tableDensity;
        float farClip;
        float fraction;
    };
    const float clear = 4000.0f * 0.0000185f * 0.00025f;
    const float storm = 4000.0f * (0.0000185f + 0.0000215f * 0.5f) * 0.00025f;
    world.clock = 43200u * 150u;
    const Case cases[] = {
        {"clear", 0.0f, Clear, 0, 1, false, 0x7F7F7F, WeatherSystem::FogExp3, clear, 4000.0f, 0.0f},
        {"storm", 1.0f, Storming, 0, 1, false, 0x313131, WeatherSystem::FogExp2, storm, 2000.0f, 1.0f},
        {"zone", 0.0f, Clear, 0, 1, true, 0x20A040, WeatherSystem::FogExp3, storm, 2000.0f, 1.0f},
        {"underground", 0.0f, Clear, 1, 1, false, 0x000000, WeatherSystem::FogLinear, 0.0f, 4000.0f, 0.68992f},
        {"map 40", 0.0f, Clear, 0, 40, false, 0x193C50, WeatherSystem::FogLinear, 0.0f, 4000.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh start on the map at midday (underground: a map without sky in play), with a full
        // storm driven over the camera in a second when the case has one, and the frame a second on.
        weather.init();
        weather.setView(&view, 4000.0f, 3500.0f);
        view.setFarClipDistance(4000.0f);
        if (c.zone)
            weather.addFogZone(world.target, 0x20A040, 10, 100);
        world.map = c.map;
        world.flags = c.underground ? 1 : 0;
        if (c.strength > 0.0f) {
            ASSERT_TRUE(weather.setStormTarget(world.camera, 1.0f, c.strength, 0));
        }
        world.clock += 1000;
        weather.update(world.clock);
        if (c.zone)
            weather.removeFogZoneAt(world.target);
        ASSERT_EQ(weather.state, c.state);
        ASSERT_NEAR(weather.localStrength, c.strength, 1e-4);
        ASSERT_EQ(weather.underground, c.underground);
        EXPECT_EQ(weather.fogColour, c.colour);
        EXPECT_EQ(weather.fogTableKind, c.kind);
        EXPECT_NEAR(weather.fogTableDensity, c.tableDensity, 1e-9);
        EXPECT_NEAR(view.farClip(), c.farClip, 0.5f);
        EXPECT_NEAR(weather.fogFraction, c.fraction, 1e-4);
    }
    // The storm halves the far clipping distance and brings the middle one with it.
    EXPECT_LE(view.middleClip(), 2000.0f);

    // Half way to a zone's edge the zone weighs half.
    weather.init();
    world.flags = 0;
    world.map = 1;
    world.clock += 1000;
    weather.update(world.clock);
    ASSERT_EQ(weather.state, Clear);
    ASSERT_EQ(weather.underground, 0);
    ASSERT_TRUE(weather.fogZones.empty());
    weather.addFogZone(world.target + Vector3(320.0f, 0.0f, 0.0f), 0xC86400, 10, 100);
    weather.updateFog();
    const float grey = weather.fogBrightness;
    EXPECT_NEAR(static_cast<float>(weather.fogColour >> 16), (200.0f + grey) / 2.0f, 1.0f);
    EXPECT_NEAR(static_cast<float>(weather.fogColour >> 8 & 0xFF), (100.0f + grey) / 2.0f, 1.0f);
    EXPECT_NEAR(static_cast<float>(weather.fogColour & 0xFF), grey / 2.0f, 1.0f);
    weather.removeFogZoneAt(world.target + Vector3(320.0f, 0.0f, 0.0f));
    EXPECT_TRUE(weather.fogZones.empty());
}

// Under water the cell attribute at the eye picks the colour and density.
TEST_F(WeatherFogTest, UnderWaterByCellAttribute)
{
    struct Case {
        int attribute;
        int map;
        int underground;
        std::uint32_t colour;
        float density;
        float last;
    };
    // At midday in clear weather the fog's grey is 127.5; underground it counts as 90.
    const Case cases[] = {
        {0, 1, 0, 0x13263F, 0.0000417f, 0.00005f},   {0, 1, 1, 0x0D1B2D, 0.0000333f, 0.00005f},
        {1, 1, 0, 0x4C3F0C, 0.0001f, 0.00015f},      {1, 22, 0, 0x8080FF, 0.0001f, 0.00015f},
        {2, 1, 0, 0xFF2000, 0.00015f, 0.00015f},
    };
    world.under = true;
    world.clock = 43200u * 150u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        world.attribute = c.attribute;
        world.map = c.map;
        // A fresh start on the map at midday; underground is a map without sky in play.
        world.flags = c.underground ? 1 : 0;
        weather.init();
        weather.setView(&view, 4000.0f, 3500.0f);
        weather.update(world.clock);
        ASSERT_EQ(weather.underground, c.underground);
        ASSERT_FLOAT_EQ(weather.fogBrightness, 127.5f);
        weather.updateFog();
        EXPECT_EQ(weather.fogColour, c.colour);
        EXPECT_EQ(weather.fogTableKind, WeatherSystem::FogExp);
        EXPECT_FLOAT_EQ(weather.fogTableDensity, c.density);
        EXPECT_FLOAT_EQ(weather.lastFogDensity, c.last);
    }
}

// A fade steps each level by its own interval of frame time, never more than 200 ms a frame,
// and ends when both levels are back at 0.
TEST_F(WeatherFogTest, FadeStepsByFrameTimeCappedAt200Ms)
{
    weather.startFade(10, 20, 1);
    EXPECT_EQ(weather.fadeLevel1, 1);
    world.step = 100;
    weather.stepFade();
    EXPECT_EQ(weather.fadeLevel1, 1 + 9);
    EXPECT_EQ(weather.fadeLevel2, 4);
    EXPECT_TRUE(view.overlay(6).isVisible());
    world.step = 5000;
    weather.stepFade();
    EXPECT_EQ(weather.fadeLevel1, 10 + 20);
    EXPECT_EQ(weather.fadeLevel2, 4 + 10);

    // Fading out from nothing ends after the first interval.
    weather.fadeOff();
    EXPECT_FALSE(view.overlay(6).isVisible());
    weather.startFade(10, 10, -1);
    world.step = 11;
    weather.stepFade();
    EXPECT_EQ(weather.fadeActive, 0);
    EXPECT_FALSE(view.overlay(6).isVisible());

    // The trigger operand: both amounts start a fade, otherwise full black or off.
    weather.fadeCommand(0x0000);
    EXPECT_EQ(weather.fadeLevel1, 255);
    EXPECT_EQ(weather.fadeActive, 1);
    weather.fadeCommand(0x0080);
    EXPECT_EQ(weather.fadeActive, 0);
    weather.fadeCommand(0x1490);
    EXPECT_EQ(weather.fadeInterval1, 0x10);
    EXPECT_EQ(weather.fadeInterval2, 0x14);
    EXPECT_EQ(weather.fadeStep, -1);

    // An interval of 0 holds its level instead of looping for ever.
    weather.fadeInterval1 = 0;
    weather.fadeLevel1 = 50;
    world.step = 200;
    weather.stepFade();
    EXPECT_EQ(weather.fadeLevel1, 50);
}

// Daylight-blocking items: the nearest one dims the daylight by its reach (property 82); a reach
// of 0 does not dim; the array takes 100 items; removing the last resets the factor.
TEST_F(WeatherFogTest, BlockersDimTheDaylightNearTheNearestItem)
{
    ItemHandleTable::init();
    MapHandleStore store{1};
    ItemHandleTable::setCurrentStore(&store);
    std::deque<std::array<std::uint8_t, 32>> records;
    auto make = [&](int x, std::int32_t reach) {
        records.emplace_back();
        records.back().fill(0);
        Item* item = Item::at(records.back().data());
        item->setType(700);
        world.positions[item] = Vector3(static_cast<float>(x), 0.0f, 0.0f);
        world.reaches[item] = reach;
        return item;
    };
    Item* far = make(5000, 1000);
    Item* near = make(250, 1000);
    world.avatar = Vector3(0.0f, 0.0f, 0.0f);
    weather.addBlocker(far);
    weather.addBlocker(near);
    // One bubble pass brings the nearer item to the front; within half its reach the daylight is gone.
    EXPECT_TRUE(weather.updateBlockers());
    EXPECT_EQ(weather.blockers[0].get(), near);
    EXPECT_FLOAT_EQ(weather.daylightFactor, 0.0f);
    // Moving less than 32 units changes nothing; at three quarters of the reach it is half.
    world.avatar = Vector3(-20.0f, 0.0f, 0.0f);
    EXPECT_FALSE(weather.updateBlockers());
    world.avatar = Vector3(-500.0f, 0.0f, 0.0f);
    EXPECT_TRUE(weather.updateBlockers());
    EXPECT_FLOAT_EQ(weather.daylightFactor, 0.5f);

    Item* unlit = make(0, 0);
    weather.removeBlocker(near);
    weather.removeBlocker(far);
    ASSERT_FLOAT_EQ(weather.daylightFactor, 1.0f) << "the last one's removal resets it";
    weather.addBlocker(unlit);
    EXPECT_FALSE(weather.updateBlockers());
    EXPECT_FLOAT_EQ(weather.daylightFactor, 1.0f);

    for (int i = 0; i < 120; ++i)
        weather.addBlocker(far);
    EXPECT_EQ(weather.blockerCount, WeatherSystem::MaxBlockers);

    weather.releaseResources();
    EXPECT_EQ(weather.blockerCount, 0);
    // Dimmed again (700 from the near one: 0.4), the frame's update done: the last one's removal
    // resets the factor and asks for an update.
    weather.addBlocker(near);
    world.avatar = Vector3(-450.0f, 0.0f, 0.0f);
    EXPECT_TRUE(weather.updateBlockers());
    ASSERT_FLOAT_EQ(weather.daylightFactor, 0.4f);
    weather.update(world.clock);
    ASSERT_EQ(weather.dirty, 0);
    weather.removeBlocker(near);
    EXPECT_FLOAT_EQ(weather.daylightFactor, 1.0f);
    EXPECT_EQ(weather.dirty, 1);
    ItemHandleTable::setCurrentStore(nullptr);
    ItemHandleTable::destroy();
}

} // namespace
