#include "effects/WeatherSystem.h"

#include "core/SaveStream.h"
#include "scene/LightManager.h"
#include "scene/LightSource.h"
#include "scene/WorldView.h"
#include "tests/effects/WeatherTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

class WeatherRainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        weather.setView(&view, 5000.0f, 3500.0f);
        world.buildModels = true;
        world.built.clear();
    }
    void TearDown() override
    {
        weather.releaseResources();
        weather.forgetView(&view);
    }
    // A frame a second on, a storm of the intensity moved over the camera in that second.
    void stormOverCamera(float intensity, std::int32_t flags)
    {
        ASSERT_TRUE(weather.setStormTarget(world.camera, 1.0f, intensity, flags));
        world.clock += 1000;
        weather.update(world.clock);
        ASSERT_FLOAT_EQ(weather.localStrength, intensity);
    }
    int active() const { return static_cast<int>(std::count(weather.dropActive.begin(), weather.dropActive.end(), 1)); }

    LightManager lights;
    WorldView view;
    WeatherSystem weather;
    WeatherTestWorld world{weather};
};

// Only strength above 0.5 spawns drops, each empty slot with chance 7/37 a step; a drop falls 1400
// units at 960 a second and lands at the camera target less 200.
TEST_F(WeatherRainTest, DropsSpawnByStrengthAndLand)
{
    stormOverCamera(0.5f, 0);
    float t = static_cast<float>(world.clock);
    for (int step = 1; step <= 10; ++step)
        weather.updateDrops(t + static_cast<float>(step * 10));
    EXPECT_EQ(active(), 0);

    world.clock += 100;
    stormOverCamera(1.0f, 0);
    ASSERT_EQ(active(), 0);
    t = static_cast<float>(world.clock + 100);
    weather.updateDrops(t);
    EXPECT_EQ(weather.dropTarget, 256);
    const int first = active();
    EXPECT_GT(first, 256 * 7 / 37 / 2);
    EXPECT_LT(first, 256 * 7 / 37 * 2);
    EXPECT_EQ(world.built.size(), static_cast<std::size_t>(first)) << "one streak per drop, types 4226";
    EXPECT_EQ(world.built.front(), 4226);

    // The storm leaves, silenced so that its frame makes no drops; the first drops fall on.
    world.clock += 100;
    stormOverCamera(0.0f, WeatherSystem::NoStormSound);
    ASSERT_TRUE(weather.setStormTarget(world.camera, 1.0f, 0.0f, 0));
    ASSERT_EQ(active(), first);
    // Just before landing every first drop is still falling; after 1.7 s all of them have landed.
    weather.updateDrops(t + 1600.0f / 0.96f - 10.0f);
    EXPECT_EQ(active(), first);
    weather.updateDrops(t + 1700.0f);
    EXPECT_EQ(active(), 0);
    EXPECT_EQ(std::count(world.built.begin(), world.built.end(), 4227), 0) << "plain ground: no splash";

    // With no-storm-sound flags there is no rain at all.
    world.clock = static_cast<std::uint32_t>(t + 1700.0f);
    stormOverCamera(1.0f, WeatherSystem::NoStormSound);
    weather.updateDrops(static_cast<float>(world.clock + 100));
    EXPECT_EQ(active(), 0);
}

// Water above the floor or a roof caught by the sweep makes the drop splash there; cover makes
// drops land at once.
TEST_F(WeatherRainTest, SplashesOnWaterAndUnderCover)
{
    world.water = -100.0f;
    stormOverCamera(1.0f, WeatherSystem::AlternativeDrops);
    const float t = static_cast<float>(world.clock + 100);
    weather.updateDrops(t);
    ASSERT_GT(active(), 0);
    for (int i = 0; i < WeatherSystem::MaxDrops; ++i)
        if (weather.dropActive[static_cast<std::size_t>(i)]) {
            EXPECT_FLOAT_EQ(weather.drops[static_cast<std::size_t>(i)].floorZ, -100.0f);
        }
    // The storm leaves, silenced so that its frame makes no drops.
    world.clock += 100;
    stormOverCamera(0.0f, WeatherSystem::AlternativeDrops | WeatherSystem::NoStormSound);
    ASSERT_TRUE(weather.setStormTarget(world.camera, 1.0f, 0.0f, WeatherSystem::AlternativeDrops));
    weather.updateDrops(t + 2000.0f);
    EXPECT_EQ(active(), 0);
    const auto splashes = std::count(world.built.begin(), world.built.end(), 5527);
    EXPECT_GT(splashes, 0);
    EXPECT_EQ(std::count(world.built.begin(), world.built.end(), 5528), splashes);
    // Splashes go after 500 clock units.
    weather.updateDrops(t + 2600.0f);
    for (const RainDrop& drop : weather.drops)
        EXPECT_EQ(drop.splashModel, nullptr);

    // Under cover most drops land where they start; the rest are swept to the roof.
    world.water.reset();
    world.clock = static_cast<std::uint32_t>(t + 2600.0f);
    stormOverCamera(1.0f, WeatherSystem::AlternativeDrops);
    world.body = true;
    world.covered = true;
    world.roofZ = 500.0f;
    weather.updateDrops(static_cast<float>(world.clock + 100));
    int atOnce = 0, roofed = 0;
    for (int i = 0; i < WeatherSystem::MaxDrops; ++i) {
        if (!weather.dropActive[static_cast<std::size_t>(i)])
            continue;
        const RainDrop& drop = weather.drops[static_cast<std::size_t>(i)];
        atOnce += drop.floorZ == drop.position.z;
        roofed += drop.floorZ == 500.0f && drop.impactAngle == 0.0f;
    }
    EXPECT_GT(atOnce, 0);
    EXPECT_GT(roofed, 0);
    EXPECT_EQ(world.sweeps, roofed);
}

