#include "effects/WeatherSystem.h"

#include "scene/LightManager.h"
#include "scene/LightSource.h"
#include "scene/WorldView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr std::uint32_t clockUnits(double seconds)
{
    return static_cast<std::uint32_t>(seconds * 150.0);
}

// The sun, moon and ambient colours follow the clear-weather keyframes; the sun stands where the
// time of day puts it; the fog's grey follows the light and darkens through the night.
TEST(WeatherLighting, SunMoonAmbientAndFogFollowTheTimeOfDay)
{
    LightManager manager;
    WorldView view;
    WeatherSystem weather;
    weather.setView(&view, 4200.0f, 3000.0f);
    weather.start();
    ASSERT_EQ(manager.ambientList().size(), 2u) << "the sun and the moon are free lights";

    struct Case {
        double seconds;
        int sun[3], moon[3], ambient[3];
        float falloff;
        float fog;
    };
    // 15:00 lies two thirds of the way from the 12:00 row to the 16:30 row; 06:30 (23400) is a row;
    // 01:00 lies between two equal night rows.
    const Case cases[] = {
        {54000, {255, 235, 180}, {0, 0, 0}, {40, 40, 46}, 0.4f - 0.2f * (2.0f / 3.0f), 235 / 2.0f},
        {23400, {255, 180, 100}, {30, 30, 100}, {15, 15, 25}, 0.1f, 90.0f * (1.0f - 3600.0f / 7200.0f)},
        {3600, {0, 0, 0}, {70, 70, 200}, {20, 30, 40}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        weather.timeChanged(clockUnits(c.seconds), 0);
        const LightSource* sun = weather.sunLight();
        const LightSource* moon = weather.moonLight();
        ASSERT_TRUE(sun && moon);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(sun->getColour()[k], c.sun[k]);
            EXPECT_EQ(moon->getColour()[k], c.moon[k]);
            EXPECT_EQ(manager.ambientColour[k], c.ambient[k]);
        }
        EXPECT_NEAR(sun->getFalloff(), c.falloff, 1e-4);
        EXPECT_NEAR(moon->getFalloff(), -c.falloff, 1e-4);
        const double theta = (c.seconds * 0.004166667 - 90.0) * 3.14159265358979 / 180.0;
        EXPECT_NEAR(sun->getPosition().x / 1e8, std::cos(theta), 1e-4);
        EXPECT_NEAR(sun->getPosition().z / 1e8, std::sin(theta), 1e-4);
        EXPECT_NEAR(moon->getPosition().z / 1e8, -std::sin(theta), 1e-4);
        EXPECT_NEAR(weather.fogBrightness, c.fog, 0.01);
    }
    EXPECT_FLOAT_EQ(view.farClip(), 4200.0f);
    EXPECT_FLOAT_EQ(view.middleClip(), 3000.0f);

    // The lighting is recomputed once twenty game seconds have passed.
    manager.ambientColour[2] = 99;
    weather.update(clockUnits(3610), 0);
    EXPECT_EQ(manager.ambientColour[2], 99);
    weather.update(clockUnits(3620), 0);
    EXPECT_EQ(manager.ambientColour[2], 40);

    weather.releaseResources();
    EXPECT_TRUE(manager.ambientList().empty());
    EXPECT_EQ(weather.sunLight(), nullptr);
}

} // namespace
