/*
 * Checks the ribbon drawn behind a moving weapon. While the trail runs, each update stores the
 * world positions of two markers as one sample in a ring, and shape, alpha and u are then set over
 * the samples held. The fixture moves the weapon a known distance per frame, so positions, fades
 * and triangles can be expected as plain numbers. A trail has to be attached before updates record
 * anything, and after stop() it loses a sample per update until it is finished. The last test runs
 * trails through a WorldView, which drops them once they are done.
 */
#include "effects/MotionTrail.h"

#include "scene/WorldView.h"
#include "tests/effects/TrailTestWeapon.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace motiontrailtest {

using namespace trailtest;

// A weapon node swung along x by 10 units a frame, its markers 10 and 50 units up from it.
class MotionTrailTest : public testing::Test {
protected:
    MotionTrailTest()
    {
        // The marker names must be registered before attach() looks for them; with an empty
        // registry it fails, as one of the attach cases shows.
        registerMarkers(world);
        item = ItemHandle(world.makeItem(600));
    }

    void addMarker(std::int32_t name, const Vector3& at, std::uint32_t instance = WeaponInstance)
    {
        // The namespace is needed here: an unqualified call would find this member instead of the
        // free function.
        trailtest::addMarker(*weapon, name, at, instance);
    }

    std::unique_ptr<MotionTrail> attached(const MotionTrail::Description& d)
    {
        auto trail = std::make_unique<MotionTrail>(d);
        // This has to be an EXPECT, since a failing ASSERT returns without a value and does not
        // compile in a function that returns one.
        EXPECT_TRUE(trail->attach(item, weapon.get()));
        return trail;
    }

    void frames(MotionTrail& trail, int count)
    {
        for (int i = 0; i < count; ++i) {
            // The weapon moves before the update, so the sample is taken at the new place: x is 0
            // on the first frame and 70 on the eighth. The counter runs on across calls, which is
            // why tests with several cases set it back to 0.
            weapon->worldTransform.makeTranslation(Vector3(10.0f * static_cast<float>(frame++), 0, 0));
            trail.update();
        }
    }

    // The sample of the rank, counted from the newest.
    static const MotionTrail::Sample& newest(const MotionTrail& trail, int rank)
    {
        // The length is added before the modulo to keep the index from going negative: with head
        // 1, rank 3 and length 6 it is 4, not -2.
        return trail.sample((trail.head() - rank + trail.getLength()) % trail.getLength());
    }

    // Declared before the weapon and the item handle, so it is built first and destroyed last.
    PoofTestWorld world;
    std::unique_ptr<ElementInstance> weapon = makeWeapon();
    ItemHandle item;
    int frame = 0;
};

TEST_F(MotionTrailTest, ShapesPullTheFadingSamplesTogetherOnEveryUpdate)
{
    // Marker heights of the sample at each rank; the rule has acted (rank - 2) times from rank 3.
    struct Case {
        int shape;
        std::array<float, 2> z[6];
    };
    // Shape 0 leaves the heights alone. Shape 1 moves both ends a quarter of their gap inwards per
    // step: 10 and 50 become 20 and 40, then 25 and 35, then 27.5 and 32.5. Shape 2 halves the gap
    // by moving only the second end (50, 30, 20, 15), shape 3 by moving only the first (10, 30,
    // 40, 45).
    const Case cases[] = {
        {0, {{10, 50}, {10, 50}, {10, 50}, {10, 50}, {10, 50}, {10, 50}}},
        {1, {{10, 50}, {10, 50}, {10, 50}, {20, 40}, {25, 35}, {27.5f, 32.5f}}},
        {2, {{10, 50}, {10, 50}, {10, 50}, {10, 30}, {10, 20}, {10, 15}}},
        {3, {{10, 50}, {10, 50}, {10, 50}, {30, 50}, {40, 50}, {45, 50}}},
    };
    for (const Case& c : cases) {
        frame = 0;
        auto trail = attached(description(c.shape));
        // Eight updates on a ring of six make it wrap, so the first two samples have been
        // overwritten.
        frames(*trail, 8);
        ASSERT_EQ(trail->sampleCount(), 6);
        for (int rank = 0; rank < 6; ++rank) {
            const MotionTrail::Sample& s = newest(*trail, rank);
            EXPECT_FLOAT_EQ(s.vertex[0].y, c.z[rank][0]) << "shape " << c.shape << " rank " << rank;
            EXPECT_FLOAT_EQ(s.vertex[1].y, c.z[rank][1]) << "shape " << c.shape << " rank " << rank;
            EXPECT_FLOAT_EQ(s.vertex[0].x, 70.0f - 10.0f * static_cast<float>(rank)) << rank;
        }
    }
}

