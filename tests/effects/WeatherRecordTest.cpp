#include "effects/WeatherSystem.h"

#include "core/SaveStream.h"
#include "scene/LightManager.h"
#include "scene/LightSource.h"
#include "tests/effects/WeatherTestWorld.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::vector<std::uint8_t> saved(const WeatherSystem& weather)
{
    std::FILE* file = std::tmpfile();
    EXPECT_TRUE(weather.save(file));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::ftell(file)));
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

bool loaded(WeatherSystem& weather, const std::vector<std::uint8_t>& bytes)
{
    // A short read leaves the save stream's sticky error behind.
    SaveStream::error = false;
    std::FILE* file = std::tmpfile();
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    const bool ok = weather.load(file);
    std::fclose(file);
    return ok;
}

void putWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

void putFloat(std::vector<std::uint8_t>& bytes, std::size_t offset, float value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

// A record's word or float at offset changed to one the reader must refuse.
struct BadValue {
    const char* name;
    std::size_t offset;
    std::uint32_t word;
    bool isFloat;
    float value;

    std::vector<std::uint8_t> applied(std::vector<std::uint8_t> bytes) const
    {
        if (isFloat)
            putFloat(bytes, offset, value);
        else
            putWord(bytes, offset, word);
        return bytes;
    }
};

// Offsets in a record (those of version 2 up to its end, the storm move's words after it, then
// from version 4 the fog zones: their count and each one's position, colour, radius and strength).
constexpr std::size_t TimeOfDayAt = 4;
constexpr std::size_t RadiusAt = 4 + 40 + 24 + 4;
constexpr std::size_t GustTicksAt = RadiusAt + 28;
constexpr std::size_t LightsAt = RadiusAt + 8 + 32 + 16;
constexpr std::size_t BlockerCountAt = LightsAt + 21 + 8 + 4;
constexpr std::size_t FadeAt = BlockerCountAt + 4;
constexpr std::size_t SpareAt = FadeAt + 32;
constexpr std::size_t MoveAt = SpareAt + 8;
constexpr std::size_t ZonesAt = MoveAt + 16;
constexpr std::size_t ZoneSize = 12 + 12;
constexpr std::size_t RecordSize = ZonesAt + 4;

class WeatherRecordTest : public ::testing::Test {
protected:
    void SetUp() override { SaveStream::error = false; }
    LightManager lights;
    WeatherSystem weather;
    WeatherTestWorld world{weather};
};

// Write, read, write: the same bytes; the storm flags ride in the spare word and come back; the
// sky lights are found again by colour among the lights the light manager's record restored.
TEST_F(WeatherRecordTest, RoundTripKeepsFieldsFlagsAndFindsLightsByColour)
{
    // Midday, with the storm moved to a point and held there by a second, longer move under way, and
    // a fade running up a step every 10 ms.
    const std::int32_t flags = WeatherSystem::NoLightning | WeatherSystem::AlternativeDrops;
    world.clock = 43200 * 150 - 1766;
    weather.update(world.clock);
    ASSERT_NE(weather.sunLight(), nullptr);
    ASSERT_TRUE(weather.setStormTarget(Vector3(100.0f, 200.0f, 0.0f), 1.0f, 0.7f, flags));
    world.clock += 1000;
    weather.update(world.clock);
    ASSERT_TRUE(weather.setStormTarget(Vector3(100.0f, 200.0f, 0.0f), 2.0f, 0.7f, flags));
    world.clock += 766;
    weather.update(world.clock);
    ASSERT_EQ(weather.moveRemaining, 1234);
    weather.fadeCommand(10u << 8 | 10u);
    world.step = 10;
    for (int n = 0; n < 100 && weather.fadeLevel2 < 77; ++n)
        weather.stepFade();
    ASSERT_EQ(weather.fadeLevel2, 77);
    const std::uint8_t sunColour[3] = {weather.sunLight()->getColour()[0], weather.sunLight()->getColour()[1],
                                       weather.sunLight()->getColour()[2]};
    const std::vector<std::uint8_t> first = saved(weather);
    ASSERT_EQ(first.size(), RecordSize);

    // The game's load: the weather lets go, the light manager restores its lights, then the weather.
    std::FILE* file = std::tmpfile();
    SaveStream::current = file;
    ASSERT_TRUE(lights.save(file));
    std::fwrite(first.data(), 1, first.size(), file);
    std::rewind(file);
    weather.releaseResources();
    lights.removeAll();
    ASSERT_TRUE(lights.load(file));
    ASSERT_TRUE(weather.load(file));
    std::fclose(file);
    SaveStream::current = nullptr;

    ASSERT_NE(weather.sunLight(), nullptr);
    EXPECT_TRUE(lights.ownsLight(weather.sunLight()));
    EXPECT_EQ(std::memcmp(weather.sunLight()->getColour(), sunColour, 3), 0);
    EXPECT_EQ(weather.moonLight(), nullptr);
    EXPECT_EQ(saved(weather), first);
    EXPECT_EQ(weather.stormFlags, WeatherSystem::NoLightning | WeatherSystem::AlternativeDrops);
    EXPECT_EQ(weather.timeOfDay, 43200);
    EXPECT_EQ(weather.moveRemaining, 1234);
    EXPECT_FLOAT_EQ(weather.stormIntensity, 0.7f);
    EXPECT_EQ(weather.fadeLevel2, 77);

    // A record whose spare words are 0 reads as one without flags.
    std::vector<std::uint8_t> plain = first;
    putWord(plain, SpareAt, 0);
    putWord(plain, LightsAt, 0);
    WeatherSystem other;
    ASSERT_TRUE(loaded(other, plain));
    EXPECT_EQ(other.stormFlags, 0);
    EXPECT_EQ(other.spare1, 0);
}

// The gusts fall due as long after a load as they would have without it, whatever the loading
// game's clock: the record keeps them from the moment of the save. An older record keeps its ticks
// when they are on the loading clock, and starts the gusts afresh when they are on another.
TEST_F(WeatherRecordTest, TheNextGustFallsDueAsSoonAfterALoadOnAnotherClock)
{
    world.ticks = 3'000'000'000u;
    weather.init();
    const std::uint32_t ahead = weather.nextGustTick - world.ticks;
    ASSERT_GE(ahead, 5000u);
    ASSERT_LE(ahead, 15000u);
    const std::vector<std::uint8_t> bytes = saved(weather);
    world.ticks = 1000;
    WeatherSystem other;
    ASSERT_TRUE(loaded(other, bytes));
    EXPECT_EQ(other.nextGustTick, 1000 + ahead);
    EXPECT_EQ(other.gustEndTick, 1000 + ahead + 50);
    EXPECT_EQ(other.gustSoundTick, 1000 + ahead - 500);

    std::vector<std::uint8_t> older = bytes;
    putWord(older, 0, 4);
    for (const std::uint32_t savedNow : {1000u + 2000u, 3'000'000'000u}) {
        SCOPED_TRACE(savedNow);
        putWord(older, GustTicksAt, savedNow + ahead);
        putWord(older, GustTicksAt + 4, savedNow + ahead + 50);
        putWord(older, GustTicksAt + 8, savedNow + ahead - 500);
        WeatherSystem old;
        ASSERT_TRUE(loaded(old, older));
        const std::uint32_t due = savedNow == 3000 ? savedNow + ahead : 1000 + 10000;
        EXPECT_EQ(old.nextGustTick, due);
        EXPECT_EQ(old.gustEndTick, due + 50);
        EXPECT_EQ(old.gustSoundTick, due - 500);
    }
}

// Version 1 has no lastDriftTime: it takes lastLightingTime.
TEST_F(WeatherRecordTest, VersionOneReadsLastDriftTimeFromTheLightingTime)
{
    // Frames at seconds 300, 350 and 360 of the night: the storm drifts at the first, the lights are
    // relit at the first two, the last only moves the time on.
    for (std::uint32_t second : {300u, 350u, 360u}) {
        world.clock = second * 150u;
        weather.update(world.clock);
    }
    ASSERT_EQ(weather.timeOfDay, 360);
    ASSERT_EQ(weather.lastLightingTime, 350);
    ASSERT_EQ(weather.lastDriftTime, 300);
    ASSERT_EQ(weather.elapsedSeconds, 360);
    std::vector<std::uint8_t> bytes = saved(weather);
    putWord(bytes, 0, 1);
    bytes.resize(MoveAt);
    bytes.erase(bytes.begin() + 12, bytes.begin() + 16);
    WeatherSystem other;
    ASSERT_TRUE(loaded(other, bytes));
    EXPECT_EQ(other.timeOfDay, 360);
    EXPECT_EQ(other.lastLightingTime, 350);
    EXPECT_EQ(other.lastDriftTime, 350);
    EXPECT_EQ(other.elapsedSeconds, 360);
}

// Records the reader refuses: an unknown version, a blocker count beyond the array, a radius that
// would divide by nothing, a running fade with an interval of 0, and every truncation.
TEST_F(WeatherRecordTest, RefusesBadVersionsCountsRadiiFadesAndShortRecords)
{
    const std::vector<std::uint8_t> good = saved(weather);
    ASSERT_EQ(good.size(), RecordSize);
    const BadValue cases[] = {
        {"version 6", 0, 6, false, 0},           {"blockers 101", BlockerCountAt, 101, false, 0},
        {"blockers -1", BlockerCountAt, 0xFFFFFFFF, false, 0}, {"radius 0", RadiusAt, 0, true, 0.0f},
        {"radius NaN", RadiusAt, 0, true, std::nanf("")},    {"fade interval 0", FadeAt, 1, false, 0},
        // Values past what the weather's whole-number conversions hold.
        {"time of day past midnight", TimeOfDayAt, 86400, false, 0},
        {"velocity past the world", RadiusAt - 16, 0, true, 1e30f},
        {"strength 1e10", RadiusAt - 4, 0, true, 1e10f},
        {"radius past the world", RadiusAt, 0, true, 1e30f},
        {"intensity 2", RadiusAt + 4, 0, true, 2.0f},
        {"wind strength", RadiusAt + 8, 0x7FFFFFFF, false, 0},
        {"wind x NaN", RadiusAt + 12, 0, true, std::nanf("")},
        {"gust step", RadiusAt + 24, 0x7FFFFFF0, false, 0},
        {"drop time -1", RadiusAt + 44, 0, true, -1.0f},
        {"flash remaining 1e10", RadiusAt + 48, 0, true, 1e10f},
        {"flash time 1e20", RadiusAt + 52, 0, true, 1e20f},
        {"daylight factor 3e9", BlockerCountAt - 4, 0, true, 3e9f},
        {"move clock past midnight", MoveAt, WeatherSystem::ClockUnitsPerDay, false, 0},
        {"intensity rate NaN", MoveAt + 4, 0, true, std::nanf("")},
        {"fog scale 1e30", MoveAt + 12, 0, true, 1e30f},
        {"fog zones -1", ZonesAt, 0xFFFFFFFF, false, 0},
        {"fog zones past any fast area", ZonesAt, 0x7FFFFFFF, false, 0},
    };
    for (const BadValue& c : cases) {
        SCOPED_TRACE(c.name);
        WeatherSystem other;
        EXPECT_FALSE(loaded(other, c.applied(good)));
        EXPECT_FLOAT_EQ(other.stormRadius, 25000.0f) << "the fresh state stays";
    }
    for (std::size_t cut = 0; cut < good.size(); cut += 3) {
        WeatherSystem other;
        EXPECT_FALSE(loaded(other, std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)))) << cut;
    }
    WeatherSystem other;
    EXPECT_TRUE(loaded(other, good));
}