// On the storm map it always rains. Drops falling as the day's clock wraps at midnight fall on
// and land, rain goes on after it, and splashes made before it go 500 clock units after they came.
TEST_F(WeatherRainTest, RainFallsOnAcrossMidnight)
{
    constexpr std::uint32_t day = WeatherSystem::ClockUnitsPerDay;
    world.map = 61;
    world.water = -100.0f;
    std::uint32_t clock = day - 3000;
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            clock = (clock + 100) % day;
            world.clock = clock;
            weather.update(clock);
        }
    };
    weather.markDirty();
    frames(28); // to 200 units before midnight
    ASSERT_GT(active(), 0) << "no rain before midnight";
    int splashes = 0;
    for (const RainDrop& drop : weather.drops)
        splashes += drop.splashModel != nullptr;
    ASSERT_GT(splashes, 0) << "no splash just before midnight";

    frames(8); // to 600 units after midnight
    const float spawnHeight = world.target.z + 1400.0f;
    for (int i = 0; i < WeatherSystem::MaxDrops; ++i) {
        const RainDrop& drop = weather.drops[static_cast<std::size_t>(i)];
        if (weather.dropActive[static_cast<std::size_t>(i)]) {
            EXPECT_LE(drop.position.z, spawnHeight) << "drop " << i << " thrown up at midnight";
        }
        if (drop.splashModel) {
            EXPECT_LE(drop.splashEndTime, static_cast<float>(clock) + 500.0f) << "splash " << i << " outlives its time";
        }
    }
    frames(20);
    EXPECT_GT(active(), 0) << "the rain stopped after midnight";
    for (int i = 0; i < WeatherSystem::MaxDrops; ++i)
        if (weather.dropActive[static_cast<std::size_t>(i)]) {
            EXPECT_LE(weather.drops[static_cast<std::size_t>(i)].position.z, spawnHeight) << "drop " << i;
        }
}

// A game loaded in heavy rain rains at every height of the fall at once: the drops, which the
// record leaves out, fill their slots part-way down, so the first land within a moment as they
// would have without the save, not only after a whole fall from the top.
TEST_F(WeatherRainTest, RainLoadedInAStormFallsAtEveryHeight)
{
    world.clock = 43200 * 150;
    ASSERT_TRUE(weather.setStormTarget(world.camera, 1.0f, 1.0f, 0));
    world.clock += 1000;
    weather.update(world.clock);
    world.clock += 100;
    weather.update(world.clock);
    ASSERT_GE(weather.dropTarget, WeatherSystem::MaxDrops / 2) << "no heavy rain";

    std::FILE* file = std::tmpfile();
    SaveStream::error = false;
    ASSERT_TRUE(weather.save(file));
    std::rewind(file);
    ASSERT_TRUE(weather.load(file));
    std::fclose(file);
    EXPECT_EQ(active(), 0) << "the load keeps no drops";

    world.clock += 100;
    weather.update(world.clock);
    EXPECT_GE(active(), weather.dropTarget * 9 / 10);
    for (int step = 0; step < 3 && !weather.rainReachedGround; ++step) {
        world.clock += 100;
        weather.update(world.clock);
    }
    EXPECT_TRUE(weather.rainReachedGround) << "no drop landed within 0.4 s of the load";
    const float spawnHeight = world.target.z + 1400.0f;
    for (int i = 0; i < WeatherSystem::MaxDrops; ++i)
        if (weather.dropActive[static_cast<std::size_t>(i)]) {
            EXPECT_LE(weather.drops[static_cast<std::size_t>(i)].position.z, spawnHeight) << "drop " << i;
        }
}