TEST_F(MotionTrailTest, AlphasAndUFollowTheFadeCounts)
{
    struct Case {
        int in, out;
        bool alphaIn, alphaOut;
        std::array<float, 6> alpha1, alpha2; // from the newest sample
    };
    // Steps are whole numbers, the plain alpha divided by the fade count. With fades of 2 and 3
    // the first edge climbs by 128 / 2 = 64 from 0 at the newest sample, stays at 128 for one
    // sample, then drops by 128 / 3 = 42 to 86, 44 and 2. The remainder is why the oldest sample
    // ends at 2 and not at 0. The second edge does the same from 64.
    const Case cases[] = {
        {2, 3, true, true, {0, 64, 128, 86, 44, 2}, {0, 32, 64, 43, 22, 1}},
        {0, 6, false, true, {107, 86, 65, 44, 23, 2}, {54, 44, 34, 24, 14, 4}},
        // Both fades cover the whole ring: no sample keeps the plain alpha.
        {3, 3, true, true, {0, 42, 84, 86, 44, 2}, {0, 21, 42, 43, 22, 1}},
        {2, 3, true, false, {0, 64, 128, 128, 128, 128}, {0, 32, 64, 64, 64, 64}},
        {2, 3, false, false, {128, 128, 128, 128, 128, 128}, {64, 64, 64, 64, 64, 64}},
    };
    for (const Case& c : cases) {
        frame = 0;
        MotionTrail::Description d = description();
        d.fadeInCount = c.in;
        d.fadeOutCount = c.out;
        d.fadeAlphaIn = c.alphaIn;
        d.fadeAlphaOut = c.alphaOut;
        auto trail = attached(d);
        frames(*trail, 8);
        for (int rank = 0; rank < 6; ++rank) {
            const MotionTrail::Sample& s = newest(*trail, rank);
            EXPECT_EQ(s.vertex[0].alpha, c.alpha1[rank]) << "fade " << c.in << "/" << c.out << " rank " << rank;
            EXPECT_EQ(s.vertex[1].alpha, c.alpha2[rank]) << "fade " << c.in << "/" << c.out << " rank " << rank;
            EXPECT_FLOAT_EQ(s.vertex[0].u, 0.2f * static_cast<float>(rank));
            EXPECT_EQ(s.vertex[1].u, s.vertex[0].u);
            EXPECT_EQ(s.vertex[0].v, 1.0f);
            EXPECT_EQ(s.vertex[1].v, 0.0f);
        }
    }
}

TEST_F(MotionTrailTest, AStoppedTrailShrinksFromItsOldestEndAndFinishes)
{
    auto trail = attached(description());
    frames(*trail, 8);
    trail->stop();
    frames(*trail, 1);
    ASSERT_EQ(trail->sampleCount(), 5);
    // From the oldest: fading up over 3, plain, then the first fade-in step down.
    const float alpha1[] = {0, 42, 84, 128, 64};
    for (int rank = 0; rank < 5; ++rank) {
        const MotionTrail::Sample& s = trail->sample((trail->tail() + rank) % 6);
        EXPECT_EQ(s.vertex[0].alpha, alpha1[rank]) << rank;
        // The oldest sample keeps u at 1 and the step stays 0.2 as in a full ring, so the last of
        // these five reads 0.2, not 0.
        EXPECT_FLOAT_EQ(s.vertex[0].u, 1.0f - 0.2f * static_cast<float>(rank)) << rank;
    }
    // Three more updates leave 2 samples, which still form a band. The one after that would leave
    // a single sample with nothing to draw, so the trail counts as finished.
    frames(*trail, 3);
    EXPECT_FALSE(trail->isFinished());
    EXPECT_EQ(trail->sampleCount(), 2);
    frames(*trail, 1);
    EXPECT_TRUE(trail->isFinished());
}

TEST_F(MotionTrailTest, DrawsTwoTrianglesBetweenConsecutiveSamples)
{
    auto trail = attached(description());
    TriangleRecorder raster;
    // Drawn once with no sample and once with one. The single material counted further down shows
    // that these empty draws do not record a material either.
    trail->draw(raster);
    frames(*trail, 1);
    trail->draw(raster);
    EXPECT_TRUE(raster.triangles.empty()) << "one sample has no band";

    frames(*trail, 2);
    trail->draw(raster);
    ASSERT_EQ(raster.materials.size(), 1u);
    // Bitmap 3052 is unknown here: untextured, blended and additive.
    EXPECT_FALSE(raster.materials[0].isTextured());
    EXPECT_EQ(raster.materials[0].flags, 0x1u | 0x400u | 0x800u);
    ASSERT_EQ(raster.triangles.size(), 4u);
    // From the oldest pair: (b.p1, b.p2, a.p2) and (b.p1, a.p2, a.p1), b the newer sample.
    const float xs[4][3] = {{10, 10, 0}, {10, 0, 0}, {20, 20, 10}, {20, 10, 10}};
    const float zs[2][3] = {{10, 50, 50}, {10, 50, 10}};
    // The samples lie at x 0, 10 and 20, which gives two bands of two triangles. The heights
    // repeat from band to band, hence t % 2, and sit in the vertex's y.
    for (int t = 0; t < 4; ++t)
        for (int v = 0; v < 3; ++v) {
            EXPECT_EQ(raster.triangles[t][static_cast<std::size_t>(v)].x, xs[t][v]) << t << " " << v;
            EXPECT_EQ(raster.triangles[t][static_cast<std::size_t>(v)].y, zs[t % 2][v]) << t << " " << v;
        }
}

