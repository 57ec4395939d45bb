// The weather world's promises, kept by the game's world and by the stand-ins the tests' worlds
// derive from (the null world, and the storm map's world of the talk tests). All run with no game
// object: no clock, map, view, sound, physics or enclosed spaces; one shown item of the handle
// table stands in the world. The stand-ins know no items: the case on items runs on the game's
// world only.

#include "effects/weather/WeatherWorld.h"
#include "scene/Element.h"
#include "shell/GameWeatherWorld.h"
#include "tests/shell/OneItemLightFixture.h"
#include "tests/support/NullWeatherWorld.h"
#include "tests/support/RainyWorld.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct WeatherWorldCase {
    const char* name;
    WeatherWorld* (*world)();
    int mapNumber;   // the map the world stands on: none for the game's without a game
    bool knowsItems;
};

NullWeatherWorld nullWeather;
RainyWorld rainyWeather;

const WeatherWorldCase weatherWorlds[] = {
    {"GameWeatherWorld", [] { return static_cast<WeatherWorld*>(&GameWeatherWorld::instance()); }, -1, true},
    {"NullWeatherWorld", [] { return static_cast<WeatherWorld*>(&nullWeather); }, -1, false},
    {"RainyWorld", [] { return static_cast<WeatherWorld*>(&rainyWeather); }, 61, false},
};

class WeatherWorldContract : public OneItemLightFixture, public ::testing::WithParamInterface<WeatherWorldCase> {
protected:
    WeatherWorld& world() { return *GetParam().world(); }
};

// Without a game nothing runs: the camera stands at the origin looking along y, there is no water,
// avatar, body, cover, enclosed space or sound, and no model is built for a type without one.
TEST_P(WeatherWorldContract, WithoutAGameNothingRuns)
{
    WeatherWorld& w = world();
    EXPECT_FALSE(w.running());
    EXPECT_EQ(w.mapNumber(), GetParam().mapNumber);
    EXPECT_EQ(w.terrainFlags(), 0);
    for (const Vector3& p : {w.cameraPosition(), w.cameraEye(), w.cameraTarget()})
        EXPECT_TRUE(p.x == 0.0f && p.y == 0.0f && p.z == 0.0f);
    const Vector3 direction = w.viewDirection();
    EXPECT_TRUE(direction.x == 0.0f && direction.y == 1.0f && direction.z == 0.0f);
    EXPECT_EQ(w.cameraDistance(), 0);
    EXPECT_FALSE(w.underwater());
    EXPECT_EQ(w.cellAttribute(Vector3(100.0f, 100.0f, 0.0f)), 0);
    EXPECT_FALSE(w.waterSurface(100.0f, 100.0f));
    EXPECT_FALSE(w.avatarPosition());
    EXPECT_FALSE(w.avatarHasBody());
    EXPECT_FALSE(w.avatarCovered());
    Vector3 stop;
    const Vector3 to(0.0f, 0.0f, -200.0f);
    EXPECT_EQ(w.sweepAvatarBody(Vector3(0.0f, 0.0f, 1400.0f), to, stop), 1.0f) << "no body: nothing stops the sweep";
    EXPECT_TRUE(stop.x == to.x && stop.y == to.y && stop.z == to.z);
    EXPECT_FALSE(w.insideSpace(Vector3()));
    std::int32_t id = -1;
    std::uint8_t category = 0;
    EXPECT_FALSE(w.soundTemplate("Storm SFX", id));
    EXPECT_FALSE(w.soundCategory("Reserved 0", category));
    std::int32_t key = 0;
    EXPECT_EQ(w.playTemplate(40, 1, true, key), 2) << "sound off";
    EXPECT_EQ(w.buildTypeElement(3000), nullptr) << "a type without an appearance has no model";
}

// An item stands where its record places it, with its own properties.
TEST_P(WeatherWorldContract, AnItemStandsWhereItsRecordPlacesIt)
{
    if (!GetParam().knowsItems)
        GTEST_SKIP() << "the stand-in knows no items: the tests' worlds answer for theirs";
    WeatherWorld& w = world();
    const auto at = w.itemPosition(item());
    ASSERT_TRUE(at);
    const Vector3 stands = Vector3::fromPosition(item()->getWorldPosition());
    EXPECT_TRUE(at->x == stands.x && at->y == stands.y && at->z == stands.z);
    EXPECT_EQ(w.itemProperty(item(), 82), item()->getProperty(82));
    EXPECT_FALSE(w.itemPosition(nullptr));
}

INSTANTIATE_TEST_SUITE_P(Worlds, WeatherWorldContract, ::testing::ValuesIn(weatherWorlds),
                         [](const ::testing::TestParamInfo<WeatherWorldCase>& info) { return std::string(info.param.name); });

} // namespace