// The load's teardown takes the zones of the fast area's fog items away, and the items come back
// without their entry events: their zones come back from the record, as they were, and go again
// when their items leave. A version-3 record has none; a zone past the world, or with a radius or
// strength its item's shape word cannot hold, is refused.
TEST_F(WeatherRecordTest, FogZonesComeBackFromTheRecordAfterTheTeardownTookThem)
{
    const Vector3 lake(6400.0f, 9450.0f, 12.0f), hill(8000.0f, 9000.0f, 300.0f);
    weather.addFogZone(lake, 0x20A040, 10, 100);
    weather.addFogZone(hill, 0xC86400, 0x7FFF, 0xFF);
    const std::vector<std::uint8_t> bytes = saved(weather);
    ASSERT_EQ(bytes.size(), RecordSize + 2 * ZoneSize);
    weather.removeFogZoneAt(lake);
    weather.removeFogZoneAt(hill);
    ASSERT_TRUE(weather.fogZones.empty());

    ASSERT_TRUE(loaded(weather, bytes));
    ASSERT_EQ(weather.fogZones.size(), 2u);
    const FogZone& first = weather.fogZones.front();
    const FogZone& second = weather.fogZones.back();
    EXPECT_EQ(first.position, hill);
    EXPECT_EQ(first.colour, 0xC86400);
    EXPECT_EQ(first.radius, 0x7FFF);
    EXPECT_EQ(first.strength, 0xFF);
    EXPECT_EQ(second.position, lake);
    EXPECT_EQ(second.colour, 0x20A040);
    EXPECT_EQ(second.radius, 10);
    EXPECT_EQ(second.strength, 100);
    EXPECT_EQ(saved(weather), bytes);
    weather.removeFogZoneAt(lake);
    ASSERT_EQ(weather.fogZones.size(), 1u);
    EXPECT_EQ(weather.fogZones.front().position, hill);

    std::vector<std::uint8_t> older(bytes.begin(), bytes.begin() + static_cast<long>(ZonesAt));
    putWord(older, 0, 3);
    WeatherSystem other;
    ASSERT_TRUE(loaded(other, older));
    EXPECT_TRUE(other.fogZones.empty());

    // The second zone written is the lake's: position, colour, radius, strength.
    constexpr std::size_t LakeAt = ZonesAt + 4 + ZoneSize;
    const BadValue bad[] = {
        {"position past the world", LakeAt, 0, true, 1e30f}, {"position NaN", LakeAt + 8, 0, true, std::nanf("")},
        {"radius -1", LakeAt + 16, 0xFFFFFFFF, false, 0},   {"radius 0x8000", LakeAt + 16, 0x8000, false, 0},
        {"strength 256", LakeAt + 20, 256, false, 0},        {"three zones", ZonesAt, 3, false, 0},
    };
    for (const BadValue& c : bad) {
        SCOPED_TRACE(c.name);
        WeatherSystem refused;
        EXPECT_FALSE(loaded(refused, c.applied(bytes)));
        EXPECT_TRUE(refused.fogZones.empty());
    }
}

