// Items that feed the weather: a fog-zone item's zone follows it into and out of the fast area and
// its use switches the zone; a daylight-blocking item is held by the weather while it is there.

#include "usecode/WeatherItemHandlers.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

#include "FakeUsecodeWorld.h"
#include "effects/WeatherSystem.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeTables.h"
#include "world/Item.h"

namespace {

constexpr int mistStone = 2110;
constexpr int shadowObelisk = 2111;
constexpr int weatherItem = 5609;
constexpr std::uint32_t zoneOff = 0x4000;

class WeatherItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<int> bases(5700);
        std::iota(bases.begin(), bases.end(), 0);
        world_ = std::make_unique<FakeUsecodeWorld>(bases);
        handlers_ = buildUsecodeTables();
        weatherSystem.fogZones.clear();
    }

    void TearDown() override
    {
        weatherSystem.fogZones.clear();
        weatherSystem.releaseResources();
        world_.reset();
    }

    Item* stone(std::uint32_t flags = Item::flagShown, int type = mistStone)
    {
        Item* item = world_->add(type, WorldPoint(1000, 2000, 300), flags);
        world_->setProperty(item, 97, 0x405060);
        world_->setProperty(item, 98, 10 | (80 << 16) | 0x8000); // bit 15 lies outside the radius
        return item;
    }

    std::unique_ptr<FakeUsecodeWorld> world_;
    std::vector<UsecodeHandler> handlers_;
};

TEST_F(WeatherItemsTest, AFogZoneFollowsItsItemAndItsUse)
{
    Item* item = stone();
    sendUsecodeEvent(item, usecodeEvent::FastArea, nullptr, 1, 0);
    ASSERT_EQ(weatherSystem.fogZones.size(), 1u);
    const FogZone& zone = weatherSystem.fogZones.front();
    EXPECT_EQ(zone.position, Vector3(1000, 2000, 300));
    EXPECT_EQ(zone.colour, 0x405060);
    EXPECT_EQ(zone.radius, 10);
    EXPECT_EQ(zone.strength, 80);

    sendUsecodeEvent(item, usecodeEvent::Use, nullptr, 0, 0);
    EXPECT_TRUE(weatherSystem.fogZones.empty());
    EXPECT_TRUE(item->flags() & zoneOff);
    sendUsecodeEvent(item, usecodeEvent::Use, nullptr, 0, 0);
    EXPECT_EQ(weatherSystem.fogZones.size(), 1u);
    EXPECT_FALSE(item->flags() & zoneOff);

    sendUsecodeEvent(item, usecodeEvent::FastArea, nullptr, 0, 0);
    EXPECT_TRUE(weatherSystem.fogZones.empty());

    // Switched off, it brings no zone into the fast area.
    sendUsecodeEvent(stone(Item::flagShown | zoneOff), usecodeEvent::FastArea, nullptr, 1, 0);
    EXPECT_TRUE(weatherSystem.fogZones.empty());
}

// A zone marker switched off by a trigger signal brings no zone on its next entry; a signal 0
// brings it back.
TEST_F(WeatherItemsTest, TriggerSignalsSwitchAZoneMarker)
{
    constexpr int zoneMarker = 5269;
    Item* item = stone(Item::flagShown, zoneMarker);
    sendUsecodeEvent(item, usecodeEvent::FastArea, nullptr, 1, 0);
    ASSERT_EQ(weatherSystem.fogZones.size(), 1u);
    sendUsecodeEvent(item, usecodeEvent::Trigger, nullptr, 1, 0);
    EXPECT_TRUE(weatherSystem.fogZones.empty());
    EXPECT_TRUE(item->flags() & zoneOff);
    sendUsecodeEvent(item, usecodeEvent::Trigger, nullptr, 1, 0);
    EXPECT_TRUE(weatherSystem.fogZones.empty()) << "already off";
    sendUsecodeEvent(item, usecodeEvent::FastArea, nullptr, 0, 0);
    sendUsecodeEvent(item, usecodeEvent::FastArea, nullptr, 1, 0);
    EXPECT_TRUE(weatherSystem.fogZones.empty()) << "switched off: no zone on entry";
    sendUsecodeEvent(item, usecodeEvent::Trigger, nullptr, 0, 0);
    EXPECT_EQ(weatherSystem.fogZones.size(), 1u);
    EXPECT_FALSE(item->flags() & zoneOff);
}

TEST_F(WeatherItemsTest, DaylightBlockerAndWeatherItemAreHeldWhileInTheFastArea)
{
    // (type, translucency after entering): only the weather item is drawn translucent.
    const struct {
        int type;
        std::int32_t translucency;
    } cases[] = {{shadowObelisk, 0}, {weatherItem, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Item* item = world_->add(c.type, WorldPoint(1000, 2000, 300));
        world_->setProperty(item, 82, 500);
        sendUsecodeEvent(item, usecodeEvent::FastArea, nullptr, 1, 0);
        ASSERT_EQ(weatherSystem.blockerCount, 1);
        EXPECT_EQ(weatherSystem.blockers[0].get(), item);
        EXPECT_EQ(world_->getProperty(item, 32), c.translucency);
        sendUsecodeEvent(item, usecodeEvent::FastArea, nullptr, 0, 0);
        EXPECT_EQ(weatherSystem.blockerCount, 0);
        EXPECT_FLOAT_EQ(weatherSystem.daylightFactor, 1.0f);
    }
}

} // namespace