// Thunder plays in time order; a strike beyond the radius is silent, not negative; thunder past the
// end of the day wraps; two strikes share one flash light, the brighter wins, and it fades out.
TEST_F(WeatherRainTest, ThunderOrderAndTheSharedFlash)
{
    world.templates["Storm SFX"] = 40;
    weather.init();
    weather.queueThunder(5.0f, {}, 300);
    weather.queueThunder(7.0f, {}, 100);
    weather.queueThunder(6.0f, {}, 300);
    weather.updateThunder(301);
    ASSERT_EQ(world.played.size(), 3u);
    EXPECT_EQ(world.volumes[world.played[0].key], 7);
    EXPECT_EQ(world.volumes[world.played[1].key], 6);
    EXPECT_EQ(world.volumes[world.played[2].key], 5);

    world.avatar = Vector3();
    weather.strike(WeatherSystem::ClockUnitsPerDay - 10, Vector3(0.0f, 100000.0f, 0.0f));
    ASSERT_NE(weather.flashLight(), nullptr);
    const ThunderNode& late = weather.thunderQueue.nodes().back();
    EXPECT_FLOAT_EQ(late.volume, 0.0f);
    EXPECT_LT(late.time, WeatherSystem::ClockUnitsPerDay);

    const LightSource* flash = weather.flashLight();
    const float before = weather.flashRemaining;
    for (int i = 0; i < 20; ++i)
        weather.strike(WeatherSystem::ClockUnitsPerDay - 10, Vector3());
    EXPECT_EQ(weather.flashLight(), flash);
    EXPECT_GE(weather.flashRemaining, before);
    weather.updateThunder(WeatherSystem::ClockUnitsPerDay - 5);
    EXPECT_EQ(weather.flashLight()->getColour()[0], static_cast<int>(weather.flashRemaining * 1000.0f));
    weather.updateThunder(1000);
    EXPECT_EQ(weather.flashLight(), nullptr);
    EXPECT_TRUE(lights.ambientList().empty());

    // Without lightning there is no flash and no thunder.
    weather.thunderQueue.clear();
    ASSERT_TRUE(weather.setStormTarget(world.camera, 1.0f, 0.0f, WeatherSystem::NoLightning));
    weather.strike(2000, Vector3());
    EXPECT_EQ(weather.flashLight(), nullptr);
    EXPECT_TRUE(weather.thunderQueue.nodes().empty());
}

// Thunder due just before midnight that the clock's wrap overtakes plays after it, not a day later;
// thunder whose time wrapped past midnight waits for it rather than playing at once.
TEST_F(WeatherRainTest, ThunderDueAcrossMidnightPlaysAfterTheWrap)
{
    world.templates["Storm SFX"] = 40;
    weather.init();
    world.avatar = Vector3();
    // Out of a running world no flash moves the strikes' points.
    world.isRunning = false;
    const std::int32_t day = WeatherSystem::ClockUnitsPerDay;
    // About 47 units from strike to thunder at 1000 units away, and about 94 at 2000.
    weather.strike(static_cast<std::uint32_t>(day - 100), Vector3(1000.0f, 0.0f, 0.0f));
    weather.strike(static_cast<std::uint32_t>(day - 10), Vector3(2000.0f, 0.0f, 0.0f));
    ASSERT_EQ(weather.thunderQueue.nodes().size(), 2u);
    weather.updateThunder(static_cast<std::uint32_t>(day - 80));
    EXPECT_TRUE(world.played.empty());
    weather.updateThunder(20);
    ASSERT_EQ(world.played.size(), 1u) << "the thunder before midnight waits for the next day";
    weather.updateThunder(200);
    ASSERT_EQ(world.played.size(), 2u);
    EXPECT_GT(world.volumes[world.played[0].key], world.volumes[world.played[1].key]) << "the nearer strike first";
    EXPECT_TRUE(weather.thunderQueue.nodes().empty());
}

// A flash that fades while a book is open (its still scene's manager the current one) leaves the
// world's manager it was handed to, which must not keep it once it is freed.
TEST_F(WeatherRainTest, AFlashFadingWhileABookIsOpenLeavesTheWorldsLights)
{
    weather.strike(1000, Vector3());
    const LightSource* flash = weather.flashLight();
    ASSERT_NE(flash, nullptr);
    ASSERT_TRUE(lights.contains(flash));
    view.enterStillScene();
    weather.updateThunder(2000);
    view.leaveStillScene();
    EXPECT_EQ(weather.flashLight(), nullptr);
    EXPECT_FALSE(lights.contains(flash));
}

} // namespace