// The storm key's move (toggleStorm: to the camera's target, full intensity over 5 s) saved halfway
// goes on after the load as it would have gone on unsaved: same intensity, place and fog scale. A
// version-2 record, which lacks the move's clock and rates, goes on from the load without a jump.
TEST_F(WeatherRecordTest, AStormMoveSavedHalfwayGoesOnAfterTheLoad)
{
    world.clock = 43200 * 150;
    weather.update(world.clock);
    world.target = weather.stormPosition + Vector3(4000.0f, -3000.0f, 0.0f);
    weather.toggleStorm();
    world.clock += 2500;
    weather.update(world.clock);
    ASSERT_GT(weather.stormIntensity, 0.3f);
    ASSERT_LT(weather.stormIntensity, 0.8f);
    const std::vector<std::uint8_t> bytes = saved(weather);
    WeatherSystem other;
    ASSERT_TRUE(loaded(other, bytes));

    world.clock += 3000;
    weather.update(world.clock);
    other.update(world.clock);
    EXPECT_EQ(weather.moveRemaining, 0);
    EXPECT_EQ(other.moveRemaining, 0);
    EXPECT_FLOAT_EQ(weather.stormIntensity, 1.0f);
    EXPECT_FLOAT_EQ(other.stormIntensity, weather.stormIntensity);
    EXPECT_NEAR(other.stormPosition.x, weather.stormPosition.x, 0.5f);
    EXPECT_NEAR(other.stormPosition.y, weather.stormPosition.y, 0.5f);
    EXPECT_FLOAT_EQ(other.fogDensityScale, weather.fogDensityScale);

    std::vector<std::uint8_t> old(bytes.begin(), bytes.begin() + static_cast<long>(MoveAt));
    putWord(old, 0, 2);
    WeatherSystem older;
    ASSERT_TRUE(loaded(older, old));
    const Vector3 before = older.stormPosition;
    older.update(world.clock - 3000);
    EXPECT_NEAR(older.stormPosition.x, before.x, 0.5f);
    EXPECT_NEAR(older.stormPosition.y, before.y, 0.5f);
    EXPECT_GT(older.moveRemaining, 0);
}

// A load brings the haze back in the colour it had: the first update after it, which colours the
// fog before the lighting has set the hour's brightness, colours it again once it has.
TEST_F(WeatherRecordTest, TheFirstUpdateAfterALoadColoursTheFogAsBefore)
{
    world.clock = 43200 * 150;
    weather.update(world.clock);
    // Ten seconds on: the fog is coloured again, in the brightness the lighting set at noon.
    world.clock += 10 * 150;
    weather.update(world.clock);
    const std::vector<std::uint8_t> bytes = saved(weather);
    WeatherSystem other;
    ASSERT_TRUE(loaded(other, bytes));
    other.update(world.clock);
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(static_cast<int>(other.fogColour >> shift & 0xFF), static_cast<int>(weather.fogColour >> shift & 0xFF), 1)
            << shift;
}

} // namespace
