#include "effects/PoofWorld.h"
#include "effects/weather/WeatherWorld.h"

#include <gtest/gtest.h>

namespace {

// The game installs both worlds at set-up; asking before that is a fault of the program, which stops
// naming the world it asked for.
TEST(EffectWorldsDeathTest, AskingBeforeAWorldIsInstalledStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            PoofWorld::install(nullptr);
            PoofWorld::get();
        },
        "No PoofWorld is installed");
    EXPECT_DEATH(
        {
            WeatherWorld::install(nullptr);
            WeatherWorld::get();
        },
        "No WeatherWorld is installed");
}

} // namespace
