// Path and floating platforms: a rider carried along a waypoint path, command words, the dip and
// the lift legs, bobbing, and their save records.

#include "core/SaveStream.h"
#include "motion/collision/CollisionObject.h"
#include "motion/supports/FloatingPlatform.h"
#include "motion/supports/LevitationPlatform.h"
#include "motion/supports/PathPlatform.h"
#include "motion/supports/SMmovSupport.h"
#include "core/ProcessTable.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "tests/motion/supports/SupportWorld.h"
#include "world/Item.h"
#include "world/WorldSoundSink.h"
#include "world/ItemHandle.h"
#include "world/MapItemStore.h"

#include <cmath>
#include <string>
#include <vector>
#include <iterator>
#include <cstdio>
#include <list>

namespace {

// The item sounds asked for: categories, and "stop".
std::vector<std::string> sounds;
bool soundPlaying = false;

void recordSounds()
{
    sounds.clear();
    soundPlaying = false;
    WorldSoundSink::Hooks hooks;
    hooks.playItemSound = [](Item*, const char* category, const char*, bool) {
        sounds.emplace_back(category);
        soundPlaying = true;
        return true;
    };
    hooks.stopItemSound = [](Item*) {
        sounds.emplace_back("stop");
        soundPlaying = false;
    };
    hooks.itemSoundPlaying = [](Item*, bool) { return soundPlaying; };
    WorldSoundSink::install(hooks);
}

class PlatformTypesTest : public SupportWorld {
protected:
    static constexpr std::uint16_t Platform = PlainA;
    static constexpr std::uint16_t Crate = PlainB;

    void SetUp() override
    {
        SupportWorld::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        PathPlatform::registerLoader();
        FloatingPlatform::registerLoader();
        LevitationPlatform::registerLoader();
    }

    void TearDown() override
    {
        WorldSoundSink::uninstall();
        SupportWorld::TearDown();
    }

    ItemHandle platformAt(std::int32_t x, std::int32_t y, std::int16_t z, std::uint32_t flags, int tag)
    {
        ItemHandle item(box(Platform, x, y, z, Vector3(-50, -50, 0), Vector3(50, 50, 10)));
        item.get()->setFlags(item.get()->flags() | flags);
        item.get()->setTag(static_cast<std::uint16_t>(tag));
        return item;
    }

    // Frames of 25 ms for the given time.
    static void run(int milliseconds)
    {
        for (int t = 0; t < milliseconds; t += 25)
            MovingSupport::updateAll(25.0f);
    }

    static WorldPoint at(const ItemHandle& item) { return item.get()->getWorldPosition(); }

