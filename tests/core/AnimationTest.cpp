/*
 * Steps animation frames through the modes and compares them with expected sequences. The fixed
 * modes are driven by a tick and the previous frame; the random ones are replayed from the same
 * seed with the draws written out by hand.
 */
#include "core/AnimationDescriptor.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/Random.h"

namespace {

// The mode fills the low four bits and d the bits above them: mode 2 with d = 2 gives 34.
AnimationDescriptor animation(int mode, int n, int d)
{
    return {n, static_cast<std::uint32_t>(mode | (d << 4))};
}

TEST(AnimationTest, StepperModes)
{
    const struct {
        const char* name;
        int mode, n, d, start;
        std::vector<int> expected;   // after the steps on ticks 0, 1, 2, ...
    } cases[] = {
        {"0 holds", 0, 4, 0, 2, {2, 2, 2}},
        {"5 holds", 5, 4, 0, 2, {2, 2, 2}},
        {"2 loops", 2, 4, 0, 0, {1, 2, 3, 0, 1}},
        {"2 advances on every third tick", 2, 4, 2, 0, {1, 1, 1, 2, 2, 2, 3}},
        {"1 loops within the first block", 1, 4, 0, 0, {1, 2, 3, 0, 1}},
        {"1 sends a later block to its first frame", 1, 4, 0, 5, {4, 4, 4}},
        {"1 with one frame loops like 2", 1, 1, 0, 0, {0, 0}},
        {"3 with several frames holds", 3, 4, 0, 2, {2, 2}},
        {"4 keeps the rest frame", 4, 4, 0, 0, {0, 0, 0}},
        {"4 loops over 1 to n - 1", 4, 4, 0, 1, {2, 3, 1, 2, 3, 1}},
        {"4 with two frames stays at 1", 4, 2, 0, 1, {1, 1}},
        {"4 without frames holds", 4, 0, 0, 5, {5, 5}},
        {"6 runs one pass back to rest", 6, 3, 0, 1, {2, 0}},
        {"7 plays once and holds", 7, 3, 0, 0, {1, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        const AnimationDescriptor descriptor = animation(c.mode, c.n, c.d);
        int frame = c.start;
        std::vector<int> seen;
        for (int tick = 0; tick < static_cast<int>(c.expected.size()); ++tick) {
            // The result is fed back as the next start, so an error at one tick carries into the
            // later ones.
            frame = stepAnimationFrame(descriptor, frame, tick);
            seen.push_back(frame);
        }
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

TEST(AnimationTest, AtEndOnlyInModeSevenFromTheLastFrame)
{
    const AnimationDescriptor once = animation(7, 3, 0);
    EXPECT_FALSE(isAnimationAtEnd(once, 1));
    EXPECT_TRUE(isAnimationAtEnd(once, 2));
    // Frame 2 is the last of three, and a frame beyond the end counts as ended too.
    EXPECT_TRUE(isAnimationAtEnd(once, 3));
    EXPECT_FALSE(isAnimationAtEnd(animation(2, 3, 0), 2));
}

// Random modes draw from the program's generator: the same seed gives the same frames, and the
// draws are the ones the modes name, so the generator ends in the same state.
TEST(AnimationTest, RandomModesConsumeTheProgramsGenerator)
{
    const struct {
        const char* name;
        int mode, n, d;
        int (*replay)();
    } cases[] = {
        {"3 without frames", 3, 0, 0, [] { return randomBelow(0); }},
        {"3 with one frame", 3, 1, 0, [] { return randomBelow(2) == 0 ? 0 : randomBelow(1); }},
        {"6 from rest", 6, 5, 0, [] { return randomBelow(100) < 7 ? 1 : 0; }},
        {"6 from rest with d = 4", 6, 5, 4, [] { return randomBelow(2) != 0 ? 0 : (randomBelow(100) < 7 ? 1 : 0); }},
    };
    for (const auto& c : cases) {
        seedRandom(77);
        std::vector<int> stepped;
        for (int i = 0; i < 200; ++i)
            stepped.push_back(stepAnimationFrame(animation(c.mode, c.n, c.d), 0, 0));
        // One further draw exposes the generator's state. Mode 3 with one frame shows frame 0
        // either way, so a missing or extra draw would be noticed only here.
        const std::uint32_t after = nextRandom();
        seedRandom(77);
        std::vector<int> replayed;
        for (int i = 0; i < 200; ++i)
            replayed.push_back(c.replay());
        EXPECT_EQ(stepped, replayed) << c.name;
        EXPECT_EQ(nextRandom(), after) << c.name;
    }
}

TEST(AnimationTest, ModeSixLeavesRestAboutSevenTimesInAHundred)
{
    seedRandom(2024);
    int starts = 0;
    const int steps = 20000;
    // A step from rest returns 1 or 0, so the sum counts the starts. About 1400 are expected, and
    // the limits of 1000 and 1800 leave wide room for chance.
    for (int i = 0; i < steps; ++i)
        starts += stepAnimationFrame(animation(6, 5, 0), 0, 0);
    EXPECT_GT(starts, steps * 5 / 100);
    EXPECT_LT(starts, steps * 9 / 100);
}

} // namespace