TEST_F(MotionTrailTest, LengthsAndFadeCountsAreKeptInRange)
{
    // A ring of one sample (also for lengths below 1) draws nothing.
    for (int length : {1, 0, -4}) {
        MotionTrail::Description d = description();
        d.length = length;
        auto trail = attached(d);
        EXPECT_EQ(trail->getLength(), 1) << length;
        EXPECT_EQ(trail->getFadeInCount() + trail->getFadeOutCount(), 1) << length;
        frames(*trail, 3);
        // The step of u is 0.2 for six samples and 1 for two. A single sample has no step to
        // divide by, and its u must be 0.
        EXPECT_EQ(newest(*trail, 0).vertex[0].u, 0.0f);
        TriangleRecorder raster;
        trail->draw(raster);
        EXPECT_TRUE(raster.triangles.empty()) << length;
    }
    MotionTrail::Description two = description();
    two.length = 2;
    auto pair = attached(two);
    frames(*pair, 3);
    EXPECT_EQ(newest(*pair, 1).vertex[0].u, 1.0f);
    TriangleRecorder raster;
    pair->draw(raster);
    EXPECT_EQ(raster.triangles.size(), 2u);
    MotionTrail trail;
    EXPECT_EQ(trail.getLength(), 6);
    EXPECT_EQ(trail.getFadeOutCount(), 6);
    // The two counts together never exceed the length, and the one set last wins. Here 9 is cut to
    // 6, which leaves 0 for the fade-out; the fade-out of 4 below then pushes the fade-in from 6
    // down to 2.
    trail.setFadeInCount(9);
    EXPECT_EQ(trail.getFadeInCount(), 6);
    EXPECT_EQ(trail.getFadeOutCount(), 0);
    trail.setFadeOutCount(-3);
    EXPECT_EQ(trail.getFadeOutCount(), 0);
    trail.setFadeOutCount(4);
    EXPECT_EQ(trail.getFadeInCount(), 2);
    // The fade-out is served first: it shrinks from 4 to the new length of 3, which leaves nothing
    // for the fade-in.
    trail.setLength(3);
    EXPECT_EQ(trail.getFadeOutCount(), 3);
    EXPECT_EQ(trail.getFadeInCount(), 0);
}

TEST_F(MotionTrailTest, AttachFailsWithoutBothMarkers)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::int32_t, std::uint32_t>> markers;
        bool registered = true;
    };
    const Case cases[] = {
        {"no markers", {}},
        {"only the first", {{Marker1, WeaponInstance}}},
        {"only the second", {{Marker2, WeaponInstance}}},
        {"the second of another instance", {{Marker1, WeaponInstance}, {Marker2, 0}}},
        {"names not registered", {{Marker1, WeaponInstance}, {Marker2, WeaponInstance}}, false},
    };
    for (const Case& c : cases) {
        weapon = std::make_unique<ElementInstance>();
        weapon->instance = WeaponInstance;
        for (const auto& [name, instance] : c.markers)
            addMarker(name, Vector3(), instance);
        // The registry is not filled again afterwards, so this case has to stay the last in the
        // table.
        if (!c.registered)
            world.registry.clear();
        MotionTrail trail;
        EXPECT_FALSE(trail.attach(item, weapon.get())) << c.what;
        EXPECT_EQ(trail.getNode(), nullptr) << c.what;
        trail.update();
        EXPECT_FALSE(trail.isStarted()) << c.what;
    }
    MotionTrail trail;
    EXPECT_FALSE(trail.attach(item, nullptr));
}

TEST_F(MotionTrailTest, AFinishedTrailLeavesTheView)
{
    WorldView view;
    // The unique pointers let go because the view itself drops finished effects; a second owner
    // would delete them again.
    auto* stopped = attached(description()).release();
    auto* orphaned = attached(description()).release();
    view.addEffect(stopped);
    view.addEffect(orphaned);
    for (int i = 0; i < 3; ++i)
        view.runEffects();
    EXPECT_TRUE(stopped->isStarted());
    EXPECT_EQ(view.effects().size(), 2u);

    // Stopped with 3 samples, a trail is gone 2 frames later.
    stopped->stop();
    view.runEffects();
    EXPECT_EQ(view.effects().size(), 2u);
    // The view drops the trail in this run, so the pointer must not be used from here on.
    view.runEffects();
    EXPECT_EQ(view.effects().size(), 1u);

    // A trail whose item is destroyed has nothing to follow and goes too.
    world.destroyItem(item.get());
    // This trail was never stopped and still holds its samples; losing the item is enough to end
    // it within one run.
    view.runEffects();
    EXPECT_TRUE(view.effects().empty());
}

} // namespace motiontrailtest