    // Saves every support and loads them back, as a save and load of the game does.
    static void saveAndLoadAll()
    {
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        SaveStreamScope scope(file);
        ASSERT_TRUE(MovingSupport::saveAll());
        std::rewind(file);
        ASSERT_TRUE(MovingSupport::loadAll());
        std::fclose(file);
    }
};

TEST_F(PlatformTypesTest, APathPlatformCarriesItsRiderAlongThePath)
{
    marker(1000, 1000, 0, 10);
    marker(1300, 1000, 0, 11);
    ItemHandle platform = platformAt(1000, 1000, 0, PathPlatform::flagBuildAtStart, 10);
    ItemHandle crate(box(Crate, 1020, 1010, 11, Vector3(-10, -10, 0), Vector3(10, 10, 20)));
    auto* support = new PathPlatform(platform.get());
    ASSERT_TRUE(support->path.hasPath());
    ASSERT_NE(platform.get()->flags() & PathPlatform::flagRunning, 0u);
    ASSERT_TRUE(MovingSupport::addRider(platform.get(), crate.get()));
    run(2000);
    // 70 units a second; the rider keeps its offset (20, 10, 11) from the platform.
    EXPECT_NEAR(at(platform).x, 1140, 3);
    EXPECT_EQ(at(platform).y, 1000);
    EXPECT_EQ(at(crate).x - at(platform).x, 20);
    EXPECT_EQ(at(crate).y - at(platform).y, 10);
    EXPECT_EQ(at(crate).z - at(platform).z, 11);
    // Turning back at the end (end mode 1) it heads home.
    run(3000);
    EXPECT_NEAR(at(platform).x, 1250, 4);
    EXPECT_EQ(support->path.direction, -1.0f);
    EXPECT_EQ(at(crate).x - at(platform).x, 20);
}

TEST_F(PlatformTypesTest, ACommandWordStartsAStoppedPlatformThatStopsAtTheLastMarker)
{
    marker(1000, 1000, 0, 20);
    marker(1200, 1000, 0, 21);
    ItemHandle platform = platformAt(1000, 1000, 0, 0, 20);
    auto* support = new PathPlatform(platform.get());
    EXPECT_FALSE(support->path.hasPath());
    run(500);
    EXPECT_EQ(at(platform).x, 1000) << "at rest until told";
    // Run 1, end mode "stop" (1), speed 10 x 10, forward.
    recordSounds();
    platform.get()->setProperty(PathPlatform::commandProperty, 1 | (1 << 2) | (10 << 4) | (1 << 8));
    platform.get()->setFlags(platform.get()->flags() | PathPlatform::flagCommand);
    run(25);
    // Starting plays "Reserved 0" and building the path plays it again; once it ends the running
    // sound follows.
    EXPECT_EQ(sounds, (std::vector<std::string>{"Reserved 0", "Reserved 0"}));
    soundPlaying = false;
    run(975);
    EXPECT_EQ(sounds.back(), "Spell FX 1");
    EXPECT_NEAR(at(platform).x, 1100, 3) << "100 units a second";
    EXPECT_EQ(support->endMode, 0);
    run(1500);
    EXPECT_EQ(platform.get()->flags() & PathPlatform::flagRunning, 0u);
    EXPECT_NEAR(at(platform).x, 1199, 1);
    EXPECT_EQ(platform.get()->getProperty(PathPlatform::commandProperty), 0);
    EXPECT_EQ(sounds.back(), "stop") << "stopping at the end stops its sounds";
}

TEST_F(PlatformTypesTest, APlatformLoadedWhileOffItsPathStillReturnsToThePath)
{
    marker(1000, 1000, 0, 10);
    marker(1300, 1000, 0, 11);
    ItemHandle platform = platformAt(1000, 1000, 0, PathPlatform::flagBuildAtStart, 10);
    auto* support = new PathPlatform(platform.get());
    ASSERT_TRUE(support->path.hasPath());
    ASSERT_TRUE(platform.place(WorldPoint(1000, 1100, 0), platform.get()->getOrientation(), false));
    run(25);
    ASSERT_EQ(support->offPath, 1);

    saveAndLoadAll();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(MovingSupport::all().size(), 1u);
    auto* loaded = dynamic_cast<PathPlatform*>(MovingSupport::all().front());
    ASSERT_TRUE(loaded);
    run(2000);
    // Back on the path near its start, not heading for the world's origin.
    EXPECT_EQ(loaded->offPath, 0);
    EXPECT_NEAR(at(platform).y, 1000, 1);
    EXPECT_GE(at(platform).x, 1000);
}

TEST_F(PlatformTypesTest, FloatingPlatformsDipAndLift)
{
    // Each frame covers its share of the leg time of what is left: past half way after one leg
    // time, slowing as the target nears, and resting on it in the end.
    ItemHandle raft = platformAt(600, 600, 100, FloatingPlatform::flagDips, 0);
    ItemHandle crate(box(Crate, 600, 600, 111, Vector3(-10, -10, 0), Vector3(10, 10, 20)));
    auto* dips = new FloatingPlatform(raft.get());
    ASSERT_TRUE(MovingSupport::addRider(raft.get(), crate.get()));
    run(750);
    EXPECT_LT(dips->position.z, 92) << "more than half way down after the leg time";
    EXPECT_GT(dips->position.z, 84) << "eased, not yet down";
    run(5000);
    EXPECT_EQ(dips->position.z, 84);
    EXPECT_EQ(at(raft).z, 84);
    EXPECT_EQ(at(crate).z, 95);
    MovingSupport::removeRider(raft.get(), crate.get());
    run(1000);
    EXPECT_GT(dips->position.z, 92);
    EXPECT_LT(dips->position.z, 100);
    run(5000);
    EXPECT_EQ(dips->position.z, 100);

    // A lift rides to the marker carrying its tag, 64 units up, with a leg time of 3000 ms.
    ItemHandle lift = platformAt(1400, 600, 0, FloatingPlatform::flagLift, 40);
    marker(1400, 600, 64, 40);
    ItemHandle rider(box(Crate, 1400, 600, 11, Vector3(-10, -10, 0), Vector3(10, 10, 20)));
    auto* lifts = new FloatingPlatform(lift.get());
    ASSERT_TRUE(MovingSupport::addRider(lift.get(), rider.get()));
    EXPECT_FLOAT_EQ(lifts->legTime, 3000.0f);
    run(3000);
    EXPECT_GT(lifts->position.z, 32);
    EXPECT_LT(lifts->position.z, 64);
    run(20000);
    EXPECT_EQ(lifts->position.z, 64);
    EXPECT_EQ(at(rider).z, 75);
}

TEST_F(PlatformTypesTest, AFloatingPlatformLoadedMidLegGoesOnAsItWouldHave)
{
    ItemHandle raft = platformAt(600, 600, 100, FloatingPlatform::flagDips, 0);
    ItemHandle crate(box(Crate, 600, 600, 111, Vector3(-10, -10, 0), Vector3(10, 10, 20)));
    new FloatingPlatform(raft.get());
    ASSERT_TRUE(MovingSupport::addRider(raft.get(), crate.get()));
    run(300);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    SaveStreamScope scope(file);
    ASSERT_TRUE(MovingSupport::saveAll());
    auto heights = [&] {
        std::vector<int> z;
        for (int i = 0; i < 10; ++i) {
            run(100);
            z.push_back(dynamic_cast<FloatingPlatform*>(MovingSupport::all().front())->position.z);
        }
        return z;
    };
    const std::vector<int> unsaved = heights();
    std::rewind(file);
    ASSERT_TRUE(MovingSupport::loadAll());
    ASSERT_EQ(MovingSupport::all().size(), 1u);
    EXPECT_EQ(heights(), unsaved);
    std::fclose(file);
}

// The pitch of a bobbing platform at the clock's time, at the strength given.
float bobbingPitch(float time, float strength)
{
    return std::cos(6.2831853f * 0.9f * 0.2f * time) * 0.0593412f * strength;
}

// The platform's placed orientation is a unit quaternion of finite parts.
::testing::AssertionResult unitOrientation(const ItemHandle& item)
{
    const Quaternion q = item.get()->getOrientation();
    const float norm = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    if (std::isfinite(norm) && std::fabs(norm - 1.0f) < 1e-3f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "orientation " << q.w << " " << q.x << " " << q.y << " " << q.z;
}

// A rider boards a floating platform and leaves it: the platform bobs again, its strength rising
// as 1 - e^(-1.25 s) over the seconds s since it left, and at full strength from 0.8 s on.
TEST_F(PlatformTypesTest, AnEmptyFloatingPlatformBobsToFullStrength)
{
    ItemHandle raft = platformAt(600, 600, 100, 0, 0);
    ItemHandle crate(box(Crate, 600, 600, 111, Vector3(-10, -10, 0), Vector3(10, 10, 20)));
    auto* floating = new FloatingPlatform(raft.get());
    ASSERT_TRUE(MovingSupport::addRider(raft.get(), crate.get()));
    run(100);
    ASSERT_EQ(MovingSupport::removeRider(raft.get(), crate.get()), 1);
    const float left = floating->time;
    for (int frame = 0; frame < 40; ++frame) {
        const float s = floating->time - left;
        MovingSupport::updateAll(25.0f);
        const float strength = s >= 0.8f ? 1.0f : 1.0f - std::exp(-1.25f * s);
        EXPECT_NEAR(floating->pitch, bobbingPitch(floating->time, strength), 1e-5f) << "after " << s << " s";
        EXPECT_LE(std::fabs(floating->heave), 8.0f * strength + 1e-4f);
        EXPECT_EQ(at(raft).z, 100 + static_cast<int>(floating->heave));
    }
}

// The bobbing clock wraps at 10000 s. Whether a rider left before the wrap or none ever boarded,
// the platform goes on bobbing at full strength across it and past the moment of the leaving (or of
// its start) on the clock's next round.
TEST_F(PlatformTypesTest, AFloatingPlatformBobsAtFullStrengthAcrossItsClocksWrap)
{
    for (const bool ridden : {true, false}) {
        SCOPED_TRACE(ridden ? "a rider left before the wrap" : "never ridden");
        const std::int32_t x = ridden ? 600 : 1000;
        ItemHandle raft = platformAt(x, 600, 100, 0, 0);
        auto* floating = new FloatingPlatform(raft.get());
        float since = 0.0f;
        if (ridden) {
            ItemHandle crate(box(Crate, x, 600, 111, Vector3(-10, -10, 0), Vector3(10, 10, 20)));
            ASSERT_TRUE(MovingSupport::addRider(raft.get(), crate.get()));
            run(100);
            ASSERT_EQ(MovingSupport::removeRider(raft.get(), crate.get()), 1);
            since = floating->time;
            MovingSupport::updateAll(1000.0f);
        }
        // Frames of half a second: the clock comes back to the same moments on its next round.
        bool wrapped = false;
        int frames = 0;
        for (float before = floating->time; !wrapped || floating->time <= since + 1.0f; ++frames) {
            ASSERT_LT(frames, 50000) << "the clock never came round";
            MovingSupport::updateAll(500.0f);
            wrapped = wrapped || floating->time < before;
            before = floating->time;
            ASSERT_NEAR(floating->pitch, bobbingPitch(floating->time, 1.0f), 1e-5f)
                << "at " << floating->time << " s, " << (wrapped ? "after" : "before") << " the wrap";
            ASSERT_LE(std::fabs(floating->heave), 8.0f);
            ASSERT_TRUE(unitOrientation(raft));
            ASSERT_LE(std::abs(at(raft).z - 100), 8);
        }
    }
}

TEST_F(PlatformTypesTest, ALevitationPlatformLiftsItsCasterUnderTheCeilingAndGoesWithoutRiders)
{
    ItemHandle platform = platformAt(1000, 1000, 0, 0, 0);
    ItemHandle caster(box(40, 1000, 1000, 11, Vector3(-10, -10, 0), Vector3(10, 10, 50)));
    ItemHandle ceiling(box(Crate, 1000, 1000, 400, Vector3(-200, -200, 0), Vector3(200, 200, 20)));
    // The caster's collision object is not active: its sweep still meets the ceiling it is under.
    CollisionObject* body = MovingSupport::collisionOf(caster.get());
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->flags & CollisionObject::FlagActive, 0u);
    auto* lift = new LevitationPlatform(platform.get(), caster.get());
    ASSERT_EQ(lift->riders().size(), 1u);
    // Swept up from above its head, the ceiling's underside at 400 leaves room for its 50 + 5.
    EXPECT_NEAR(lift->target.z, 400.0f - 55.0f, 3.0f);
    // It rises (0.032 units a millisecond, whole units a frame) carrying its rider, which keeps its
    // place on it, until the rider's head meets the ceiling.
    run(500);
    EXPECT_GT(at(platform).z, 5);
    EXPECT_EQ(at(caster).z - at(platform).z, 11);
    run(12000);
    EXPECT_LE(at(platform).z, lift->target.z);
    EXPECT_EQ(at(caster).z - at(platform).z, 11);
    EXPECT_LE(at(caster).z + 50, 400);
    EXPECT_GE(at(caster).z + 50, 396);
    ASSERT_EQ(MovingSupport::removeRider(platform.get(), caster.get()), 1);
    // Without riders and below its target, the platform goes away at the next step.
    lift->target.z += 100.0f;
    run(25);
    EXPECT_EQ(MovingSupport::findBySupport(platform.get()), nullptr);
    EXPECT_FALSE(Item::isLive(platform.get()));
}

// The lift rises 0.032 units a millisecond whatever the frame length: a short frame's rise of less
// than a unit is carried to the next, also across a save and load between frames.
TEST_F(PlatformTypesTest, ALevitationPlatformRisesAtItsRateAtAnyFrameLength)
{
    for (const float frame : {1.0f, 10.0f, 16.0f, 25.0f, 50.0f, 250.0f}) {
        for (const bool saving : {false, true}) {
            ItemHandle platform = platformAt(1000, 1000, 0, 0, 0);
            ItemHandle caster(box(40, 1000, 1000, 11, Vector3(-10, -10, 0), Vector3(10, 10, 50)));
            new LevitationPlatform(platform.get(), caster.get());
            for (float t = 0.0f; t < 5000.0f; t += frame) {
                if (saving) {
                    saveAndLoadAll();
                    ASSERT_FALSE(HasFatalFailure()) << frame;
                }
                MovingSupport::updateAll(frame);
            }
            const std::string label = std::to_string(static_cast<int>(frame)) + (saving ? " ms, saved every frame" : " ms");
            EXPECT_NEAR(at(platform).z, 160, 1) << label;
            EXPECT_EQ(at(caster).z - at(platform).z, 11) << label;
            MovingSupport::destroyAll();
            platform.destroy();
            caster.destroy();
        }
    }
}

TEST_F(PlatformTypesTest, ASpinnerTurnsItsNodeOnceItHasLeftItsRestOrientation)
{
    initProcessTable();
    processTable().setRegistrationEnabled(false);
    ItemHandle wheel(box(Crate, 1000, 1000, 0, Vector3(-10, -10, 0), Vector3(10, 10, 10)));
    std::list<SMmovSupport*> spinners;
    SMmovSupport::startFor({wheel.get()}, [](Item* item) { return MovingSupport::modelOf(item)->root(); },
                           Vector3(0, 0, 1), 1.0f, spinners);
    ASSERT_EQ(spinners.size(), 1u);
    SMmovSupport& spinner = *spinners.front();
    ElementInstance& node = *spinner.node;
    node.setOrientation(Quaternion::identity);
    spinner.step(250.0f);
    EXPECT_TRUE(node.getOrientation() == Quaternion::identity) << "at rest it stays";
    node.setOrientation(Quaternion::fromAxisLetter('z', 0.1f));
    spinner.step(250.0f);  // a quarter turn at one turn a second
    EXPECT_NEAR(node.getOrientation().getRotationZ(), 0.1f + 1.5707964f, 1e-4f);
    for (SMmovSupport* made : spinners)
        delete made;
    initProcessTable();
}

TEST_F(PlatformTypesTest, SaveRecordsRoundTrip)
{
    marker(1000, 1000, 0, 10);
    marker(1300, 1000, 0, 11);
    ItemHandle platform = platformAt(1000, 1000, 0, PathPlatform::flagBuildAtStart, 10);
    auto* path = new PathPlatform(platform.get());
    path->endMode = 2;
    ItemHandle raft = platformAt(600, 600, 100, FloatingPlatform::flagDips, 0);
    auto* floating = new FloatingPlatform(raft.get());
    run(300);
    ItemHandle disc = platformAt(300, 300, 0, 0, 0);
    ItemHandle caster(box(40, 300, 300, 11, Vector3(-10, -10, 0), Vector3(10, 10, 50)));
    auto* lift = new LevitationPlatform(disc.get(), caster.get());
    lift->target.z = 250.0f;
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    SaveStreamScope scope(file);
    ASSERT_TRUE(MovingSupport::saveAll());
    const float progress = path->path.progress;
    const float time = floating->time;
    std::rewind(file);
    ASSERT_TRUE(MovingSupport::loadAll());
    ASSERT_EQ(MovingSupport::all().size(), 3u);
    auto* loadedLift = dynamic_cast<LevitationPlatform*>(MovingSupport::all().front());
    ASSERT_TRUE(loadedLift);
    EXPECT_EQ(loadedLift->target.z, 250.0f);
    EXPECT_EQ(loadedLift->speed, 0.5f);
    ASSERT_EQ(loadedLift->riders().size(), 1u);
    EXPECT_EQ(loadedLift->riders().front().item.get(), caster.get());
    auto* loadedFloating = dynamic_cast<FloatingPlatform*>(*std::next(MovingSupport::all().begin()));
    auto* loadedPath = dynamic_cast<PathPlatform*>(MovingSupport::all().back());
    ASSERT_TRUE(loadedFloating && loadedPath);
    EXPECT_FLOAT_EQ(loadedPath->path.progress, progress);
    EXPECT_EQ(loadedPath->endMode, 2);
    EXPECT_EQ(loadedPath->platform().get(), platform.get());
    EXPECT_FLOAT_EQ(loadedFloating->time, time);
    EXPECT_EQ(loadedFloating->home.z, 100);
    std::fclose(file);
}

} // namespace
